# Start-up and shut-down: the sequence with fakes for the windows and subsystems, and the program
# itself under the test display.
velmora_library(app_startup_test_db SOURCES StartupDatabase.cpp DEPS appcore shippeddefinitions db test_support)

velmora_test(app_startup_tests
  SOURCES StartupSequenceTest.cpp ProgramLocaleTest.cpp
  DEPS app_startup_test_db appcore)

velmora_test(app_startup_gui_tests
  SOURCES StartupGuiTest.cpp
  DEPS app_startup_test_db appcore
  LABELS gui)
add_dependencies(app_startup_gui_tests velmora velmora_xrc velmora_bitmaps demo_database)

# A file of an earlier release brought up to this release's definitions, on the shipped ones.
velmora_test(app_shipped_definitions_tests
  SOURCES ShippedDefinitionsTest.cpp
  DEPS shippeddefinitions appcore test_database)
