#pragma once
// A copy of the demonstration database open as the application's database, with its message
// texts and constants and a responder answering for the user, and a second
// database file ("other.mdb", with a password of its own) with a small table [Prices] for links.
// Run executes a text as the stored-script runner does and gives the message boxes it showed.

#include <memory>
#include <vector>

#include <wx/string.h>

#include "app/AppConst.h"
#include "platform/db/Database.h"
#include "platform/ui/TestResponder.h"
#include "tests/support/TempFolder.h"

class ScriptingDatabase
{
public:
    static const char* const kOtherPassword;

    ScriptingDatabase();
    ~ScriptingDatabase();
    ScriptingDatabase(const ScriptingDatabase&) = delete;
    ScriptingDatabase& operator=(const ScriptingDatabase&) = delete;

    db::Database& Get() { return *m_database; }
    ui::TestResponder& Responder() { return m_responder; }
    wxString File(const wxString& name) const { return m_folder.File(name); }
    wxString OtherPath() const { return m_folder.File("other.mdb"); }
    // ";DATABASE=<other.mdb>;PWD=<its password>".
    wxString OtherConnect() const;

    // Makes the login current (the demonstration administrator is "admin"); throws when refused.
    void LogInAs(const wxString& login, const wxString& password);

    // Jet statements given as UTF-8, on the open database.
    void Execute(const char* utf8Sql);
    int Count(const char* utf8Sql);

    // Runs the text in a host of its own (auto-stop, then a stop) and gives the texts of the
    // message boxes it showed; the responder's log and the error reports are cleared first.
    std::vector<wxString> Run(const wxString& text);
    std::vector<wxString> Run(const char* utf8Text) { return Run(wxString::FromUTF8(utf8Text)); }

private:
    testsupport::TempFolder m_folder;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<CAppConst> m_constants;
    ui::TestResponder m_responder;
    ui::ScopedHost m_host{m_responder};
};
