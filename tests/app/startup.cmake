# Start-up and shut-down: the sequence with fakes for the windows and subsystems.
velmora_library(app_startup_test_db SOURCES StartupDatabase.cpp DEPS appcore db)

velmora_test(app_startup_tests
  SOURCES StartupSequenceTest.cpp
  DEPS app_startup_test_db appcore)
