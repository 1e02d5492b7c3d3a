# The page set-up of printed report pages ("Параметры страницы"), kept in the user's profile.
list(APPEND APPUI_SOURCES PageSetupDlg.cpp)
cmake_language(DEFER CALL target_link_libraries appui PUBLIC print)
