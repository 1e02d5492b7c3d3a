# Writes a C++ source holding the plain (not unique) index statements of the shipped schema, in the
# order of the schema files, as the array kShippedIndexStatements (ending with a null), so that
# the program can give a file of an earlier release the indexes it lacks. Run with cmake -P at
# build time with SCHEMA (the folder of the schema files) and OUTPUT.
file(GLOB files "${SCHEMA}/*.sql")
list(SORT files)
set(entries "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^CREATE INDEX ")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ";[ \t]*$" "" line "${line}")
    string(REPLACE "\\" "\\\\" line "${line}")
    string(REPLACE "\"" "\\\"" line "${line}")
    string(APPEND entries "    \"${line}\",\n")
  endforeach()
endforeach()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the schema files of database/schema; edit those instead.\n"
  "extern const char* const kShippedIndexStatements[];\n"
  "const char* const kShippedIndexStatements[] = {\n${entries}    nullptr};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
