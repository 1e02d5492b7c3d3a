# Message texts and named constants, users and rights, text utilities, temporary files.
list(APPEND APPCORE_SOURCES
  CheckedFormat.cpp Localizer.cpp AppConst.cpp PasswordHash.cpp Secrets.cpp Users.cpp
  TextUtils.cpp TempFiles.cpp)
list(APPEND APPUI_SOURCES LoginDlg.cpp ChangePasswordDlg.cpp)

# The password hash comes from OpenSSL's libcrypto (which SQLCipher links already); the library
# target exists only once app/CMakeLists.txt has declared it, hence the deferred call.
cmake_language(DEFER CALL target_link_libraries appcore PUBLIC OpenSSL::Crypto)
# The address and form encoders are the HTTP layer's.
cmake_language(DEFER CALL target_link_libraries appcore PUBLIC net)

# The dialogs load from resources/xrc next to the programs.
foreach(xrc login.xrc password-change.xrc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/xrc/${xrc} ${VELMORA_RUN_DIR}/resources/xrc/${xrc}
                 COPYONLY)
endforeach()
