#pragma once
// The database fixture the tests of every folder build on: a folder of its own, a database file in
// it (a fresh one of the shipped schema files a folder names, a copy of the demonstration database,
// or a file another process made), and, while the object lives, the program's globals installed
// over it: the application's database, its message texts, the constants store, the temporary-file
// list and a test host that answers the questions. A folder's fixture derives from it and adds only
// the rows its cases need:
//
//     ClientsDatabase::ClientsDatabase() : TestDatabase("clientsdb")
//     {
//         Create("clients.mdb");
//         db::Transaction transaction(Get());
//         RunSchemaFiles({"core.sql", "clients.sql"});
//         CreateQueries({"ClientsQuery"});
//         AddUsers();
//         transaction.Commit();
//         Install(kTexts | kConstants | kHost, "boss");
//     }

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "app/AppConst.h"
#include "app/TempFiles.h"
#include "platform/db/Database.h"
#include "platform/ui/Host.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"
#include "tests/support/TempFolder.h"

namespace dbtext {
struct Rows;
}

namespace testsupport {

// Makes database/queries/<name>.sql a saved query of the database.
void CreateQueryDef(db::Database& database, const char* name);
// Inserts every row of a data file, its columns named as the file names them.
void InsertRows(db::Database& database, const wxString& table, const dbtext::Rows& rows);
// The message texts of database/data/messages/<file> into [Messages] ([SysName], [TextRU]); a key
// two files share is taken from the first. No files: every file of the folder in name order.
void LoadMessages(db::Database& database, const std::vector<wxString>& files);
// The users "boss" (administrator) and "clerk" (role "staff"), without passwords; an empty name is Null.
void AddUsers(db::Database& database, const wxString& bossName = wxString(), const wxString& clerkName = wxString());

class TestDatabase
{
public:
    // What Install puts in place of the program's globals.
    enum Globals : unsigned
    {
        kTexts = 1,                    // the message texts, read through the localizer
        kConstants = 2,                // a constants store over [Constants]
        kLoadedConstants = 4 | 2,      // the same, read at once
        kTempFiles = 8,                // the application's temporary-file list
        kHost = 16,                    // the test host answers the questions
    };

    // The password of the files the fixture makes.
    static const char* Password() { return "test-key"; }

    explicit TestDatabase(const char* folderPrefix);
    virtual ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The file: a new empty one in the folder, a copy of the demonstration database as the build
    // made it (ShippedDatabase()) or of another file, or one that exists, opened with its password.
    void Create(const wxString& fileName);
    void CopyDemonstration();
    void CopyOf(const wxString& source, const wxString& fileName, const wxString& password);
    void Open(const wxString& path, const wxString& password);

    // What a fresh file is made of: shipped schema files (database/schema/<name>),
    // saved queries, message texts (database/data/messages/<file>, or all of them), the rows of an
    // options file of database/data (those whose name the filter keeps), and the users "boss"
    // (administrator) and "clerk" (role "staff", rights given per test), without passwords.
    void RunSchemaFiles(std::initializer_list<const char*> names);
    void RunSchemaFile(const wxString& name);
    void CreateQueries(std::initializer_list<const char*> names);
    void LoadMessages(std::initializer_list<const char*> files);
    void LoadAllMessages();
    void LoadOptions(const char* file, const std::function<bool(const wxString& name)>& keep = {});
    void AddUsers(const wxString& bossName = wxString(), const wxString& clerkName = wxString());

    // Installs the globals (a bit set of Globals) over the file; with a login, that user is logged
    // in (throws when refused). The error reports shown so far are cleared. A responder given takes
    // the place of the plain test host.
    void Install(unsigned globals, const wxString& login = wxString(), const wxString& password = wxString(),
                 std::unique_ptr<ui::TestResponder> responder = nullptr);
    // What the program does around a reopening of its file: the texts and the constants let go of
    // the connection and the file closes; then the file opens again and they read the new one.
    void CloseFile();
    bool ReopenFile(const wxString& password);

    db::Database& Get() { return *m_database; }
    bool IsOpen() const { return m_database != nullptr; }
    const wxString& GetPath() const { return m_path; }
    const wxString& GetFolder() const { return m_folder.GetPath(); }
    wxString File(const wxString& name) const { return m_folder.File(name); }
    ui::TestResponder& Responder() { return *m_responder; }
    const ui::TestResponder& Responder() const { return *m_responder; }
    CAppConst& Constants() { return *m_constants; }
    CTempFileList& TempFiles() { return m_tempFiles; }

    // Jet statements given as UTF-8 (Cyrillic literals welcome); a failure throws with the text.
    void Execute(const wxString& sql);
    void Execute(const char* utf8Sql) { Execute(wxString::FromUTF8(utf8Sql)); }
    int Count(const wxString& sql);
    double Number(const wxString& sql);
    wxString Text(const wxString& sql);
    void LogInAs(const wxString& login, const wxString& password = wxString());
    // Gives the role "staff" the right to the object.
    void Grant(const wxString& rightsObject);

    // The texts of the message boxes shown since the responder's log was last cleared, in order.
    std::vector<wxString> Messages() const;
    // The error reports shown since the last clear, one "key: text engine-text" a line.
    static wxString Errors();

private:
    TempFolder m_folder;
    wxString m_path;
    std::unique_ptr<db::Database> m_database;
    bool m_installed = false;
    unsigned m_globals = 0;
    std::unique_ptr<ui::TestResponder> m_responder;
    std::unique_ptr<CAppConst> m_constants;
    CTempFileList m_tempFiles;
    std::unique_ptr<ui::ScopedHost> m_host;
};

} // namespace testsupport
