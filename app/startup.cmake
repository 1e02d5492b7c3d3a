# Start-up and shut-down: the sequence without a window in the core and the main frame's least
# form in the windows library.
list(APPEND APPCORE_SOURCES StartupSequence.cpp StatusLine.cpp)
list(APPEND APPUI_SOURCES MainFrame.cpp)
