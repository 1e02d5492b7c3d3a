# The program as it sets itself up, started in the test's own process: what it wires at start-up
# and the menu sweep over every command it enables, as the administrator and as a receptionist.
# Each links what the program links, so that the subsystems later issues add to the program come
# along without a change here.
velmora_library(app_program_test_run SOURCES ProgramRun.cpp MenuSweep.cpp
  DEPS velmoraapp test_support test_support_wx GTest::gtest WX)

velmora_test(app_program_gui_test
  SOURCES ProgramGuiTest.cpp
  DEPS app_program_test_run velmoraapp $<TARGET_PROPERTY:velmora,LINK_LIBRARIES> test_support test_support_print WX
  LABELS gui)
add_dependencies(app_program_gui_test velmora velmora_xrc velmora_bitmaps demo_database)

velmora_test(app_program_receptionist_gui_test
  SOURCES ReceptionistGuiTest.cpp
  DEPS app_program_test_run velmoraapp $<TARGET_PROPERTY:velmora,LINK_LIBRARIES> test_support WX LABELS gui)
add_dependencies(app_program_receptionist_gui_test velmora velmora_xrc velmora_bitmaps demo_database)

# The automatic backups' progress, on a program of their own: it starts and ends with the backups on.
velmora_test(app_program_backup_gui_test
  SOURCES BackupProgressGuiTest.cpp
  DEPS app_program_test_run velmoraapp $<TARGET_PROPERTY:velmora,LINK_LIBRARIES> test_support WX LABELS gui)
add_dependencies(app_program_backup_gui_test velmora velmora_xrc velmora_bitmaps demo_database)
