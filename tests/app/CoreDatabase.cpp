#include "CoreDatabase.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <wx/filename.h>
#include <wx/utils.h>

#include "app/AppDatabase.h"

namespace {

std::string ReadText(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.utf8_string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Statements end with ";" at the end of a line; lines starting with "--" are comments.
std::vector<std::string> Statements(const std::string& text)
{
    std::vector<std::string> statements;
    std::istringstream lines(text);
    std::string line, current;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "--") == 0)
            continue;
        current += line + "\n";
        const size_t last = line.find_last_not_of(" \t");
        if (line[last] == ';')
        {
            current.erase(current.find_last_of(';'));
            statements.push_back(current);
            current.clear();
        }
    }
    return statements;
}

} // namespace

CoreDatabase::CoreDatabase()
{
    m_folder = wxFileName::CreateTempFileName("coredb");
    wxRemoveFile(m_folder);
    wxFileName::Mkdir(m_folder);
    m_database = db::Database::Create(m_folder + "/core.mdb", "test-key");
    for (const std::string& sql : Statements(ReadText(SourceDir() + "/database/schema/core.sql")))
        Execute(wxString::FromUTF8(sql));
    // A query file holds one SELECT, with or without a closing ";".
    const auto usersQuery =
        Statements(ReadText(SourceDir() + "/database/queries/UsersQuery.sql") + "\n;\n");
    m_database->CreateQueryDef("UsersQuery", wxString::FromUTF8(usersQuery.at(0)));
    SetAppDatabase(m_database.get());
}

CoreDatabase::~CoreDatabase()
{
    SetAppDatabase(nullptr);
    m_database.reset();
    wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
}

void CoreDatabase::Execute(const char* utf8Sql)
{
    Execute(wxString::FromUTF8(utf8Sql));
}

void CoreDatabase::Execute(const wxString& sql)
{
    m_database->Execute(sql);
}

wxString CoreDatabase::SourceDir()
{
    wxString dir;
    if (!wxGetEnv("VELMORA_SOURCE_DIR", &dir))
        throw std::runtime_error("VELMORA_SOURCE_DIR is not set");
    return dir;
}
