# The database layer: encrypted SQLite files behind the shape the program uses.
velmora_library(db
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Database.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileCopy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LeftoverCopies.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MadeAhead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageCipher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Recordset.cpp
  DEPS jetsql ole sqlcipher_static wxbase)
