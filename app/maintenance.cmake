# The maintenance commands of the application object, over the scenarios of scripting/ and the
# maintenance library (listed after the core, hence the deferred call).
list(APPEND VELMORA_APP_SOURCES Maintenance.cpp)
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE maintenancecore maintenanceui)
