# The main frame with its menus, toolbar, timers and balloon tip; document-type locks and the
# form opener. The frame itself (MainFrame.cpp) is listed with the start-up.
list(APPEND APPCORE_SOURCES DocumentLocks.cpp FormOpener.cpp MainFrameLogic.cpp)
list(APPEND APPUI_SOURCES BalloonTip.cpp DocTemplates.cpp)
# The program opens the record framework's documents and gives them the application's locks.
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE records_ui)
