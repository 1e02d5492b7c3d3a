#pragma once
// A fresh database in a temporary folder with the shipped schema files the record tests need,
// installed as the application's database with its constants store, and a test host that answers
// the questions. Users: "boss" (administrator), "clerk" (role "staff", rights given per test), no passwords.

#include <memory>

#include <wx/string.h>

#include "app/AppConst.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"
#include "tests/support/TempFolder.h"

class RecordsDatabase
{
public:
    RecordsDatabase();
    ~RecordsDatabase();
    RecordsDatabase(const RecordsDatabase&) = delete;
    RecordsDatabase& operator=(const RecordsDatabase&) = delete;

    db::Database& Get() { return *m_database; }
    ui::TestResponder& Responder() { return m_responder; }
    CAppConst& Constants() { return *m_constants; }

    void Execute(const wxString& sql);
    void RunSchemaFile(const wxString& name); // "stock.sql"
    void Grant(const wxString& rightsObject);
    void LogInAs(const wxString& login);
    int Count(const wxString& sql);

private:
    testsupport::TempFolder m_folder;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<CAppConst> m_constants;
    ui::TestResponder m_responder;
    std::unique_ptr<ui::ScopedHost> m_host;
};
