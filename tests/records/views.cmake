# The record views: their logic without a window, and the windows themselves under Xvfb.
velmora_test(records_views_tests
  SOURCES ViewLogicTest.cpp RecordsDatabase.cpp
  DEPS records test_database test_support)
velmora_test(records_views_gui_test
  SOURCES ViewsGuiTest.cpp RecordsDatabase.cpp
  DEPS records_ui test_database test_support test_support_wx WX LABELS gui)
add_dependencies(records_views_gui_test velmora_xrc)
