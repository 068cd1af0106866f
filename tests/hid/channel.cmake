# Tests of the command channel, run against the simulated keyboard.
whz04_test(test_channel SOURCES channel_test.cpp channel_race_test.cpp LIBS whz04_sim)
