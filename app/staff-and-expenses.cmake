# The staff journal with the salary rule and payment editors, and the expenses journal: the
# program registers their templates and the report commands' editors at start-up.
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE staff_ui expenses_ui)
