/*
 * Builds a ready database file for a start-up test by copying a cached schema file and filling in
 * the rows the case asks for. The first request for a password runs the schema files into a
 * template; later requests with that password just copy it. The copy is then opened with the same
 * password, marked with the shipped definitions, given its users, and either filled with messages
 * and constants or stripped of those tables. Changes go to the copy, so the template stays fit for
 * the next case.
 */
#include "StartupDatabase.h"

#include <filesystem>

#include "app/Conversions.h"
#include "app/PasswordHash.h"
#include "app/Secrets.h"
#include "app/ShippedDefinitions.h"
#include "platform/db/Database.h"
#include "tests/support/SchemaDatabase.h"

namespace {

// The schema is built once per test program and copied for each case.
const wxString& SchemaTemplate(const wxString& password)
{
    // Keyed by password because a database is created with its password and its copies keep it.
    static std::map<wxString, wxString> templates;
    static TempFolder folder;
    auto found = templates.find(password);
    if (found != templates.end())
        return found->second;

    // The map never shrinks, so its size gives each template a new name: schema0.mdb, then
    // schema1.mdb.
    const wxString path = folder.File(wxString::Format("schema%zu.mdb", templates.size()));
    auto database = db::Database::Create(path, password);
    for (const wxString& file : testsupport::SchemaFileNames())
        testsupport::RunSchemaFile(*database, file);
    // The login dialog lists the users through this saved query.
    testsupport::CreateUsersQuery(*database);
    // Closed before the path is recorded, so copies are taken from a finished file. If a step
    // above throws, no entry is left for a half-built template.
    database->Close();
    // The assignment yields the map's own element, not the local path, so the returned reference
    // outlives this call. Later insertions into a std::map do not move it.
    return templates[password] = path;
}

// The values are put into the statement as they are; callers must pass finished SQL literals.
void Insert(db::Database& database, const wxString& table, const wxString& columns,
            const wxString& values)
{
    database.Execute("INSERT INTO [" + table + "] (" + columns + ") VALUES (" + values + ")");
}

} // namespace

void MakeStartupDatabase(const wxString& path, const StartupDatabaseContent& content,
                         const wxString& password)
{
    // An empty password means the program's own, so this function cannot make a file without one.
    // The key both selects the template and opens its copy.
    const wxString key = password.empty() ? GetDatabasePassword() : password;
    // Tests rebuild the file under the same path; without overwrite_existing the copy would throw
    // when the file is already there.
    std::filesystem::copy_file(SchemaTemplate(key).utf8_string(), path.utf8_string(),
                               std::filesystem::copy_options::overwrite_existing);
    auto database = db::Database::Open(path, key);
    // A file of this release: the program finds nothing of an earlier one to bring up to date.
    InstallShippedDefinitions();
    definitions::Mark(*database, definitions::GetShipped());

    // The hash is slow on purpose; one of each serves every database of the run.
    static const wxString adminHash = HashPassword(GetDemoPassword());
    static const wxString annaHash = HashPassword("secret");
    Insert(*database, "Users", "[Login], [Password], [Name]",
           "'admin', " + SqlTextLiteral(adminHash) + ", " + SqlTextLiteral(wxString::FromUTF8("Администратор")));
    Insert(*database, "Users", "[Login], [Password], [Name]",
           "'anna', " + SqlTextLiteral(annaHash) + ", " + SqlTextLiteral(wxString::FromUTF8("Анна")));
    // Null is stored rather than the hash of an empty text.
    Insert(*database, "Users", "[Login], [Password], [Name]", "'bob', Null, " + SqlTextLiteral(wxString::FromUTF8("Борис")));
    // The sole role given here; anna and bob have none.
    Insert(*database, "UsersRoles", "[Login], [RoleSysName]", "'admin', 'admin'");

    if (content.withMessages)
    {
        const std::pair<const char*, const char*> messages[] = {
            {"app/wrong-login-in-command-line", "Неверное имя или пароль в командной строке"},
            {"access/wrong-password", "Неверный пароль"},
            {"access/too-many-wrong-login", "Слишком много неудачных попыток"},
        };
        for (const auto& [name, text] : messages)
            Insert(*database, "Messages", "[SysName], [TextRU]",
                   SqlTextLiteral(name) + ", " + SqlTextLiteral(wxString::FromUTF8(text)));
    }
    else
    {
        // The table came with the schema, so it has to be dropped to be missing.
        database->Execute("DROP TABLE [Messages]");
    }

    if (content.withConstants)
    {
        std::map<wxString, wxString> constants = {
            {"%is_demo_data%", content.demoData ? "true" : "False"},
            {"%apptitle%", wxString::FromUTF8("Салон «Проба»")},
        };
        // The case's values replace the defaults before anything is written, so each name gets one
        // row: a case with %apptitle% set to "first" stores just that title.
        for (const auto& [name, value] : content.constants)
            constants[name] = value;
        for (const auto& [name, value] : constants)
            Insert(*database, "Constants", "[Name], [Value]",
                   SqlTextLiteral(name) + ", " + SqlTextLiteral(value));
    }
    else
    {
        // With no table to hold them, content.constants is ignored.
        database->Execute("DROP TABLE [Constants]");
    }
    // Closed so that the caller can open, copy or rename the finished file.
    database->Close();
}
