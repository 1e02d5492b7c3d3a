velmora_test(db_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordsetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeysetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageCipherTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MadeAheadTest.cpp
  DEPS db test_support)
