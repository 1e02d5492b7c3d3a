# The program shows the report engine's dialogs and builds the reports menu from the database.
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE reports_ui)
