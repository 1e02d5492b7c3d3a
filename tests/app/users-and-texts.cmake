velmora_test(app_users_tests
  SOURCES UsersTest.cpp CoreDatabase.cpp
  DEPS appcore test_database test_support)
velmora_test(app_messages_tests
  SOURCES MessagesTest.cpp CoreDatabase.cpp
  DEPS appcore test_database test_support)
velmora_test(app_textutils_tests
  SOURCES TextUtilsTest.cpp
  DEPS appcore test_database test_support)
# Real windows: runs under Xvfb like the other GUI tests.
velmora_test(app_login_dialogs_gui_test
  SOURCES LoginDialogsGuiTest.cpp CoreDatabase.cpp
  DEPS appui test_database test_support test_support_wx WX LABELS gui)
