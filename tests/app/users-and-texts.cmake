velmora_test(app_users_tests
  SOURCES UsersTest.cpp CoreDatabase.cpp
  DEPS appcore)
velmora_test(app_messages_tests
  SOURCES MessagesTest.cpp CoreDatabase.cpp
  DEPS appcore)
velmora_test(app_textutils_tests
  SOURCES TextUtilsTest.cpp
  DEPS appcore)
