target_sources(whz04_hid PRIVATE ${CMAKE_CURRENT_LIST_DIR}/device_tables.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/slot_list.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/interface_probe.cpp)
