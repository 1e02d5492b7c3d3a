#include <gtest/gtest.h>

#include "CoreDatabase.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/Options.h"

namespace {

class OptionsTest : public testing::Test
{
protected:
    void SetUp() override { ClearRecentErrorReports(); }
    CoreDatabase database;
};

TEST_F(OptionsTest, MissingOptionReadsEmptyWithoutReport)
{
    EXPECT_EQ(ReadOption("NoSuchWindowWindowPlacement"), "");
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(OptionsTest, WritingCreatesAMissingRowOnceAndThenUpdatesIt)
{
    const wxString name = "TestFrameWindowPlacement";
    ASSERT_TRUE(WriteOption(name, "0 1 1 -1 -1 -1 -1 10 20 410 320"));
    EXPECT_EQ(ReadOption(name), "0 1 1 -1 -1 -1 -1 10 20 410 320");
    ASSERT_TRUE(WriteOption(name, "0 3 1 -1 -1 -1 -1 0 0 100 100"));
    EXPECT_EQ(ReadOption(name), "0 3 1 -1 -1 -1 -1 0 0 100 100");
    EXPECT_EQ(QueryInt("SELECT Count(*) FROM [Options] WHERE [Name]='TestFrameWindowPlacement'"),
              1);
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(OptionsTest, ValuesRoundTripUnchanged)
{
    const wxString values[] = {
        "SELECT * FROM Clients WHERE Name='O''Brien' OR Code = 'a|b'",
        "it's",
        wxString::FromUTF8("Клиенты «постоянные»"),
        "a;DROP TABLE [Options];--",
        "",
    };
    for (const wxString& value : values)
    {
        ASSERT_TRUE(WriteOption("O'Brien|Query", value)) << value;
        EXPECT_EQ(ReadOption("O'Brien|Query"), value);
    }
    EXPECT_TRUE(database.Get().TableExists("Options"));
}

TEST_F(OptionsTest, OptionsSetFindsByNameAndGivesNullAsEmpty)
{
    database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('ClientsQuery', 'SELECT 1')");
    database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('EmptyOne', Null)");
    COptionsSet options(database.Get());
    options.Open();
    EXPECT_EQ(options.GetValue("ClientsQuery"), "SELECT 1");
    EXPECT_EQ(options.GetValue("EmptyOne"), "");
    EXPECT_EQ(options.GetValue("Clients"), "");
    EXPECT_EQ(options.GetValue(""), "");
    options.Close();
}

TEST_F(OptionsTest, ReadFailureIsReportedAndGivesEmpty)
{
    database.Execute("INSERT INTO [Messages] ([SysName], [TextRU]) VALUES "
                     "('app/errors/cannot-read-option', 'Cannot read option «%s».')");
    ASSERT_TRUE(GetLocalizer().Open());
    database.Execute("DROP TABLE [Options]");
    EXPECT_EQ(ReadOption("ClientsQuery"), "");
    GetLocalizer().Close();
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].description, wxString::FromUTF8("Cannot read option «ClientsQuery»."));
}

TEST(SplitterPosText, OnlyALeadingNumberIsASize)
{
    struct Case
    {
        const char* text;
        bool read;
        int size;
    } cases[] = {
        {"abc", false, 7}, {"", false, 7},   {"0", true, 0},      {"120", true, 120},
        {" 85px", true, 85}, {"-40", true, 0}, {"x12", false, 7}, {"99999999999", true, 2147483647},
    };
    for (const Case& c : cases)
    {
        int size = 7;
        EXPECT_EQ(ParseSplitterPos(c.text, size), c.read) << c.text;
        EXPECT_EQ(size, c.size) << c.text;
    }
}

} // namespace
