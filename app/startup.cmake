# Start-up and shut-down: the sequence without a window in the core, the main frame's least form
# in the windows library, and the application object in the program's own library, which alone
# links the subsystems built on top of the core (the program is its main() around it).
list(APPEND APPCORE_SOURCES StartupSequence.cpp StatusLine.cpp ProgramLocale.cpp)
list(APPEND APPUI_SOURCES MainFrame.cpp)
list(APPEND VELMORA_APP_SOURCES Velmora.cpp)
cmake_language(DEFER CALL target_link_libraries velmora PRIVATE
  servicecore devicescore scriptingcore messagingcore messagingui bookingsynccore assistantcore)
# The plain indexes of the shipped schema, which a file of an earlier release gets at its opening.
file(GLOB VELMORA_SCHEMA_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/database/schema/*.sql)
set(VELMORA_SHIPPED_INDEXES_CPP ${CMAKE_CURRENT_BINARY_DIR}/ShippedIndexStatements.cpp)
add_custom_command(
  OUTPUT ${VELMORA_SHIPPED_INDEXES_CPP}
  COMMAND ${CMAKE_COMMAND} -DSCHEMA=${PROJECT_SOURCE_DIR}/database/schema -DOUTPUT=${VELMORA_SHIPPED_INDEXES_CPP}
          -P ${PROJECT_SOURCE_DIR}/database/tools/ShippedIndexes.cmake
  DEPENDS ${VELMORA_SCHEMA_FILES} ${PROJECT_SOURCE_DIR}/database/tools/ShippedIndexes.cmake
  COMMENT "Listing the shipped schema's indexes")
list(APPEND APPCORE_SOURCES ShippedIndexes.cpp ${VELMORA_SHIPPED_INDEXES_CPP})
set_source_files_properties(${VELMORA_SHIPPED_INDEXES_CPP} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
# The definitions this release ships in the database (reports, saved queries, options, messages,
# scripts, rights, constants), read from the database as built from its text (never the run
# folder's copy, which the program writes into), with the hashes of every text earlier
# releases shipped: a file of an earlier release gets those its salon has not changed.
list(APPEND APPCORE_SOURCES ShippedDefinitions.cpp)
set(VELMORA_SHIPPED_DEFINITIONS_CPP ${CMAKE_CURRENT_BINARY_DIR}/ShippedDefinitionsData.cpp)
set(VELMORA_DEFINITION_HISTORY ${PROJECT_SOURCE_DIR}/database/history/shipped-definitions.tsv)
add_custom_command(
  OUTPUT ${VELMORA_SHIPPED_DEFINITIONS_CPP}
  COMMAND vmdefs source ${VELMORA_SHIPPED_DATABASE} ${VELMORA_DEFINITION_HISTORY} ${VELMORA_SHIPPED_DEFINITIONS_CPP}
  DEPENDS vmdefs demo_database ${VELMORA_SHIPPED_DATABASE} ${VELMORA_DEFINITION_HISTORY}
  COMMENT "Listing the shipped definitions")
set_source_files_properties(${VELMORA_SHIPPED_DEFINITIONS_CPP} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
