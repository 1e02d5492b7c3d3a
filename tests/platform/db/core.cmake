velmora_test(db_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DatabaseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordsetTest.cpp
  DEPS db test_support)
