#pragma once
// A database with the whole shipped schema, in a folder of its own, installed as the application's
// database with the shipped message texts and named constants, a test host that answers the
// questions and records what was shown, and the application's temporary-file list. Users: "boss"
// (administrator) and "clerk" (role "staff", without the maintenance rights); boss is logged in.
// The fixture of the maintenance scenarios' tests.

#include <memory>
#include <ostream>

#include <wx/string.h>

#include "app/AppConst.h"
#include "app/TempFiles.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"
#include "tests/support/TempFolder.h"

class MaintenanceDatabase
{
public:
    MaintenanceDatabase();
    ~MaintenanceDatabase();
    MaintenanceDatabase(const MaintenanceDatabase&) = delete;
    MaintenanceDatabase& operator=(const MaintenanceDatabase&) = delete;

    db::Database& Get() { return *m_database; }
    const wxString& GetPath() const { return m_path; }
    const wxString& GetFolder() const { return m_folder.GetPath(); }
    static const char* Password() { return "test-key"; }

    // Jet statements given as UTF-8 (Cyrillic literals welcome); a failure throws with the text.
    void Execute(const char* utf8Sql);
    void Execute(const wxString& sql);
    int Int(const wxString& sql);
    wxString String(const wxString& sql);
    double Double(const wxString& sql);

    ui::TestResponder& Responder() { return m_responder; }
    CAppConst& Constants() { return *m_constants; }
    void LogInAs(const wxString& login);
    // The texts of the message boxes shown since the last call, in order.
    std::vector<wxString> TakeMessages();

    // What the program does around a reopening of its file: the texts and the constants let go
    // of the connection before it closes, and read the new one after it opened.
    void CloseDatabase();
    bool OpenDatabase();
    bool IsOpen() const { return m_database != nullptr; }

private:
    testsupport::TempFolder m_folder;
    wxString m_path;
    std::unique_ptr<db::Database> m_database;
    ui::TestResponder m_responder;
    ui::ScopedHost m_host{m_responder};
    std::unique_ptr<CAppConst> m_constants;
    CTempFileList m_tempFiles;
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
