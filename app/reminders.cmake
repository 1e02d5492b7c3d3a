# The reminders journal and the reminder editor: the program registers the journal's template and
# the editor of the report command "ReminderEdit" at start-up.
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE service_ui)
