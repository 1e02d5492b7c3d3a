# The loyalty programme's editors, which the program reaches through the report commands.
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE clients_ui)
