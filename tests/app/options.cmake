velmora_test(app_options_tests
  SOURCES OptionsTest.cpp CoreDatabase.cpp
  DEPS appcore test_database test_support)
# Real windows: runs under Xvfb like the other GUI tests.
velmora_test(app_window_layout_gui_test
  SOURCES WindowLayoutGuiTest.cpp CoreDatabase.cpp
  DEPS appui test_database test_support test_support_wx WX LABELS gui)
