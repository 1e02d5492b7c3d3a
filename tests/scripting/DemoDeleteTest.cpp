// The removal of demonstration data on a copy of the demonstration database: the chosen
// scenarios' tables, their filters, the refusals, and a failing statement that deletes nothing.
#include "ScriptingDatabase.h"

#include "app/AppConst.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Secrets.h"
#include "platform/ui/MessageBox.h"
#include "scripting/DemoDelete.h"
#include "scripting/Scripter.h"

#include <gtest/gtest.h>

#include <wx/file.h>
#include <wx/filefn.h>

namespace {

// The scenario chooser is set outside the fixture object, so the destructor takes it back and a
// later test does not inherit this one's choice. The login comes first, in the constructor, before
// a test asks for a deletion.
class DemoDeleteTest : public testing::Test
{
protected:
    DemoDeleteTest() { database.LogInAs("admin", GetDemoPassword()); }
    ~DemoDeleteTest() override { demodelete::SetScenarioChooser(nullptr); }

    // No value stands for a cancelled choice and an empty list for one with nothing ticked. The
    // lambda holds its own copy of the keys, so they outlive this call.
    void Choose(std::optional<std::vector<wxString>> keys)
    {
        demodelete::SetScenarioChooser([keys] { return keys; });
    }
    int Int(const char* sql) { return SelectInt(database.Get(), wxString::FromUTF8(sql)); }

    ScriptingDatabase database;
};

TEST_F(DemoDeleteTest, ScenariosOneAndThreeEmptyTheirTablesAndLeaveTheOthers)
{
    ASSERT_GT(Int("SELECT Count(*) FROM SalesMaster"), 0);
    // Rows must be there beforehand, or the zero counts after the run would prove nothing.
    ASSERT_GT(Int("SELECT Count(*) FROM Advances") + Int("SELECT Count(*) FROM EmpPayments"), 0);
    const int clients = Int("SELECT Count(*) FROM Clients");
    // Transfers are summed over the current and the archive table, so the comparison is of the
    // total and not of where a row lies.
    const int transfers = Int("SELECT Count(*) FROM ArcTransfers") + Int("SELECT Count(*) FROM Transfers");
    Choose(std::vector<wxString>{"1", "3"});
    ASSERT_TRUE(CScripter().DeleteDemoData());
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_EQ(Int("SELECT Count(*) FROM SalesMaster"), 0);
    EXPECT_EQ(Int("SELECT Count(*) FROM Sales"), 0);
    EXPECT_EQ(Int("SELECT Count(*) FROM EmpPayments"), 0);
    EXPECT_EQ(Int("SELECT Count(*) FROM Clients"), clients);
    EXPECT_EQ(Int("SELECT Count(*) FROM ArcTransfers") + Int("SELECT Count(*) FROM Transfers"), transfers);
}

TEST_F(DemoDeleteTest, AFilterKeepsTheRowsItDoesNotSelect)
{
    // The system clients are counted before the run, because they are the rows that the filter of
    // scenario 4 has to spare.
    const int system = Int("SELECT Count(*) FROM Clients WHERE IsSystem=True");
    ASSERT_GT(Int("SELECT Count(*) FROM Clients WHERE IsSystem=False"), 0);
    Choose(std::vector<wxString>{"4"});
    ASSERT_TRUE(CScripter().DeleteDemoData());
    EXPECT_EQ(Int("SELECT Count(*) FROM Clients"), system);
}

TEST_F(DemoDeleteTest, RefusalsAndAFailingStatementDeleteNothing)
{
    const int cards = Int("SELECT Count(*) FROM SalesMaster");
    // Cancelled or empty choice.
    Choose(std::nullopt);
    EXPECT_FALSE(CScripter().DeleteDemoData());
    Choose(std::vector<wxString>{});
    EXPECT_FALSE(CScripter().DeleteDemoData());
    // A safety copy that cannot be made is told, and nothing is deleted.
    Choose(std::vector<wxString>{"1"});
    // A plain file takes the name of the backup folder, so the copy has nowhere to go. The
    // temporary wxFile closes at the end of the statement.
    wxFile(database.File("backup"), wxFile::write).Write("not a folder");
    database.Responder().ClearLog();
    EXPECT_FALSE(CScripter().DeleteDemoData());
    ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
    EXPECT_TRUE(database.Responder().GetQuestions()[0].text.StartsWith(
        wxString::FromUTF8("Не удалось сделать страховочную копию")));
    EXPECT_EQ(Int("SELECT Count(*) FROM SalesMaster"), cards);
    // With the blocking file gone, the next attempt gets past the safety copy and reaches the
    // failing filter.
    wxRemoveFile(database.File("backup"));
    // A filter that cannot run, after a table that could be emptied.
    database.Execute("UPDATE TablesTransport SET DelFilter='NoSuchColumn=1' WHERE Name='Sales'");
    Choose(std::vector<wxString>{"1"});
    database.Responder().ClearLog();
    EXPECT_FALSE(CScripter().DeleteDemoData());
    // The unchanged count shows that the deletion holds as a whole: one failing table leaves the
    // others filled too.
    EXPECT_EQ(Int("SELECT Count(*) FROM SalesMaster"), cards);
    // The test does not clear the reports between its steps, so one report in total belongs to the
    // failing filter and none to the refusals before it.
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    // Not demonstration data ("true" in any case counts): refused with its message.
    GetAppConstants()->SetConstant("%is_demo_data%", "False", true);
    EXPECT_FALSE(CScripter().DeleteDemoData());
    ASSERT_FALSE(database.Responder().GetQuestions().empty());
    // The last message is read, since the log still holds whatever the failing run showed.
    EXPECT_EQ(database.Responder().GetQuestions().back().text, GetMessageText("scripter/demo-delete-notallowed"));
    EXPECT_EQ(Int("SELECT Count(*) FROM SalesMaster"), cards);
}

} // namespace
