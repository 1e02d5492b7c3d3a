// The text forms of the shipped database: a mistake here silently drops or mangles rows.
#include <gtest/gtest.h>

#include <tuple>

#include "database/tools/DatabaseText.h"

using dbtext::Rows;

// A semicolon closes a statement only where the line ends with it. The one in 'x;y' has more text
// after it and stays inside its statement.
TEST(DatabaseText, StatementsEndAtASemicolonThatEndsALine)
{
    const auto statements = dbtext::SplitStatements(
        "-- a comment; with a semicolon\n"
        "CREATE TABLE [A] ([ID] COUNTER PRIMARY KEY,\n  [Note] TEXT(10));\n"
        "INSERT INTO [A] ([Note]) VALUES ('x;y');\n"
        "\n"
        "INSERT INTO [A] ([Note]) VALUES ('last')\n");
    // Neither the comment's semicolon nor the blank line makes a statement, and the last INSERT
    // counts although the text ends without a semicolon.
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_NE(statements[0].find("[Note] TEXT(10))"), std::string::npos);
    // The closing semicolon is taken off, and the comment line, which holds one too, does not end
    // up in the statement after it.
    EXPECT_EQ(statements[0].find(';'), std::string::npos);
    EXPECT_NE(statements[1].find("'x;y'"), std::string::npos);
    EXPECT_NE(statements[2].find("'last'"), std::string::npos);
}

// Cells are optional values, so a null and a text stay apart; the tests dereference only those
// that must have a value.
TEST(DatabaseText, TableRowsKeepNullsEscapesAndShortLines)
{
    // In these literals \t is a real tab, while \\n puts a backslash and the letter n into the
    // table text, which is the escape under test.
    const Rows rows = dbtext::ReadTable(
        "# comment\n"
        "ID\tName\tNote\n"
        "1\tПонедельник\tline\\nnext\\\\end\n"
        "2\t\t\n"
        "3\tВт\n");
    ASSERT_EQ(rows.columns, (std::vector<std::string>{"ID", "Name", "Note"}));
    ASSERT_EQ(rows.values.size(), 3u);
    EXPECT_EQ(*rows.values[0][1], "Понедельник");
    // The two-character escapes are decoded: backslash and n become a line break, a doubled
    // backslash becomes one.
    EXPECT_EQ(*rows.values[0][2], "line\nnext\\end");
    EXPECT_FALSE(rows.values[1][1].has_value());
    EXPECT_FALSE(rows.values[1][2].has_value());
    // The line of 3 has two cells for three columns. The third is filled in as a null, so every
    // row can be indexed by column.
    EXPECT_FALSE(rows.values[2][2].has_value());
    // Too few cells are allowed but too many are not: three values under two columns throw, as no
    // column could take the third.
    EXPECT_THROW(dbtext::ReadTable("A\tB\n1\t2\t3\n"), std::runtime_error);
}

TEST(DatabaseText, MessagesKeepTheirEscapesForTheStore)
{
    // Unlike ReadTable, ReadMessages leaves backslash and n as two characters. Decoding them here
    // would change the text that the store is given.
    const Rows rows = dbtext::ReadMessages("app/a\tПервая строка\\nвторая %s\n", "m.tsv");
    ASSERT_EQ(rows.values.size(), 1u);
    EXPECT_EQ(*rows.values[0][1], "Первая строка\\nвторая %s");
    EXPECT_THROW(dbtext::ReadMessages("no tab here\n", "m.tsv"), std::runtime_error);
}

TEST(DatabaseText, KeysGivenTwiceMustAgree)
{
    Rows all;
    dbtext::MergeKeyed(all, dbtext::ReadConstants("%a%\t1\tgiven\n%b%\tTrue\tchosen\n"), "one");
    dbtext::MergeKeyed(all, dbtext::ReadConstants("%a%\t1\tgiven again\n%c%\t\n"), "two");
    // Two rows come from the first text and one from the second: the repeated %a% has the same
    // value and adds no row. The third column differs between the two and is not a conflict.
    ASSERT_EQ(all.values.size(), 3u);
    // An empty constant is an empty text, not a null as in a table, so the cell can be
    // dereferenced.
    EXPECT_EQ(*all.values[2][1], "");
    // The same key with 2 instead of 1 is an error; neither value silently wins.
    EXPECT_THROW(dbtext::MergeKeyed(all, dbtext::ReadConstants("%a%\t2\n"), "three"), std::runtime_error);
    // A name without its percent signs is refused already when read, before any merge.
    EXPECT_THROW(dbtext::ReadConstants("a\t1\n"), std::runtime_error);
}

TEST(DatabaseText, FieldTextsBecomeLiteralsOfTheColumnType)
{
    // Each text is turned into SQL by the type of its column. Dates become month/day/year without
    // leading zeros, with midnight where no time is given; a quote inside a text is doubled, so
    // O'Brien does not end its literal early.
    const std::vector<std::tuple<std::string, db::FieldType, std::string>> cases = {
        {"True", db::FieldType::Boolean, "True"},
        {"0", db::FieldType::Boolean, "False"},
        {"-12", db::FieldType::Long, "-12"},
        {"0.5", db::FieldType::Double, "0.5"},
        {"1e3", db::FieldType::Currency, "1e3"},
        {"2011-03-05 14:30", db::FieldType::Date, "#3/5/2011 14:30:0#"},
        {"2011-03-05", db::FieldType::Date, "#3/5/2011 0:0:0#"},
        {"O'Brien", db::FieldType::Text, "'O''Brien'"},
        {"Анна", db::FieldType::Memo, "'Анна'"},
    };
    for (const auto& [text, type, literal] : cases)
        EXPECT_EQ(dbtext::ToJetLiteral(text, type), literal) << text;

    // A number must be used up to its last character and fit its type: 12abc fails for Long and
    // 1.5 for Integer. The decimal sign is a point, and a date must exist in the calendar, which
    // 30 February does not.
    const std::vector<std::pair<std::string, db::FieldType>> refused = {
        {"0,5", db::FieldType::Double}, {"yes", db::FieldType::Boolean}, {"2011-02-30", db::FieldType::Date},
        {"12abc", db::FieldType::Long}, {"1.5", db::FieldType::Integer}, {"1; DROP", db::FieldType::Long}};
    for (const auto& [text, type] : refused)
        EXPECT_THROW(dbtext::ToJetLiteral(text, type), std::runtime_error) << text;
}

TEST(DatabaseText, RecordsKeepTheirTablesNullsAndFieldsOfSeveralLines)
{
    const auto records = dbtext::ReadRecords(
        "# a report\n"
        "[Reports]\n"
        "ID: 7\n"
        "Name: Выручка: по дням\n"
        "Comments:\n"
        "HTMLPrefix: <<<\n"
        "<p>first</p>\n"
        "# not a comment here\n"
        "\n"
        ">>>\n"
        "\n"
        "[ReportComponents]\n"
        "SQL: SELECT 1\n",
        "test.rec");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].table, "Reports");
    ASSERT_EQ(records[0].fields.size(), 4u);
    // The field is split at its first colon, so later ones belong to the value.
    EXPECT_EQ(*records[0].fields[1].second, "Выручка: по дням");
    // A name with nothing after its colon is a null.
    EXPECT_FALSE(records[0].fields[2].second.has_value());
    // Between the marks the lines are taken as they stand, the # line and the blank one included.
    // They are joined by line breaks with none after the last, so the break at the end here comes
    // from the blank line.
    EXPECT_EQ(*records[0].fields[3].second, "<p>first</p>\n# not a comment here\n");
    EXPECT_EQ(records[1].table, "ReportComponents");
    // The line number is that of the table's header, counted from 1 over the whole text, comments
    // and blank lines included.
    EXPECT_EQ(records[1].line, 12);

    // A field of several lines under a name, repeated by a later row of the file.
    const auto repeated = dbtext::ReadRecords("[ReportComponents]\nSQL: <<< note\nSELECT 1\nFROM x\n>>>\n"
                                              "[ReportComponents]\nLocalID: 3\nSQL: <<< note >>>\n",
                                              "test.rec");
    ASSERT_EQ(repeated.size(), 2u);
    EXPECT_EQ(*repeated[0].fields[0].second, "SELECT 1\nFROM x");
    ASSERT_EQ(repeated[1].fields.size(), 2u);
    // The second SQL has no body of its own: the closing mark on the same line makes it a
    // reference to the text given earlier under that name.
    EXPECT_EQ(*repeated[1].fields[1].second, "SELECT 1\nFROM x");

    // Names of repeated fields hold for the whole file, not for one record, so giving "note" again
    // under a second [Reports] is an error, as is using it before it is given.
    for (const char* broken : {"ID: 1\n", "[Reports]\nno colon\n", "[Reports]\nA: <<<\nnever closed\n",
                               "[Reports]\nA: 1\nA: 2\n", "[Reports\n",
                               // a name repeated before it is given, or given twice
                               "[Reports]\nA: <<< note >>>\n[Reports]\nA: <<< note\n1\n>>>\n",
                               "[Reports]\nA: <<< note\n1\n>>>\n[Reports]\nA: <<< note\n2\n>>>\n"})
        EXPECT_THROW(dbtext::ReadRecords(broken, "broken.rec"), std::runtime_error) << broken;
}
