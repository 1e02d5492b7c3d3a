# Start-up and shut-down: the sequence without a window in the core, the main frame's least form
# in the windows library, and the application object in the program's own library, which alone
# links the subsystems built on top of the core (the program is its main() around it).
list(APPEND APPCORE_SOURCES StartupSequence.cpp StatusLine.cpp)
list(APPEND APPUI_SOURCES MainFrame.cpp)
list(APPEND VELMORA_APP_SOURCES Velmora.cpp)
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE
  servicecore devicescore scriptingcore messagingcore messagingui bookingsynccore assistantcore)
