// The import of another database into a copy of the demonstration database: an older-model
// source (no "BaseVersion", casual clients, advances, salary categories with algorithms, cards
// and invoices without a type) and a current one, in the start-up and the interactive forms.
#include "ScriptingDatabase.h"

#include "app/AppConst.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Secrets.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Import.h"
#include "scripting/ReportTools.h"
#include "scripting/Scripter.h"
#include "scripting/Transport.h"

#include <gtest/gtest.h>

#include <set>

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

class ImportTest : public testing::Test
{
protected:
    ImportTest()
    {
        database.LogInAs("admin", GetDemoPassword());
        source = database.File("old/salon.mdb");
        wxFileName::Mkdir(database.File("old"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxCopyFile(database.Get().GetPath(), source);
        import::SetPhotoFolder(database.File("img"));
        ClearRecentErrorReports();
    }
    ~ImportTest() override { import::SetPhotoFolder(wxString()); }

    // Turns the source into one of the older data model.
    void MakeOlderModel()
    {
        auto old = db::Database::Open(source, GetDatabasePassword());
        const auto run = [&](const char* sql) { old->Execute(U(sql)); };
        run("DELETE * FROM Options WHERE Name='BaseVersion'");
        run("INSERT INTO Options (Name, [Value]) VALUES ('AppTitle', 'Салон на Мойке')");
        run("CREATE TABLE NonPermanentClients (ClientID LONG)");
        run("INSERT INTO NonPermanentClients (ClientID) SELECT TOP 2 ID FROM Clients WHERE IsSystem=False ORDER BY ID");
        run("UPDATE Clients SET IsCasual=False");
        run("DELETE * FROM Advances");
        run("INSERT INTO Advances (EmployeeID, [Day], Advance) SELECT TOP 1 ID, #2008-12-05#, 1500 FROM Employees");
        run("DELETE * FROM SalaryRulesGroups");
        run("DELETE * FROM SalaryRules");
        run("UPDATE Qualifications SET Algorithm=Null, [Percent]=Null");
        run("UPDATE Qualifications SET Algorithm=10, [Percent]=0.3 WHERE ID=(SELECT Min(ID) FROM Qualifications)");
        run("INSERT INTO QualificationsEx (QualificationID, Algorithm, [Percent], ProductGroupID) SELECT Min(ID), 10, 5, 3 FROM Qualifications");
        run("INSERT INTO QualificationsEx (QualificationID, Algorithm, [Percent], ProductGroupID) SELECT Min(ID), 10, 5, 4 FROM Qualifications");
        run("INSERT INTO QualificationsEx (QualificationID, Algorithm, [Percent], ProductGroupID) SELECT Min(ID), 11, 5, 7 FROM Qualifications");
        run("UPDATE ClientCards SET TypeID=Null");
        run("UPDATE Transfers SET TypeID=Null");
        run("UPDATE Products SET TypeID=15 WHERE TypeID=10");
        old->Close();
    }

    int Int(const char* sql) { return SelectInt(database.Get(), U(sql)); }

    // The menu's import of the source with the scenario, its questions answered Yes.
    bool ImportInteractively(int scenario)
    {
        database.Responder().Answer(GetMessageText("scripter/transport/incoming").BeforeFirst('\n'), ui::IDYES);
        database.Responder().AnswerFile(U("Базы данных"), source);
        database.Responder().Answer(U("будут заменены"), ui::IDYES);
        transport::SetScenarioChooser([scenario] { return std::optional<int>(scenario); });
        const bool done = CScripter().ImportDatabase(wxString(), false);
        transport::SetScenarioChooser(nullptr);
        return done;
    }

    ScriptingDatabase database;
    wxString source;
};

TEST_F(ImportTest, TheStartupFormBringsAnOlderModelUpToDate)
{
    MakeOlderModel();
    ASSERT_TRUE(database.Get().TableExists("SalesMaster"));
    // A file of an earlier release, without the table that records an import under way.
    database.Get().DeleteTable("ImportsUnderWay");
    ASSERT_TRUE(CScripter().ImportDatabase(source, true)) << GetRecentErrorReports().size();
    for (const auto& report : GetRecentErrorReports())
        ADD_FAILURE() << report.description.utf8_string() << " " << report.additional.utf8_string();

    // Title, casual clients, advances, cards, invoices, product types.
    EXPECT_EQ(SelectString(database.Get(), "SELECT [Value] FROM Constants WHERE Name='%apptitle%'"),
              U("Салон на Мойке"));
    EXPECT_EQ(Int("SELECT Count(*) FROM Options WHERE Name='AppTitle'"), 0);
    EXPECT_EQ(Int("SELECT Count(*) FROM Clients WHERE IsCasual=True"), 2);
    EXPECT_EQ(Int("SELECT Count(*) FROM Advances"), 0);
    EXPECT_EQ(Int("SELECT Count(*) FROM EmpPayments WHERE TypeID=10 AND [Sum]=1500"), 1);
    EXPECT_EQ(Int("SELECT Count(*) FROM ClientCards WHERE IsNull(TypeID) OR TypeID=0"), 0);
    EXPECT_EQ(Int("SELECT Count(*) FROM Products WHERE TypeID=15"), 0);
    // The oldest model's service cards go.
    EXPECT_EQ(Int("SELECT Count(*) FROM SalesMaster"), 0);
    // The category with special rows (10, 5) for groups 3 and 4 and (11, 5) for group 7.
    EXPECT_EQ(Int("SELECT Count(*) FROM SalaryRules WHERE GroupUse=2"), 1);
    EXPECT_EQ(Int("SELECT Count(*) FROM SalaryRulesGroups g INNER JOIN SalaryRules r ON g.RuleID=r.ID WHERE "
                  "r.GroupUse=2"),
              3);
    EXPECT_EQ(Int("SELECT Count(*) FROM SalaryRules WHERE GroupUse=1 AND Algorithm=10"), 1);
    EXPECT_EQ(Int("SELECT Count(*) FROM SalaryRules WHERE GroupUse=1 AND Algorithm=11"), 1);
    EXPECT_EQ(Int("SELECT Count(*) FROM QualificationsEx"), 0);
    EXPECT_EQ(Int("SELECT Count(*) FROM Qualifications WHERE NOT IsNull(Algorithm)"), 0);
    // Notices of the fix-ups; the start-up form asks nothing and shows no closing message.
    wxString shown;
    for (const auto& question : database.Responder().GetQuestions())
        shown += question.text + "\n";
    EXPECT_NE(shown.Find(GetMessageText("scripter/transport/claff-updated")), wxNOT_FOUND) << shown;
    EXPECT_EQ(shown.Find(GetMessageText("scripter/transport/done")), wxNOT_FOUND) << shown;
    EXPECT_EQ(shown.Find(GetMessageText("scripter/transport/corrections")), wxNOT_FOUND) << shown;
    // Its links are gone, and so is its record, the safety copy was made.
    EXPECT_FALSE(database.Get().TableExists(import::kOptionsLink));
    EXPECT_FALSE(database.Get().TableExists(import::kCasualClientsLink));
    EXPECT_EQ(Int("SELECT Count(*) FROM ImportsUnderWay"), 0);

    // A second run of the fix-ups changes nothing.
    const int rules = Int("SELECT Count(*) FROM SalaryRules");
    const int products = Int("SELECT Count(*) FROM Products");
    import::RunFixUps(false, false);
    EXPECT_EQ(Int("SELECT Count(*) FROM SalaryRules"), rules);
    EXPECT_EQ(Int("SELECT Count(*) FROM Products"), products);
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

// The IDs of a table, in order.
std::vector<int> Ids(db::Database& database, const wxString& table)
{
    std::vector<int> ids;
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot, "SELECT [ID] FROM [" + table + "] ORDER BY [ID]");
    for (; !rows.IsEOF(); rows.MoveNext())
        ids.push_back(GetFieldInt(rows, "ID"));
    return ids;
}

// An older installation imported into the demonstration database: no demonstration row stays,
// neither in the tables the older file lacks (where it would name the imported rows of its ID) nor
// anywhere else, and the file is no longer marked as one of demonstration data.
TEST_F(ImportTest, AnImportIntoTheDemonstrationDatabaseLeavesNoDemonstrationRow)
{
    const std::vector<wxString> lacking = {"SalaryRulesGroups", "EmpPayments", "Certificates", "BonusTransfers",
                                           "Tags", "TagsAssign"};
    {
        auto old = db::Database::Open(source, GetDatabasePassword());
        old->Execute("DELETE * FROM Options WHERE Name='BaseVersion'");
        old->Execute("UPDATE Constants SET [Value]='False' WHERE Name='%is_demo_data%'");
        for (const wxString& table : lacking)
            old->DeleteTable(table);
        // A group rule of the older model: one group per rule.
        old->Execute("UPDATE SalaryRules SET GroupUse=Null, ProductGroupID=2 WHERE ID=3");
        old->Execute("UPDATE Clients SET LastName='old-' & LastName");
        old->Close();
    }
    ASSERT_EQ(Int("SELECT Count(*) FROM SalaryRulesGroups WHERE RuleID=3"), 4);
    ASSERT_GT(Int("SELECT Count(*) FROM EmpPayments"), 0);
    ASSERT_TRUE(CScripter().ImportDatabase(source, true));
    EXPECT_TRUE(GetRecentErrorReports().empty());

    // The rule pays on its own group alone; payments are only the advances that came.
    EXPECT_EQ(Ids(database.Get(), "SalaryRulesGroups").size(), 1u);
    EXPECT_EQ(Int("SELECT GroupID FROM SalaryRulesGroups WHERE RuleID=3"), 2);
    auto old = db::Database::Open(source, GetDatabasePassword());
    EXPECT_EQ(Int("SELECT Count(*) FROM EmpPayments"), SelectInt(*old, "SELECT Count(*) FROM Advances"));
    for (const char* table : {"Certificates", "BonusTransfers", "Tags", "TagsAssign"})
        EXPECT_TRUE(Ids(database.Get(), table).empty()) << table;
    // Every other table the import replaces holds the older file's rows: those it brought, no more.
    // The fix-ups add the nodes of the system groups and, the older file having no version, empty
    // the cards; [WorkDays] has no ID.
    const std::set<wxString> changedByFixUps = {"ProductGroupsTreeInfo", "SalesMaster", "WorkDays"};
    db::Recordset tables(database.Get());
    tables.Open(db::Recordset::OpenType::Snapshot,
                "SELECT [Name] FROM [TablesTransport] WHERE [IsInScenario1]=True AND [TransportType]=1");
    int compared = 0;
    for (; !tables.IsEOF(); tables.MoveNext())
    {
        const wxString table = GetFieldString(tables, "Name");
        if (!old->TableExists(table) || changedByFixUps.count(table))
            continue;
        EXPECT_EQ(Ids(database.Get(), table), Ids(*old, table)) << table.utf8_string();
        ++compared;
    }
    EXPECT_GT(compared, 20);
    EXPECT_EQ(Ids(database.Get(), "Clients").size(), Ids(*old, "Clients").size());
    EXPECT_EQ(Int("SELECT Count(*) FROM Clients WHERE LastName NOT LIKE 'old-*'"), 0);

    // Not demonstration data any more, in the file and in the constants read: a removal of
    // demonstration data would delete the imported rows.
    EXPECT_EQ(SelectString(database.Get(), "SELECT [Value] FROM Constants WHERE Name='%is_demo_data%'"), "False");
    EXPECT_EQ(GetAppConstants()->GetConstant("%is_demo_data%"), "False");
    database.Responder().ClearLog();
    EXPECT_FALSE(CScripter().DeleteDemoData());
    EXPECT_EQ(Ids(database.Get(), "Clients").size(), Ids(*old, "Clients").size());
}

// A deletion row that names no table is told, and left out, once the import's transaction is
// over: no box holds the file meanwhile.
TEST_F(ImportTest, ADeletionRowNamingNoTableIsToldAfterTheTransaction)
{
    database.Execute("INSERT INTO TablesTransport (Name, TransportType, IsInDelScenario1) VALUES ('NoSuchTable', 0, "
                     "True)");
    std::vector<int> depths;
    SetErrorReportSink([&](const ErrorReportInfo&) { depths.push_back(database.Get().GetTransactionDepth()); });
    const bool done = CScripter().ImportDatabase(source, true);
    SetErrorReportSink({});
    EXPECT_TRUE(done);
    EXPECT_EQ(depths, std::vector<int>{0});
    EXPECT_EQ(Int("SELECT Count(*) FROM Sales"), SelectInt(*db::Database::Open(source, GetDatabasePassword()),
                                                              "SELECT Count(*) FROM Sales"));
}

TEST_F(ImportTest, ACurrentModelSourceKeepsItsServiceCardsAndTheInteractiveFormAsksItsQuestions)
{
    const int cards = Int("SELECT Count(*) FROM SalesMaster");
    ASSERT_GT(cards, 0);
    // A client with a photo, and the photos in "img" beside the source.
    {
        auto old = db::Database::Open(source, GetDatabasePassword());
        old->Execute("UPDATE Clients SET Photo='a.jpg' WHERE ID=(SELECT Min(ID) FROM Clients WHERE IsSystem=False)");
        // The version's name in other letters is the same name.
        old->Execute("UPDATE Options SET Name='BASEVERSION' WHERE Name='BaseVersion'");
        old->Close();
    }
    wxFileName::Mkdir(database.File("old/img"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFile(database.File("old/img/a.jpg"), wxFile::write).Write("jpg");
    database.Responder().Answer(GetMessageText("scripter/transport/img-folder-found").BeforeFirst('\n'), ui::IDYES);
    database.Responder().Answer(GetMessageText("scripter/transport/incoming").BeforeFirst('\n'), ui::IDYES);
    database.Responder().AnswerFile(U("Базы данных"), source);
    database.Responder().Answer(U("будут заменены"), ui::IDYES);
    database.Responder().Answer(GetMessageText("scripter/transport/clear-time-statistic-reports"), ui::IDYES);
    transport::SetScenarioChooser([] { return std::optional<int>(1); });
    const bool done = CScripter().ImportDatabase("ignored.mdb", false);
    transport::SetScenarioChooser(nullptr);
    ASSERT_TRUE(done);
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_EQ(Int("SELECT Count(*) FROM SalesMaster"), cards);
    const auto questions = database.Responder().GetQuestions();
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.back().text, GetMessageText("scripter/transport/done"));
    EXPECT_TRUE(wxFileName::FileExists(database.File("img/a.jpg")));
}

TEST_F(ImportTest, TheOpenFileThroughALinkACancelledChoiceAndAFailedTransportStopWithoutDone)
{
    // The open database through a symbolic link is refused before the safety copy.
    const wxString link = database.File("same.mdb");
    ASSERT_EQ(symlink(database.Get().GetPath().utf8_str(), link.utf8_str()), 0);
    EXPECT_FALSE(CScripter().ImportDatabase(link, true));
    ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
    EXPECT_TRUE(database.Responder().GetQuestions()[0].text.StartsWith(U("Исходное и конечное имя")));

    // A cancelled scenario choice stops after the safety copy, and so does a transport that failed:
    // the open database keeps its rows and no "done" is shown.
    database.Responder().Answer(U(""), ui::IDYES);
    database.Responder().Answer(U(""), ui::IDYES);
    database.Responder().AnswerFile(U("Базы данных"), source);
    transport::SetScenarioChooser([] { return std::optional<int>(); });
    EXPECT_FALSE(CScripter().ImportDatabase(wxString(), false));
    transport::SetScenarioChooser(nullptr);

    const int clients = Int("SELECT Count(*) FROM Clients");
    {
        auto old = db::Database::Open(source, GetDatabasePassword());
        old->Execute("UPDATE Clients SET Code='same'");
        old->Close();
    }
    database.Get().Execute("CREATE UNIQUE INDEX ClientsCodeTest ON Clients (Code)");
    EXPECT_FALSE(CScripter().ImportDatabase(source, true));
    EXPECT_EQ(Int("SELECT Count(*) FROM Clients"), clients);
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    for (const auto& question : database.Responder().GetQuestions())
        EXPECT_NE(question.text, GetMessageText("scripter/transport/done"));
    EXPECT_FALSE(database.Get().TableExists(import::kOptionsLink));
    EXPECT_EQ(Int("SELECT Count(*) FROM ImportsUnderWay"), 0);
}

// What a killed run left goes at a start, and the user is told; while an import runs on another
// workstation (its mark beside the file held) its record and the links, which may be its own, stay.
// A link of the salon's own stays always.
TEST_F(ImportTest, AStartLeavesARunningImportAloneAndRemovesWhatAKilledOneLeft)
{
    CScripter host;
    ASSERT_TRUE(host.CreateLinkedTable(source, GetDatabasePassword(), "Clients", transport::LinkName("Clients")));
    ASSERT_TRUE(host.CreateLinkedTable(source, GetDatabasePassword(), "Messages", reporttools::kImportedMessagesLink));
    ASSERT_TRUE(host.CreateLinkedTable(source, GetDatabasePassword(), "Products", "OtherPrices"));
    database.Execute("INSERT INTO ImportsUnderWay (Mark, SourcePath, SourceKeyed, Started) VALUES ('import elsewhere', " +
                     SqlTextLiteral(source) + ", True, #12/18/2026 10:30:00#)");
    database.Responder().ClearLog();
    {
        const db::PresenceMark elsewhere(database.Get().GetPath(), "import elsewhere");
        import::RecoverInterruptedRuns();
        EXPECT_TRUE(database.Messages().empty());
        EXPECT_EQ(Int("SELECT Count(*) FROM ImportsUnderWay"), 1);
        EXPECT_TRUE(database.Get().IsLinkedTable("lnk_Clients"));
    }
    import::RecoverInterruptedRuns();
    EXPECT_EQ(database.Messages(),
              (std::vector<wxString>{FormatMessageText("scripter/transport/leftover-links", "lnk_Clients, MessagesNew"),
                                     FormatMessageText("scripter/transport/interrupted-before", source,
                                                       "18.12.2026 10:30")}));
    EXPECT_FALSE(database.Get().TableExists("lnk_Clients"));
    EXPECT_FALSE(database.Get().TableExists(reporttools::kImportedMessagesLink));
    EXPECT_TRUE(database.Get().IsLinkedTable("OtherPrices"));
    EXPECT_EQ(Int("SELECT Count(*) FROM ImportsUnderWay"), 0);
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

} // namespace

namespace {

TEST_F(ImportTest, AScenarioListingOptionsLeavesTheImportsOwnLinkToIt)
{
    MakeOlderModel();
    database.Execute("INSERT INTO TablesTransport (Name, TransportType, KeyFields, ValueFields, IsInScenario1) VALUES "
                     "('Options', 2, 'Name', 'Value', True)");
    ASSERT_TRUE(CScripter().ImportDatabase(source, true));
    EXPECT_TRUE(GetRecentErrorReports().empty());
    // The title and the missing version were still read from the old Options after the transport.
    EXPECT_EQ(SelectString(database.Get(), "SELECT [Value] FROM Constants WHERE Name='%apptitle%'"),
              U("Салон на Мойке"));
    EXPECT_EQ(Int("SELECT Count(*) FROM SalesMaster"), 0);
    EXPECT_FALSE(database.Get().TableExists("lnk_Options"));
}

TEST_F(ImportTest, AnOlderModelTakenByAScenarioThatLeavesTheCardsKeepsTheOpenDatabasesCards)
{
    MakeOlderModel();
    // The open database's own cards, no demonstration data.
    database.Execute("UPDATE Constants SET [Value]='False' WHERE Name='%is_demo_data%'");
    const int cards = Int("SELECT Count(*) FROM SalesMaster");
    ASSERT_GT(cards, 0);
    // The documents missing by ID, the reference tables, the catalogue of services.
    for (const int scenario : {transport::kAppendDocumentsScenario, 2, transport::kServiceCatalogScenario})
    {
        const bool done = ImportInteractively(scenario);
        ASSERT_TRUE(done) << scenario;
        EXPECT_TRUE(GetRecentErrorReports().empty()) << scenario;
        EXPECT_EQ(Int("SELECT Count(*) FROM SalesMaster"), cards) << scenario;
    }
}

// The invoices' fix-ups (purchases without a payment date counted as paid, the type of the
// invoices sale lines name) are for the invoices an import brings: the open database's own unpaid
// purchases, drafts and automatic invoices stay as they are, whatever the scenario. A purchase
// brought unpaid stays unpaid from a source of this data model; from one of the oldest model,
// which kept no payments, it counts as paid on its day.
class InvoicesFixUpsTest : public ImportTest, public testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Models, InvoicesFixUpsTest, testing::Values(false, true));

TEST_P(InvoicesFixUpsTest, TouchOnlyTheInvoicesTheImportBrought)
{
    const bool oldestModel = GetParam();
    database.Execute("UPDATE Constants SET [Value]='False' WHERE Name='%is_demo_data%'");
    const wxString supplier = wxString::Format("%d", Int("SELECT Min(ID) FROM Places WHERE IsPurchase=True"));
    ASSERT_NE(supplier, "0");
    const auto invoice = [&](db::Database& target, const char* comments, const char* time, bool draft) {
        target.Execute("INSERT INTO Transfers ([Time], FromID, IsPaid, IsDraft, Comments) VALUES (#" + wxString(time) +
                       "#, " + supplier + ", False, " + (draft ? "True" : "False") + ", '" + comments + "')");
    };
    invoice(database.Get(), "own-unpaid", "2026-02-01 10:00:00", false);
    invoice(database.Get(), "own-draft", "2026-02-01 11:00:00", true);
    database.Execute("INSERT INTO Transfers ([Time], TypeID, Comments) VALUES (#2026-02-01 12:00:00#, 7, 'own-auto')");
    database.Execute("UPDATE Sales SET TransferID=(SELECT ID FROM Transfers WHERE Comments='own-auto') WHERE "
                     "ID=(SELECT Min(ID) FROM Sales)");
    {
        auto old = db::Database::Open(source, GetDatabasePassword());
        invoice(*old, "brought", "2026-02-03 09:30:00", false);
        if (oldestModel)
            old->Execute("DELETE * FROM Options WHERE Name='BaseVersion'");
        old->Close();
    }
    const auto state = [&](const char* comments) {
        return SelectString(database.Get(), wxString("SELECT Nz(TypeID, 0) & '|' & IsPaid & '|' & "
                                                     "Format(PayDate, 'yyyy-mm-dd') FROM Transfers WHERE Comments='") +
                                                comments + "'");
    };
    // The documents missing here, then the catalogue of services.
    for (const int scenario : {transport::kAppendDocumentsScenario, transport::kServiceCatalogScenario})
    {
        const bool done = ImportInteractively(scenario);
        ASSERT_TRUE(done) << scenario;
        EXPECT_EQ(state("own-unpaid"), "0|0|") << scenario;
        EXPECT_EQ(state("own-draft"), "0|0|") << scenario;
        EXPECT_EQ(state("own-auto"), "7|0|") << scenario;
        EXPECT_EQ(state("brought"), oldestModel ? "0|-1|2026-02-03" : "0|0|") << scenario;
    }
}

// The safety copy that cannot be made is told, and the import stops before it changes anything:
// the start-up choice keeps its dialog open, with the reason on the screen.
// Esc while the tables are carried over stops the import with nothing of it written, and says so.
TEST_F(ImportTest, EscStopsTheCarryingWithNothingWritten)
{
    {
        auto old = db::Database::Open(source, GetDatabasePassword());
        old->Execute("DELETE * FROM Sales");
    }
    const int lines = Int("SELECT Count(*) FROM Sales");
    ASSERT_GT(lines, 0);
    database.Responder().PressEscape();
    EXPECT_FALSE(CScripter().ImportDatabase(source, true));
    EXPECT_EQ(Int("SELECT Count(*) FROM Sales"), lines);
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(GetRecentErrorReports()[0].description, GetMessageText("db/errors/interrupted"));
}

TEST_F(ImportTest, AFailedSafetyCopyIsToldAndNothingIsImported)
{
    wxFile(database.File("backup"), wxFile::write).Write("not a folder");
    const int clients = Int("SELECT Count(*) FROM Clients");
    {
        auto old = db::Database::Open(source, GetDatabasePassword());
        old->Execute("DELETE * FROM Clients WHERE IsSystem=False");
    }
    EXPECT_FALSE(CScripter().ImportDatabase(source, true));
    const auto questions = database.Responder().GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.StartsWith(U("Не удалось сделать страховочную копию"))) << questions[0].text;
    EXPECT_EQ(Int("SELECT Count(*) FROM Clients"), clients);
}

TEST_F(ImportTest, AFileThatOpensNeitherWithTheKeyNorWithoutOneIsRefusedAfterTheSafetyCopy)
{
    const int clients = Int("SELECT Count(*) FROM Clients");
    EXPECT_FALSE(CScripter().ImportDatabase(database.OtherPath(), true));
    const auto questions = database.Responder().GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, GetMessageText("scripter/transport/big-error"));
    EXPECT_EQ(questions[0].style, ui::MB_OK | ui::MB_ICONQUESTION);
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_EQ(Int("SELECT Count(*) FROM Clients"), clients);
    EXPECT_FALSE(database.Get().TableExists(import::kOptionsLink));
    wxArrayString copies;
    wxDir::GetAllFiles(wxFileName(database.Get().GetPath()).GetPath(), &copies,
                       wxString::FromUTF8("ПередПереносомДанных_*"));
    EXPECT_EQ(copies.size(), 1u);
}

} // namespace
