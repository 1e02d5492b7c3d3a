#pragma once
// A fresh database of the shipped schema with the saved queries the staff and expenses journals
// read, installed as the application's database, and a test host that answers the questions.
// Users: "boss" (administrator, logged in), "clerk" (role "staff", no rights until granted).

#include <memory>

#include <wx/string.h>

#include "app/AppConst.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"
#include "tests/support/TempFolder.h"

class StaffDatabase
{
public:
    StaffDatabase();
    ~StaffDatabase();
    StaffDatabase(const StaffDatabase&) = delete;
    StaffDatabase& operator=(const StaffDatabase&) = delete;

    db::Database& Get() { return *m_database; }
    ui::TestResponder& Responder() { return m_responder; }

    void Execute(const wxString& sql);
    int Count(const wxString& sql);
    double Number(const wxString& sql);
    void LogInAs(const wxString& login);
    // An [Options] row (a journal's query or a list layout).
    void SetOption(const wxString& name, const wxString& value);
    // The questions the user was asked, one a line.
    wxString Questions() const;

private:
    testsupport::TempFolder m_folder;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<CAppConst> m_constants;
    ui::TestResponder m_responder;
    std::unique_ptr<ui::ScopedHost> m_host;
};

wxString U(const char* utf8);
