# The stored scripts and the developer dialog as the program wires them.
list(APPEND VELMORA_APP_SOURCES ProgramScripting.cpp)
cmake_language(DEFER CALL target_link_libraries velmoraapp PRIVATE developerui)
