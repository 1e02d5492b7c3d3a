// The import of another database into a copy of the demonstration database: an older-model
// source (no "BaseVersion", casual clients, advances, salary categories with algorithms, cards
// and invoices without a type) and a current one, in the start-up and the interactive forms.
#include "ScriptingDatabase.h"

#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Secrets.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Import.h"
#include "scripting/Scripter.h"
#include "scripting/Transport.h"

#include <gtest/gtest.h>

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

    ScriptingDatabase database;
    wxString source;
};

TEST_F(ImportTest, TheStartupFormBringsAnOlderModelUpToDate)
{
    MakeOlderModel();
    ASSERT_TRUE(database.Get().TableExists("SalesMaster"));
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
    // Its links are gone, the safety copy was made.
    EXPECT_FALSE(database.Get().TableExists(import::kOptionsLink));
    EXPECT_FALSE(database.Get().TableExists(import::kCasualClientsLink));

    // A second run of the fix-ups changes nothing.
    const int rules = Int("SELECT Count(*) FROM SalaryRules");
    const int products = Int("SELECT Count(*) FROM Products");
    import::RunFixUps(false, false);
    EXPECT_EQ(Int("SELECT Count(*) FROM SalaryRules"), rules);
    EXPECT_EQ(Int("SELECT Count(*) FROM Products"), products);
    EXPECT_TRUE(GetRecentErrorReports().empty());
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
    const int cards = Int("SELECT Count(*) FROM SalesMaster");
    ASSERT_GT(cards, 0);
    // The documents missing by ID, the reference tables, the catalogue of services.
    for (const int scenario : {transport::kAppendDocumentsScenario, 2, transport::kServiceCatalogScenario})
    {
        database.Responder().Answer(GetMessageText("scripter/transport/incoming").BeforeFirst('\n'), ui::IDYES);
        database.Responder().AnswerFile(U("Базы данных"), source);
        database.Responder().Answer(U("будут заменены"), ui::IDYES);
        transport::SetScenarioChooser([scenario] { return std::optional<int>(scenario); });
        const bool done = CScripter().ImportDatabase(wxString(), false);
        transport::SetScenarioChooser(nullptr);
        ASSERT_TRUE(done) << scenario;
        EXPECT_EQ(Int("SELECT Count(*) FROM SalesMaster"), cards) << scenario;
    }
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
