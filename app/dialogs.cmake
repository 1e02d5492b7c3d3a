# Error reports and their dialog, the splash window, the start-up choice and About box, the
# query-filled combo box, the Enter-moving edit, and the progress indicator.
list(APPEND APPCORE_SOURCES
  ErrorDlgContent.cpp MailClient.cpp SplashState.cpp StartupChoice.cpp DaoComboList.cpp
  ProgressDlg.cpp)
list(APPEND APPUI_SOURCES
  ErrorDlg.cpp SplashWnd.cpp StartupDlg.cpp AboutDlg.cpp DaoComboBox.cpp EditEx.cpp
  ManualWindow.cpp)

# The dialog resources load from resources/xrc next to the program: the whole folder is copied,
# whoever added the file.
file(GLOB VELMORA_XRC_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/xrc/*.xrc)
set(VELMORA_XRC_STAMP ${CMAKE_CURRENT_BINARY_DIR}/xrc.stamp)
add_custom_command(
  OUTPUT ${VELMORA_XRC_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_RUN_DIR}/resources/xrc
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VELMORA_XRC_FILES} ${VELMORA_RUN_DIR}/resources/xrc
  COMMAND ${CMAKE_COMMAND} -E touch ${VELMORA_XRC_STAMP}
  DEPENDS ${VELMORA_XRC_FILES}
  COMMENT "Copying the dialog resources")
add_custom_target(velmora_xrc ALL DEPENDS ${VELMORA_XRC_STAMP})
