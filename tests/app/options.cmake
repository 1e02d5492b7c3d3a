velmora_test(app_options_tests
  SOURCES OptionsTest.cpp CoreDatabase.cpp
  DEPS appcore)
