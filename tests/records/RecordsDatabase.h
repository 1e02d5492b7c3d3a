#pragma once
// A fresh database in a temporary folder with the shipped schema files the record tests need,
// installed as the application's database with its constants store, and a test host that answers
// the questions. Users: "boss" (administrator), "clerk" (role "staff", rights given per test), no passwords.

#include "tests/support/TestDatabase.h"

class RecordsDatabase : public testsupport::TestDatabase
{
public:
    RecordsDatabase();
};
