# The built-in computed pages of the reports, bound at the program's start.
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE reportpages)
