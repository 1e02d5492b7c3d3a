#pragma once
// A copy of the demonstration database open as the application's database, with its message
// texts and constants and a responder answering for the user, and a second
// database file ("other.mdb", with a password of its own) with a small table [Prices] for links.
// Run executes a text as the stored-script runner does and gives the message boxes it showed.

#include <vector>

#include <wx/string.h>

#include "tests/support/TestDatabase.h"

class ScriptingDatabase : public testsupport::TestDatabase
{
public:
    static const char* const kOtherPassword;

    ScriptingDatabase();
    ~ScriptingDatabase() override;

    wxString OtherPath() const { return File("other.mdb"); }
    // ";DATABASE=<other.mdb>;PWD=<its password>".
    wxString OtherConnect() const;

    // Jet statements given as UTF-8, on the open database.
    using TestDatabase::Execute;
    void Execute(const wxScopedCharBuffer& utf8Sql) { Execute(utf8Sql.data()); }
    using TestDatabase::Count;
    int Count(const char* utf8Sql) { return TestDatabase::Count(wxString::FromUTF8(utf8Sql)); }

    // Runs the text in a host of its own (auto-stop, then a stop) and gives the texts of the
    // message boxes it showed; the responder's log and the error reports are cleared first.
    std::vector<wxString> Run(const wxString& text);
    std::vector<wxString> Run(const char* utf8Text) { return Run(wxString::FromUTF8(utf8Text)); }
};
