# The options store in [Options] and the window layouts saved in it.
list(APPEND APPCORE_SOURCES Options.cpp)
list(APPEND APPUI_SOURCES WindowLayout.cpp)
