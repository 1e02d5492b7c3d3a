// Keeps the shipped database complete by construction: every message key, named constant, table
// and saved query that the program's code names must exist in the built database. A failure
// lists what is missing and where it is used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/Secrets.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace fs = std::filesystem;

namespace {

// The folders of the program's own code (the layer and the chart viewer name no database content).
const char* const kCodeFolders[] = {"app", "records", "reports", "clients", "staff", "expenses",
                                    "products", "stock", "service", "devices", "scripting",
                                    "maintenance", "messaging", "booking_sync", "assistant"};

// One string of the program's code and the place it stands. The tests match the text against the
// contents of the database and print the place when something is missing.
struct Literal
{
    std::string text;
    std::string where; // file:line
};

// The contents of the ordinary string literals of a C++ source (escapes kept as written, which
// does not matter for the names looked for here). Comments are skipped.
std::vector<Literal> StringLiterals(const fs::path& file, const fs::path& root)
{
    // Binary mode keeps the bytes as they are. Lines are counted by '\n' alone, so files with CRLF
    // endings give the same numbers.
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string source = buffer.str();
    std::vector<Literal> literals;
    int line = 1;
    for (size_t i = 0; i < source.size(); ++i)
    {
        // A line comment moves i to just before its newline, so the next pass counts that line. If
        // the comment ends the file, find gives npos, and i is npos again after the loop's
        // increment, which ends the loop.
        const char c = source[i];
        if (c == '\n')
            ++line;
        else if (c == '/' && i + 1 < source.size() && source[i + 1] == '/')
            i = source.find('\n', i) - 1;
        else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*')
        {
            // The newlines inside a block comment are counted here because i jumps over them. An
            // unclosed comment gives npos; the count then stops at the end of the source and so
            // does the scan.
            const size_t end = source.find("*/", i + 2);
            for (size_t k = i; k < end && k < source.size(); ++k)
                line += source[k] == '\n';
            i = end == std::string::npos ? source.size() : end + 1;
        }
        else if (c == '\'')
        {
            // A character literal: skip it so that '"' does not open a string.
            i += source[i + 1] == '\\' ? 3 : 2;
        }
        else if (c == '"')
        {
            std::string text;
            size_t k = i + 1;
            for (; k < source.size() && source[k] != '"'; ++k)
            {
                // A backslash is copied together with the character after it, so an escaped quote
                // does not end the string: a\"b is kept as those four characters.
                if (source[k] == '\\' && k + 1 < source.size())
                    text += source[k++];
                text += source[k];
            }
            // Adjacent literals, which the compiler would join, remain separate entries, each with
            // its own line.
            literals.push_back({text, fs::relative(file, root).string() + ":" + std::to_string(line)});
            // Leaves i on the closing quote, which the loop's increment then passes; otherwise
            // that quote would open a new string.
            i = k;
        }
    }
    return literals;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of UTF-8 text can have where char is signed.
std::string Lower(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Collects the first field of each row as UTF-8. Being a set, the result drops duplicates and
// loses the order of the rows.
std::set<std::string> Column(db::Database& database, const wxString& sql)
{
    std::set<std::string> values;
    db::Recordset set(database);
    set.Open(db::Recordset::OpenType::Snapshot, sql);
    for (; !set.IsEOF(); set.MoveNext())
        values.insert(set.GetFieldValue(0).GetTextUtf8());
    return values;
}

// What the tests compare is gathered once for the suite and held in static members; the tests just
// read it.
class DatabaseCompleteness : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The database and the source tree are both found through environment variables, which
        // have to be set before the tests start.
        const char* shipped = std::getenv("VELMORA_SHIPPED_DATABASE");
        ASSERT_NE(shipped, nullptr);
        s_database = db::Database::Open(wxString::FromUTF8(shipped), GetDatabasePassword());
        for (const auto& key : Column(*s_database, "SELECT [SysName] FROM [Messages]"))
        {
            s_messages.insert(key);
            // The area is the part before the first slash: "common/enter-number" gives "common". A
            // key without a slash counts whole as its own area.
            s_areas.insert(key.substr(0, key.find('/')));
            // A message under "re/msg/" also serves as a named constant. Dropping those 7
            // characters turns "re/msg/total" into "%total%".
            if (key.rfind("re/msg/", 0) == 0)
                s_constants.insert("%" + key.substr(7) + "%");
        }
        // These names go in unchanged, so they have to carry their percent signs in the table: the
        // tests look up the whole match, signs included.
        for (const auto& name : Column(*s_database, "SELECT [Name] FROM [Constants]"))
            s_constants.insert(name);
        // Table names are stored in lower case because SQL may write them in any case; IsObject
        // lowers its argument to match.
        for (const auto& table : s_database->GetTableNames())
            s_objects.insert(Lower(table.utf8_string()));

        const fs::path root = std::getenv("VELMORA_SOURCE_DIR");
        for (const char* folder : kCodeFolders)
        {
            // The directory iterator would throw on a folder that is not there, so such a folder
            // is passed over.
            if (!fs::exists(root / folder))
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            {
                const auto extension = entry.path().extension();
                if (extension == ".cpp" || extension == ".h")
                    for (auto& literal : StringLiterals(entry.path(), root))
                        s_literals.push_back(std::move(literal));
            }
        }
    }

    static void TearDownTestSuite() { s_database.reset(); }

    // Tables are looked up in the collected set; a name not found there is asked of the database
    // as a saved query, spelled as in the code.
    static bool IsObject(const std::string& name)
    {
        const std::string lower = Lower(name);
        return s_objects.count(lower) || s_database->QueryDefExists(wxString::FromUTF8(name));
    }

    // The callers fill the map with emplace, which keeps the first entry for a name. A name used
    // in many places is therefore reported once, with the first place found.
    static void ExpectNoneMissing(const std::map<std::string, std::string>& missing, const char* what)
    {
        std::string report;
        for (const auto& [name, where] : missing)
            report += "\n  " + name + "  (" + where + ")";
        EXPECT_TRUE(missing.empty()) << what << " missing from the shipped database:" << report;
    }

    static std::unique_ptr<db::Database> s_database;
    static std::set<std::string> s_messages, s_areas, s_constants, s_objects;
    static std::vector<Literal> s_literals;
};

std::unique_ptr<db::Database> DatabaseCompleteness::s_database;
std::set<std::string> DatabaseCompleteness::s_messages, DatabaseCompleteness::s_areas,
    DatabaseCompleteness::s_constants, DatabaseCompleteness::s_objects;
std::vector<Literal> DatabaseCompleteness::s_literals;

} // namespace

// A literal shaped like a message key ("area/some-name") whose area is one the database knows is
// a message key. Keys ending in "/" are prefixes that code completes at run time.
TEST_F(DatabaseCompleteness, EveryMessageKeyHasItsText)
{
    // The whole literal has to match: lower-case words joined by hyphens, with at least one slash.
    // A path such as "app/Name.h" fails on its capital and its dot, and a lower-case one such as
    // "text/html" is dropped unless "text" is an area of the database.
    const std::regex key("[a-z0-9]+(-[a-z0-9]+)*(/[a-z0-9]+(-[a-z0-9]+)*)+");
    std::map<std::string, std::string> missing;
    for (const auto& literal : s_literals)
        if (std::regex_match(literal.text, key) && s_areas.count(literal.text.substr(0, literal.text.find('/'))) &&
            !s_messages.count(literal.text))
            missing.emplace(literal.text, literal.where);
    ExpectNoneMissing(missing, "message keys");
}

TEST_F(DatabaseCompleteness, EveryNamedConstantExists)
{
    // At least three characters are needed between the percent signs, so short runs such as "%d%"
    // in a format text are not taken for constants.
    const std::regex constant("%[a-z][a-z0-9_]{2,}%");
    std::map<std::string, std::string> missing;
    for (const auto& literal : s_literals)
        for (std::sregex_iterator it(literal.text.begin(), literal.text.end(), constant), end; it != end; ++it)
            if (!s_constants.count(it->str()))
                missing.emplace(it->str(), literal.where);
    ExpectNoneMissing(missing, "named constants");
}

// Names after FROM, JOIN, INTO, UPDATE and TABLE in SQL texts of the code.
TEST_F(DatabaseCompleteness, EveryTableAndSavedQueryExists)
{
    // Just literals with one of these verbs are searched, which keeps ordinary prose containing
    // "from" or "into" out of the check.
    const std::regex sql("\\b(SELECT|UPDATE|INSERT|DELETE)\\b", std::regex::icase);
    // Group 2 is the name without its brackets: "FROM [Reports]" gives Reports. An opening
    // parenthesis after FROM does not match, and the FROM inside that subquery is found on its
    // own.
    const std::regex object("\\b(FROM|JOIN|INTO|UPDATE|TABLE)\\s+\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?",
                            std::regex::icase);
    // Words that can follow the pattern's verbs without being a table; they are compared in lower
    // case.
    const std::set<std::string> keywords = {"select", "set", "where", "values", "as"};
    std::map<std::string, std::string> missing;
    for (const auto& literal : s_literals)
    {
        if (!std::regex_search(literal.text, sql))
            continue;
        for (std::sregex_iterator it(literal.text.begin(), literal.text.end(), object), end; it != end; ++it)
        {
            const std::string name = (*it)[2].str();
            if (!keywords.count(Lower(name)) && !IsObject(name))
                missing.emplace(name, literal.where);
        }
    }
    ExpectNoneMissing(missing, "tables and saved queries");
}

namespace {

// The report commands of a text that name a report: "Report(", "ReportNoView(", "rc:Report…(".
std::vector<std::string> ReportNames(const std::string& text)
{
    // The first argument is taken when it starts with a lower-case letter or an underscore:
    // "ReportNoView(sales_day, 1)" gives sales_day, while a number or a format mark such as %s
    // gives nothing.
    static const std::regex command("\\bReport[A-Za-z]*\\(\\s*([a-z_][a-z0-9_]*)");
    std::vector<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), command), end; it != end; ++it)
        names.push_back((*it)[1].str());
    return names;
}

} // namespace

// Every report a command of the code names, and every report the code prepares the parameters of.
TEST_F(DatabaseCompleteness, EveryReportTheCodeNamesExists)
{
    const std::set<std::string> sysNames = Column(*s_database, "SELECT [SysName] FROM [Reports]");
    std::map<std::string, std::string> missing;
    for (const auto& literal : s_literals)
        for (const std::string& name : ReportNames(literal.text))
            if (!sysNames.count(name))
                missing.emplace(name, literal.where);
    ExpectNoneMissing(missing, "reports");

    std::set<std::string> ids;
    // The ids are read as text so that they compare directly with the digits matched in the
    // sources.
    for (const auto& id : Column(*s_database, "SELECT CStr([ID]) FROM [Reports]"))
        ids.insert(id);
    const fs::path root = std::getenv("VELMORA_SOURCE_DIR");
    const std::regex prepare("PrepareParameters\\(\\s*([0-9]+)\\s*\\)");
    std::map<std::string, std::string> missingIds;
    for (const char* folder : kCodeFolders)
    {
        if (!fs::exists(root / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
        {
            // The files are read again because these calls are code, not text inside string
            // literals, so s_literals does not hold them. The place reported is the file without a
            // line.
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream source;
            source << in.rdbuf();
            const std::string text = source.str();
            for (std::sregex_iterator it(text.begin(), text.end(), prepare), end; it != end; ++it)
                if (!ids.count((*it)[1].str()))
                    missingIds.emplace((*it)[1].str(), fs::relative(entry.path(), root).string());
        }
    }
    ExpectNoneMissing(missingIds, "parameter-only reports");
}

// The database's own command texts (report pages, scripts, options, messages) name only reports
// that exist, and the report definitions use only named constants that exist.
TEST_F(DatabaseCompleteness, EveryReportAndConstantOfTheDefinitionsExists)
{
    const std::set<std::string> sysNames = Column(*s_database, "SELECT [SysName] FROM [Reports]");
    std::map<std::string, std::string> missing;
    // Each query is paired with the table name to report. The space between prefix and suffix
    // keeps the end of one from joining the start of the other into a false name, and the &
    // operator treats a Null part as empty.
    const std::pair<const char*, const char*> sources[] = {
        {"SELECT [HTMLPrefix] & ' ' & [HTMLSuffix] FROM [Reports]", "[Reports]"},
        {"SELECT [SQL] FROM [ReportComponents]", "[ReportComponents]"},
        {"SELECT [Value] FROM [Options]", "[Options]"},
        {"SELECT [TextRU] FROM [Messages]", "[Messages]"},
    };
    for (const auto& [sql, where] : sources)
        for (const std::string& text : Column(*s_database, sql))
            for (const std::string& name : ReportNames(text))
                if (!sysNames.count(name))
                    missing.emplace(name, where);
    // The Scripts table may be absent, and a query on a missing table would fail, so its presence
    // is checked first.
    if (s_database->TableExists("Scripts"))
        for (const std::string& text : Column(*s_database, "SELECT [Text] FROM [Scripts]"))
            for (const std::string& name : ReportNames(text))
                if (!sysNames.count(name))
                    missing.emplace(name, "[Scripts]");
    ExpectNoneMissing(missing, "reports named in command texts");

    // Unlike the pattern used for the code, this one also allows hyphens inside a constant's name.
    const std::regex constant("%[a-z][a-z0-9_-]{2,}%");
    std::map<std::string, std::string> missingConstants;
    for (const char* sql : {"SELECT [HTMLPrefix] & ' ' & [HTMLSuffix] FROM [Reports]", "SELECT [SQL] FROM [ReportComponents]"})
        for (const std::string& text : Column(*s_database, sql))
            for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it)
                if (!s_constants.count(it->str()))
                    missingConstants.emplace(it->str(), "report definitions");
    ExpectNoneMissing(missingConstants, "named constants of the report definitions");
}

// A list column whose shipped title is empty shows its field name as the header ("Equals"):
// every column a shipped layout titles has a title.
TEST_F(DatabaseCompleteness, EveryShippedListColumnHasATitle)
{
    db::Recordset options(*s_database);
    // The asterisk is the Access wildcard for any run of characters, so this finds each option
    // whose name ends in ColDisplayNames.
    options.Open(db::Recordset::OpenType::Snapshot,
                 "SELECT [Name], [Value] FROM [Options] WHERE [Name] LIKE '*ColDisplayNames'");
    std::map<std::string, std::string> untitled;
    for (; !options.IsEOF(); options.MoveNext())
    {
        const std::string name = options.GetFieldValue(0).GetTextUtf8();
        // The added comma closes the last title too, so the loop needs no special case for it. An
        // empty value becomes a single comma and is reported as column 0.
        const std::string titles = options.GetFieldValue(1).GetTextUtf8() + ",";
        size_t column = 0;
        // A title is empty when its comma stands right at its start. For "Name,,Sum," the commas
        // are at 4, 5 and 9 and the starts at 0, 5 and 6, so column 1, counted from zero, is
        // reported.
        for (size_t start = 0, comma; (comma = titles.find(',', start)) != std::string::npos; start = comma + 1, ++column)
            if (comma == start)
                untitled.emplace(name + " column " + std::to_string(column), "[Options]");
    }
    ExpectNoneMissing(untitled, "list column titles");
}
