#pragma once
// A database with the whole shipped schema, in a folder of its own, installed as the application's
// database with the shipped message texts and named constants, a test host that answers the
// questions and records what was shown, and the application's temporary-file list. Users: "boss"
// (administrator) and "clerk" (role "staff", without the maintenance rights); boss is logged in.
// The fixture of the maintenance scenarios' tests.

#include <ostream>
#include <vector>

#include <wx/string.h>

#include "tests/support/TestDatabase.h"

class MaintenanceDatabase : public testsupport::TestDatabase
{
public:
    MaintenanceDatabase();

    int Int(const wxString& sql) { return Count(sql); }
    wxString String(const wxString& sql) { return Text(sql); }
    double Double(const wxString& sql) { return Number(sql); }

    // The texts of the message boxes shown since the last call, in order.
    std::vector<wxString> TakeMessages();

    // What the program does around a reopening of its file: the texts and the constants let go
    // of the connection before it closes, and read the new one after it opened.
    void CloseDatabase() { CloseFile(); }
    bool OpenDatabase() { return ReopenFile(Password()); }
};

// Texts in the failures of the tests as the user reads them.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}

// Text from UTF-8.
inline wxString Utf8(const char* text)
{
    return wxString::FromUTF8(text);
}
