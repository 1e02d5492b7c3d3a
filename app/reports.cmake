# The program shows the report engine's dialogs and builds the reports menu from the database.
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE reports_ui)
# The report windows and the report command language as the program wires them.
list(APPEND VELMORA_APP_SOURCES ProgramReports.cpp)
