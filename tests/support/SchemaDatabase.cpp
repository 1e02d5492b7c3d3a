#include "tests/support/SchemaDatabase.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <wx/utils.h>

#include "database/tools/DatabaseText.h"
#include "platform/db/Database.h"

namespace testsupport {

wxString SourceDir()
{
    wxString dir;
    if (!wxGetEnv("VELMORA_SOURCE_DIR", &dir))
        throw std::runtime_error("VELMORA_SOURCE_DIR is not set");
    return dir;
}

wxString ShippedDatabase()
{
    wxString path;
    if (!wxGetEnv("VELMORA_SHIPPED_DATABASE", &path))
        throw std::runtime_error("VELMORA_SHIPPED_DATABASE is not set");
    return path;
}

std::string ReadTextFile(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.utf8_string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void RunSchemaFile(db::Database& database, const wxString& name)
{
    const wxString path = SourceDir() + "/database/schema/" + name;
    for (const std::string& sql : dbtext::SplitStatements(ReadTextFile(path)))
        database.Execute(wxString::FromUTF8(sql));
}

std::vector<wxString> SchemaFileNames()
{
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator((SourceDir() + "/database/schema").utf8_string()))
        if (entry.path().extension() == ".sql")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<wxString> result;
    for (const auto& name : names)
        result.push_back(wxString::FromUTF8(name));
    return result;
}

void CreateShippedQuery(db::Database& database, const wxString& name)
{
    // A query file holds one SELECT, with or without a closing ";".
    const auto statements =
        dbtext::SplitStatements(ReadTextFile(SourceDir() + "/database/queries/" + name + ".sql"));
    database.CreateQueryDef(name, wxString::FromUTF8(statements.at(0)));
}

void CreateUsersQuery(db::Database& database)
{
    CreateShippedQuery(database, "UsersQuery");
}

} // namespace testsupport
