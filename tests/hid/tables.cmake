whz04_test(test_slot_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/slot_list_test.cpp LIBS whz04_hid)
