velmora_test(app_service_journal_doc_tests
  SOURCES ServiceJournalDocTest.cpp CoreDatabase.cpp
  DEPS appui test_database test_support)
