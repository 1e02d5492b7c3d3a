# The barcode scanner's event, which documents and the main frame hear.
list(APPEND APPUI_SOURCES ScannerEvent.cpp)
