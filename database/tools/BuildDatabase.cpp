// Builds the shipped database file from the text under database/: schema, saved queries, data rows
// and demonstration data, all through the program's own database layer, so a statement or query
// the layer cannot take fails the build.
//
//   vmdbbuild SOURCE_DIR OUTPUT_FILE
//
// The file is written next to the output under a temporary name and renamed at the end, so a
// failed build never leaves a half-made database behind.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "app/PasswordHash.h"
#include "app/Secrets.h"
#include "database/tools/DatabaseText.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "platform/db/Recordset.h"

namespace {

std::vector<wxString> ListFiles(const wxString& folder, const wxString& pattern)
{
    std::vector<wxString> files;
    if (!wxDirExists(folder))
        return files;
    wxArrayString found;
    wxDir::GetAllFiles(folder, &found, pattern, wxDIR_FILES);
    for (const auto& f : found)
        files.push_back(f);
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.utf8_string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void RunStatements(db::Database& database, const wxString& path)
{
    for (const auto& statement : dbtext::SplitStatements(ReadFile(path)))
    {
        try
        {
            database.Execute(wxString::FromUTF8(statement));
        }
        catch (const db::Exception& e)
        {
            throw std::runtime_error(path.utf8_string() + ": " + e.GetMessage().utf8_string() +
                                     "\n  in: " + statement);
        }
    }
}

// Saved queries may use one another; create them in rounds until none is left or a round makes
// no progress (then the remaining ones are reported with their errors).
void CreateQueries(db::Database& database, const wxString& folder)
{
    std::map<wxString, std::string> pending;
    for (const auto& path : ListFiles(folder, "*.sql"))
        pending[wxFileName(path).GetName()] = dbtext::StripComments(ReadFile(path));

    while (!pending.empty())
    {
        const size_t before = pending.size();
        std::map<wxString, std::string> errors;
        for (auto it = pending.begin(); it != pending.end();)
        {
            try
            {
                database.CreateQueryDef(it->first, wxString::FromUTF8(it->second));
                // Opening it proves that every table and column it names exists.
                db::Recordset probe(database);
                probe.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM [" + it->first + "] WHERE 1=0");
                probe.Close();
                it = pending.erase(it);
            }
            catch (const db::Exception& e)
            {
                if (database.QueryDefExists(it->first))
                    database.DeleteQueryDef(it->first);
                errors[it->first] = e.GetMessage().utf8_string();
                ++it;
            }
        }
        if (pending.size() == before)
        {
            std::string report = "saved queries that cannot be created:";
            for (const auto& [name, message] : errors)
                report += "\n  " + name.utf8_string() + ": " + message;
            throw std::runtime_error(report);
        }
    }
}

// Rows go in as INSERT statements: only SQL may give a counter column its value, as in Jet.
void InsertRows(db::Database& database, const wxString& table, const dbtext::Rows& rows,
                const wxString& path)
{
    std::map<wxString, db::FieldType> types;
    for (const auto& field : database.GetTableFields(table))
        types[field.name.Lower()] = field.type;
    if (types.empty())
        throw std::runtime_error(path.utf8_string() + ": no table " + table.utf8_string());

    std::string columns;
    for (const auto& column : rows.columns)
    {
        if (!types.count(wxString::FromUTF8(column).Lower()))
            throw std::runtime_error(path.utf8_string() + ": table " + table.utf8_string() +
                                     " has no column " + column);
        columns += (columns.empty() ? "[" : ", [") + column + "]";
    }

    db::Transaction transaction(database);
    for (size_t r = 0; r < rows.values.size(); ++r)
    {
        const auto& row = rows.values[r];
        try
        {
            std::string values;
            for (size_t c = 0; c < rows.columns.size(); ++c)
            {
                values += c ? ", " : "";
                values += row[c] ? dbtext::ToJetLiteral(*row[c], types[wxString::FromUTF8(rows.columns[c]).Lower()])
                                 : "Null";
            }
            database.Execute(wxString::FromUTF8("INSERT INTO [" + table.utf8_string() + "] (" + columns +
                                                ") VALUES (" + values + ")"));
        }
        catch (const std::exception& e)
        {
            throw std::runtime_error(path.utf8_string() + ": row " + std::to_string(r + 1) + ": " + e.what());
        }
    }
    transaction.Commit();
}

// The demonstration user's password is stored in the form the login check reads; the text
// carries a marker in its place, since the stored form is salted anew by every build.
dbtext::Rows WithDemoPassword(dbtext::Rows rows)
{
    for (auto& row : rows.values)
        for (auto& field : row)
            if (field && *field == "@DEMO_PASSWORD_HASH@")
                field = HashPassword(GetDemoPassword()).utf8_string();
    return rows;
}

void LoadData(db::Database& database, const wxString& dataFolder)
{
    // Constants and messages come from several files, one per area of the program; a key may
    // appear in two of them only with the same text.
    dbtext::Rows constants, messages;
    for (const auto& path : ListFiles(dataFolder, "*.tsv"))
    {
        // "Options-clients.tsv" holds rows of [Options]; the part after "-" names the area.
        const wxString table = wxFileName(path).GetName().BeforeFirst('-');
        if (table.Lower() == "constants")
            dbtext::MergeKeyed(constants, dbtext::ReadConstants(ReadFile(path)), path.utf8_string());
        else
            InsertRows(database, table, WithDemoPassword(dbtext::ReadTable(ReadFile(path))), path);
    }
    for (const auto& path : ListFiles(dataFolder + "/messages", "*.tsv"))
        dbtext::MergeKeyed(messages, dbtext::ReadMessages(ReadFile(path), path.utf8_string()),
                           path.utf8_string());
    if (!constants.values.empty())
        InsertRows(database, "Constants", constants, dataFolder + "/constants*.tsv");
    if (!messages.values.empty())
        InsertRows(database, "Messages", messages, dataFolder + "/messages");
}

// The report definitions: one file per report (or per set of shared rows), each row a record.
// A parameter or component without ReportID belongs to the report above it in its file, and a
// component without ParentID stands at the top level of its report.
void LoadReportDefinitions(db::Database& database, const wxString& folder)
{
    std::map<wxString, std::map<wxString, db::FieldType>> tables;
    auto typesOf = [&](const wxString& table) -> std::map<wxString, db::FieldType>& {
        auto found = tables.find(table.Lower());
        if (found != tables.end())
            return found->second;
        auto& types = tables[table.Lower()];
        for (const auto& field : database.GetTableFields(table))
            types[field.name.Lower()] = field.type;
        return types;
    };
    db::Transaction transaction(database);
    for (const auto& path : ListFiles(folder, "*.rec"))
    {
        std::string reportId;
        for (dbtext::Record record : dbtext::ReadRecords(ReadFile(path), path.utf8_string()))
        {
            const wxString table = wxString::FromUTF8(record.table);
            const std::string where = path.utf8_string() + ":" + std::to_string(record.line);
            auto has = [&](const char* column) {
                for (const auto& field : record.fields)
                    if (field.first == column)
                        return true;
                return false;
            };
            if (record.table == "Reports")
            {
                for (const auto& field : record.fields)
                    if (field.first == "ID" && field.second)
                        reportId = *field.second;
                if (reportId.empty())
                    throw std::runtime_error(where + ": a report needs its ID");
            }
            if ((record.table == "ReportParameters" || record.table == "ReportComponents") && !has("ReportID"))
            {
                if (reportId.empty())
                    throw std::runtime_error(where + ": no report above this row");
                record.fields.emplace_back("ReportID", reportId);
            }
            if (record.table == "ReportComponents" && !has("ParentID"))
                record.fields.emplace_back("ParentID", std::string("-1"));

            const auto& types = typesOf(table);
            if (types.empty())
                throw std::runtime_error(where + ": no table " + record.table);
            std::string columns, values;
            for (const auto& [column, value] : record.fields)
            {
                const auto type = types.find(wxString::FromUTF8(column).Lower());
                if (type == types.end())
                    throw std::runtime_error(where + ": table " + record.table + " has no column " + column);
                columns += (columns.empty() ? "[" : ", [") + column + "]";
                try
                {
                    values += (values.empty() ? "" : ", ") + (value ? dbtext::ToJetLiteral(*value, type->second)
                                                                   : std::string("Null"));
                }
                catch (const std::exception& e)
                {
                    throw std::runtime_error(where + ": " + column + ": " + e.what());
                }
            }
            try
            {
                database.Execute(wxString::FromUTF8("INSERT INTO [" + record.table + "] (" + columns +
                                                    ") VALUES (" + values + ")"));
            }
            catch (const db::Exception& e)
            {
                throw std::runtime_error(where + ": " + e.GetMessage().utf8_string());
            }
        }
    }
    transaction.Commit();
}

// The stored scripts: one file <SysName>.vb per row of [Scripts], its text as it stands.
void LoadScripts(db::Database& database, const wxString& folder)
{
    db::Transaction transaction(database);
    db::Recordset scripts(database);
    scripts.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [Scripts]");
    for (const auto& path : ListFiles(folder, "*.vb"))
    {
        const std::string text = ReadFile(path);
        if (text.find('\0') != std::string::npos)
            throw std::runtime_error(path.utf8_string() + ": a script holds no zero byte");
        scripts.AddNew();
        scripts.SetFieldValue("SysName", ole::Variant(wxFileName(path).GetName()));
        scripts.SetFieldValue("Text", ole::Variant(wxString::FromUTF8(text)));
        scripts.Update();
    }
    scripts.Close();
    transaction.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s SOURCE_DIR OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    wxInitializer wx;
    const wxString source = wxString::FromUTF8(argv[1]);
    const wxString output = wxString::FromUTF8(argv[2]);
    const wxString temporary = output + ".building";
    if (wxFileExists(temporary))
        wxRemoveFile(temporary);

    try
    {
        {
            auto database = db::Database::Create(temporary, GetDatabasePassword());
            for (const auto& path : ListFiles(source + "/schema", "*.sql"))
                RunStatements(*database, path);
            CreateQueries(*database, source + "/queries");
            LoadData(*database, source + "/data");
            LoadReportDefinitions(*database, source + "/reports");
            LoadScripts(*database, source + "/scripts");
            for (const auto& path : ListFiles(source + "/demo", "*.sql"))
                RunStatements(*database, path);
            database->Close();
        }
        // The mark of use belongs to the name the file was built under, which nobody opens again.
        wxRemoveFile(temporary + ".users");
        if (!wxRenameFile(temporary, output, true))
            throw std::runtime_error("cannot move the new database to " + output.utf8_string());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "database build failed: %s\n", e.what());
        wxRemoveFile(temporary);
        return 1;
    }
    return 0;
}
