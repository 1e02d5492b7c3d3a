# The developer dialog: its script console's files without a window, the dialog with one.
velmora_library(developercore SOURCES ScriptFile.cpp DEPS devices wxbase)
velmora_library(developerui SOURCES Dialog1.cpp DEPS developercore scriptingcore records_ui appui ui_wx WX)
