#include "StartupDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/Conversions.h"
#include "app/PasswordHash.h"
#include "app/Secrets.h"
#include "platform/db/Database.h"

namespace {

std::string ReadText(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Statements end with ";" at the end of a line; lines starting with "--" are comments.
std::vector<std::string> SchemaStatements(const wxString& path)
{
    std::vector<std::string> statements;
    std::istringstream lines(ReadText(path));
    std::string line;
    std::string statement;
    while (std::getline(lines, line))
    {
        if (line.rfind("--", 0) == 0)
            continue;
        statement += line + "\n";
        const auto end = line.find_last_not_of(" \t\r");
        if (end != std::string::npos && line[end] == ';')
        {
            statements.push_back(statement);
            statement.clear();
        }
    }
    return statements;
}

// The schema is built once per test program and copied for each case.
const wxString& SchemaTemplate(const wxString& password)
{
    static std::map<wxString, wxString> templates;
    static TempFolder folder;
    auto found = templates.find(password);
    if (found != templates.end())
        return found->second;

    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    if (!source)
        throw std::runtime_error("VELMORA_SOURCE_DIR is not set");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(source) + "/database/schema"))
        if (entry.path().extension() == ".sql")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    const wxString path = folder.File(wxString::Format("schema%zu.mdb", templates.size()));
    auto database = db::Database::Create(path, password);
    for (const auto& file : files)
        for (const auto& statement : SchemaStatements(wxString::FromUTF8(file.string())))
            database->Execute(wxString::FromUTF8(statement));
    // The login dialog lists the users through this saved query.
    const std::string usersQuery = std::string(source) + "/database/queries/UsersQuery.sql";
    std::string text;
    std::istringstream lines(ReadText(wxString::FromUTF8(usersQuery)));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("--", 0) != 0)
            text += line + "\n";
    database->CreateQueryDef("UsersQuery", wxString::FromUTF8(text));
    database->Close();
    return templates[password] = path;
}

void Insert(db::Database& database, const wxString& table, const wxString& columns,
            const wxString& values)
{
    database.Execute("INSERT INTO [" + table + "] (" + columns + ") VALUES (" + values + ")");
}

} // namespace

TempFolder::TempFolder()
{
    const char* temporary = std::getenv("TMPDIR");
    std::string buffer = std::string(temporary && *temporary ? temporary : "/tmp") +
                         "/velmora-startup-XXXXXX";
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = wxString::FromUTF8(buffer);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path.utf8_string(), ignored);
}

wxString TempFolder::File(const wxString& name) const
{
    return m_path + "/" + name;
}

void MakeStartupDatabase(const wxString& path, const StartupDatabaseContent& content,
                         const wxString& password)
{
    const wxString key = password.empty() ? GetDatabasePassword() : password;
    std::filesystem::copy_file(SchemaTemplate(key).utf8_string(), path.utf8_string(),
                               std::filesystem::copy_options::overwrite_existing);
    auto database = db::Database::Open(path, key);

    // The hash is slow on purpose; one of each serves every database of the run.
    static const wxString adminHash = HashPassword(GetDemoPassword());
    static const wxString annaHash = HashPassword("secret");
    Insert(*database, "Users", "[Login], [Password], [Name]",
           "'admin', " + SqlTextLiteral(adminHash) + ", " + SqlTextLiteral(wxString::FromUTF8("Администратор")));
    Insert(*database, "Users", "[Login], [Password], [Name]",
           "'anna', " + SqlTextLiteral(annaHash) + ", " + SqlTextLiteral(wxString::FromUTF8("Анна")));
    Insert(*database, "Users", "[Login], [Password], [Name]", "'bob', Null, " + SqlTextLiteral(wxString::FromUTF8("Борис")));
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
        database->Execute("DROP TABLE [Messages]");
    }

    if (content.withConstants)
    {
        std::map<wxString, wxString> constants = {
            {"%is_demo_data%", content.demoData ? "true" : "False"},
            {"%apptitle%", wxString::FromUTF8("Салон «Проба»")},
        };
        for (const auto& [name, value] : content.constants)
            constants[name] = value;
        for (const auto& [name, value] : constants)
            Insert(*database, "Constants", "[Name], [Value]",
                   SqlTextLiteral(name) + ", " + SqlTextLiteral(value));
    }
    else
    {
        database->Execute("DROP TABLE [Constants]");
    }
    database->Close();
}
