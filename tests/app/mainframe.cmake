# Document-type locks, the form opener and the main frame's decisions without a window; the main
# frame itself under the test display.
velmora_test(app_mainframe_tests
  SOURCES DocumentLocksTest.cpp MainFrameLogicTest.cpp CoreDatabase.cpp
  DEPS appcore test_database test_support)

velmora_test(app_mainframe_gui_test
  SOURCES MainFrameGuiTest.cpp CoreDatabase.cpp
  DEPS appui test_database test_support test_support_wx WX LABELS gui)
add_dependencies(app_mainframe_gui_test velmora_xrc)
