#pragma once
// A fresh database of the shipped schema with the saved queries the reminders read, the message
// texts and the reminder types, installed as the application's database with its constants store
// and a test host that answers the questions. The administrator "boss" is logged in; "clerk" has
// the role "staff" and no rights until granted.

#include <memory>

#include <wx/string.h>

#include "app/AppConst.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"
#include "tests/support/TempFolder.h"

class ServiceDatabase
{
public:
    ServiceDatabase();
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    db::Database& Get() { return *m_database; }
    ui::TestResponder& Responder() { return m_responder; }
    CAppConst& Constants() { return *m_constants; }

    // Jet statements given as UTF-8.
    void Execute(const wxString& sql);
    void Execute(const char* utf8Sql) { Execute(wxString::FromUTF8(utf8Sql)); }
    int Count(const wxString& sql);
    wxString Text(const wxString& sql);
    // An empty value removes the constant.
    void SetConstant(const wxString& key, const wxString& value);
    void LogInAs(const wxString& login);

    // The error reports shown since the last clear, one "key: text" a line.
    static wxString Errors();

private:
    testsupport::TempFolder m_folder;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<CAppConst> m_constants;
    ui::TestResponder m_responder;
    std::unique_ptr<ui::ScopedHost> m_host;
};

wxString U(const char* utf8);
