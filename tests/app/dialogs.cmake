velmora_test(app_dialogs_tests
  SOURCES ErrorDlgContentTest.cpp ProgressDlgTest.cpp DaoComboListTest.cpp StartupChoiceTest.cpp
  DEPS appcore test_support)
# Real windows: runs under Xvfb like the other GUI tests.
velmora_test(app_dialogs_gui_test SOURCES DialogsGuiTest.cpp DEPS appui test_support test_support_wx WX LABELS gui)
add_dependencies(app_dialogs_gui_test velmora_xrc)
