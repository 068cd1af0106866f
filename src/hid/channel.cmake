# The command channel, built into whz04_hid (included by this folder's CMakeLists.txt).
target_sources(whz04_hid PRIVATE ${CMAKE_CURRENT_LIST_DIR}/command_channel.cpp)
