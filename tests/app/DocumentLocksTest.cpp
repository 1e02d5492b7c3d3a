// Document-type locks between two workstations (two connections to one database file, each with
// its own process identifier), and the form opener that takes and gives back those locks.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "CoreDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/DocumentLocks.h"
#include "app/ErrorReport.h"
#include "app/FormOpener.h"
#include "app/Localizer.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"

namespace {

wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

class DocumentLocksTest : public testing::Test
{
protected:
    void SetUp() override { ClearRecentErrorReports(); }

    int CountLocks() { return SelectInt(database.Get(), "SELECT Count(*) FROM [Locks]"); }

    CoreDatabase database;
    std::unique_ptr<db::Database> secondConnection = database.Get().OpenSecondConnection();
    CDocumentLocks first{database.Get(), "RECEPTION_2011_03_05_14_07_09_17"};
    CDocumentLocks second{*secondConnection, "RECEPTION_2011_03_05_14_07_09_503"};
    ui::TestResponder responder;
    ui::ScopedHost host{responder};
};

TEST_F(DocumentLocksTest, TwoWorkstationsContendForOneTypeAndTheHolderReleasesIt)
{
    EXPECT_EQ(first.Lock("reserv"), CDocumentLocks::LockResult::Taken);
    EXPECT_EQ(second.Lock("reserv"), CDocumentLocks::LockResult::Refused);
    // Holding it again is no new lock, and the other type is free for the other workstation.
    EXPECT_EQ(first.Lock("reserv"), CDocumentLocks::LockResult::AlreadyHeld);
    EXPECT_EQ(second.Lock("transfer"), CDocumentLocks::LockResult::Taken);
    EXPECT_EQ(CountLocks(), 2);

    // Only the holder's release frees the type.
    second.UnlockDocumentType("reserv");
    EXPECT_EQ(second.GetHolder("reserv"), first.GetProcessId());
    first.UnlockDocumentType("reserv");
    EXPECT_EQ(second.Lock("reserv"), CDocumentLocks::LockResult::Taken);
    EXPECT_EQ(first.GetHolder("reserv"), second.GetProcessId());
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(DocumentLocksTest, TheSecondOfTwoSimultaneousInsertsIsRefused)
{
    // Both workstations looked and saw no row; the second one inserts first.
    ASSERT_EQ(first.GetHolder("transfer"), "");
    ASSERT_EQ(second.GetHolder("transfer"), "");
    EXPECT_EQ(second.InsertLock("transfer"), CDocumentLocks::LockResult::Taken);
    // The unique index refuses the first one's insert: it lost the race, which is the refusal
    // alone and no error of the database; the lock stays the other's.
    EXPECT_EQ(first.InsertLock("transfer"), CDocumentLocks::LockResult::Refused);
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_TRUE(responder.GetQuestions().empty());
    EXPECT_EQ(first.GetHolder("transfer"), second.GetProcessId());
    EXPECT_EQ(CountLocks(), 1);

    // What the loser reads after its refused insert may no longer name the winner (it saved and
    // released the lock in between): still the refusal alone. Here the row that refuses the
    // insert names nobody.
    database.Get().Execute("INSERT INTO [Locks] ([LockObject], [ProcessID]) VALUES ('released', Null)");
    EXPECT_EQ(first.InsertLock("released"), CDocumentLocks::LockResult::Refused);
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_TRUE(responder.GetQuestions().empty());

    // An insert that fails for another reason (the other workstation holds the file past the
    // busy wait) is still reported.
    database.Get().SetBusyTimeout(50);
    secondConnection->BeginTrans();
    EXPECT_EQ(first.InsertLock("reserv"), CDocumentLocks::LockResult::Refused);
    secondConnection->Rollback();
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].description, GetMessageText("app/errors/cannot-execute-query"));
    EXPECT_TRUE(reports[0].additional.StartsWith("INSERT INTO [Locks]")) << reports[0].additional;
}

TEST_F(DocumentLocksTest, ClearingAllLocksNeedsAnAdministrator)
{
    first.Lock("reserv");
    second.Lock("transfer");
    EXPECT_FALSE(second.ClearAllLocks(false));
    EXPECT_EQ(CountLocks(), 2);
    ASSERT_EQ(responder.GetQuestions().size(), 1u);
    EXPECT_EQ(responder.GetQuestions()[0].text, GetMessageText("access/not-enough-priv"));

    // The administrator learns what went and who held it: the other workstation by its computer,
    // this one as itself.
    CDocumentLocks::ClearedLocks cleared;
    EXPECT_TRUE(second.ClearAllLocks(true, &cleared));
    EXPECT_EQ(CountLocks(), 0);
    const std::vector<std::pair<wxString, wxString>> released = {{"reserv", first.GetProcessId()},
                                                                 {"transfer", second.GetProcessId()}};
    EXPECT_EQ(cleared.locks, released);
    EXPECT_EQ(second.MakeClearedText(cleared),
              GetMessageText("locks/cleared") + "\n" +
                  FormatMessageText("locks/cleared-lock", CDocumentLocks::GetLockCaption("reserv"), "RECEPTION") +
                  "\n" + FormatMessageText("locks/cleared-own", CDocumentLocks::GetLockCaption("transfer")));
    EXPECT_TRUE(second.ClearAllLocks(true, &cleared));
    EXPECT_TRUE(cleared.locks.empty());
    EXPECT_EQ(second.MakeClearedText(cleared), GetMessageText("locks/cleared-nothing"));
    EXPECT_EQ(second.Lock("reserv"), CDocumentLocks::LockResult::Taken);
}

// The marks of new documents go with their holder's end, which its mark of presence tells; a
// holder that keeps no such mark (a workstation of an earlier release) may run or not, and its marks
// go only when the administrator, asked before anything is written, says so.
TEST_F(DocumentLocksTest, ClearingAllLocksAsksBeforeTheMarksOfHoldersWithoutPresence)
{
    database.Execute("INSERT INTO [Messages] ([SysName], [TextRU]) VALUES ('locks/ask-unknown-marks', '%s?')");
    ASSERT_TRUE(GetLocalizer().Open());
    const wxString path = database.Get().GetPath();
    const wxString running = CDocumentLocks::MakePresentHolder("FRONTDESK_2026_01_02_03_04_05_7");
    const db::PresenceMark presence(path, running);
    const wxString ended = CDocumentLocks::MakePresentHolder("OFFICE_2026_01_02_03_04_05_9");
    const wxString earlier = "OLDPC_2026_01_02_03_04_05_3";
    using State = CDocumentLocks::HolderState;
    EXPECT_EQ(first.GetHolderState(running), State::Running);
    EXPECT_EQ(first.GetHolderState(ended), State::Ended);
    EXPECT_EQ(first.GetHolderState(earlier), State::Unknown);
    EXPECT_EQ(first.GetHolderState(first.GetProcessId()), State::Running) << "this workstation";
    EXPECT_EQ(first.GetHolderState(""), State::Ended) << "a row of nobody";
    CDocumentLocks(*secondConnection, running).MarkNewDocument("reserv", 11, true);
    CDocumentLocks(*secondConnection, ended).MarkNewDocument("reserv", 12, true);
    CDocumentLocks(*secondConnection, earlier).MarkNewDocument("transfer", 13, true);
    CDocumentLocks(*secondConnection, earlier).MarkNewDocument("reserv", 14, true);
    const auto holders = [&] {
        std::set<wxString> found;
        for (const char* mark : {"new reserv 11", "new reserv 12", "new transfer 13", "new reserv 14"})
            found.insert(SelectString(database.Get(), wxString("SELECT [ProcessID] FROM [Locks] WHERE [LockObject]='") +
                                                          mark + "'"));
        found.erase("");
        return found;
    };

    // The start's clean-up takes the ended holder's mark alone.
    first.ClearEndedMarks();
    EXPECT_EQ(holders(), (std::set<wxString>{running, earlier}));
    EXPECT_TRUE(responder.GetQuestions().empty());

    CDocumentLocks(*secondConnection, ended).MarkNewDocument("reserv", 12, true);
    responder.Answer("OLDPC", ui::IDNO);
    CDocumentLocks::ClearedLocks cleared;
    EXPECT_TRUE(first.ClearAllLocks(true, &cleared));
    ASSERT_EQ(responder.GetQuestions().size(), 1u);
    const auto question = responder.GetQuestions()[0];
    EXPECT_EQ(question.text, "OLDPC?") << "the earlier release's computer is named once";
    EXPECT_EQ(question.style & (ui::MB_TYPEMASK | ui::MB_DEFMASK), long(ui::MB_YESNO | ui::MB_DEFBUTTON2));
    EXPECT_EQ(cleared.marks, 1);
    EXPECT_EQ(holders(), (std::set<wxString>{running, earlier}));

    responder.Answer("OLDPC", ui::IDYES);
    EXPECT_TRUE(first.ClearAllLocks(true, &cleared));
    EXPECT_EQ(cleared.marks, 2);
    EXPECT_EQ(holders(), std::set<wxString>{running});
    EXPECT_TRUE(first.ClearAllLocks(true, &cleared));
    EXPECT_EQ(responder.GetQuestions().size(), 2u) << "nothing more to ask";
    EXPECT_TRUE(GetRecentErrorReports().empty());
    GetLocalizer().Close();
}

TEST(DocumentLockNames, TheHolderIsNamedByItsComputer)
{
    const std::pair<const char*, const char*> cases[] = {
        {"RECEPTION_2011_03_05_14_07_09_17", "RECEPTION"},
        {"RECEPTION_2011_03_05_14_07_09_17+presence", "RECEPTION"},
        {"FRONT_DESK_2_2026_01_02_03_04_05_999", "FRONT_DESK_2"},
        {"_2011_12_25_00_00_00_0", "_2011_12_25_00_00_00_0"},  // the computer's name was not read
        {"someone", "someone"},
    };
    for (const auto& [holder, computer] : cases)
        EXPECT_EQ(CDocumentLocks::GetHolderComputer(holder), computer) << holder;
}

TEST(DocumentLockNames, TypesTakeTheirLockByPrefixWithCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"transfer", "transfer"}, {"transfer_ro", "transfer"}, {"reserv", "reserv"},
        {"Transfer", ""},         {"Reserv", ""},              {"clients", ""},
    };
    for (const auto& [type, lock] : cases)
        EXPECT_EQ(CDocumentLocks::GetLockName(type), lock) << type;
    EXPECT_TRUE(CDocumentLocks::MakeRefusalText(CDocumentLocks::GetLockCaption("reserv"))
                    .StartsWith(Text("Документ типа 'Карточка обслживания/предварительной записи' "
                                     "сейчас редактируется")));
}

// Templates as the program registers them, each opening documents that are plain markers.
class FakeTemplates : public CFormTemplates
{
public:
    std::vector<wxString> names{"Clients", "Transfer", "Transfer_ro", "Reserv", "Remind"};
    bool failOpen = false;
    std::map<int, int> openCount;
    std::vector<wxString> filters;
    int activations = 0;

    wxDocument* Marker(int index) { return reinterpret_cast<wxDocument*>(&m_markers[index]); }

    int FindTemplate(const wxString& typeName) override
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].IsSameAs(typeName, false))
                return static_cast<int>(i);
        return -1;
    }
    wxDocument* OpenNew(int index, const wxString& filter) override
    {
        filters.push_back(filter);
        if (failOpen)
            return nullptr;
        ++openCount[index];
        return Marker(index);
    }
    wxDocument* OpenOrActivate(int index) override
    {
        if (openCount[index] > 0)
        {
            ++activations;
            return Marker(index);
        }
        return OpenNew(index, wxString());
    }
    bool FindRecord(wxDocument*, const wxString& criterion) override { return criterion == "ID=7"; }
    wxDocument* OpenServiceCard(int number) override
    {
        serviceCards.push_back(number);
        return nullptr;
    }
    std::vector<int> serviceCards;

private:
    char m_markers[8] = {};
};

class FormOpenerTest : public DocumentLocksTest
{
protected:
    CFormOpener MakeOpener(CDocumentLocks& locks, FakeTemplates& fakes)
    {
        FormOpenerServices services;
        services.hasRight = [this](const wxString& name) { return rights.count(name) > 0; };
        services.assistantEvent = [this](const wxString& kind, const wxString& text) {
            events.push_back(kind + ":" + text);
        };
        return CFormOpener(database.Get(), locks, fakes, services);
    }

    FakeTemplates templatesA;
    FakeTemplates templatesB;
    std::set<wxString> rights;
    std::vector<wxString> events;
};

TEST_F(FormOpenerTest, AnExistingCardLocksItsTypeForOtherWorkstationsOnly)
{
    CFormOpener a = MakeOpener(first, templatesA);
    CFormOpener b = MakeOpener(second, templatesB);

    EXPECT_EQ(a.OpenDocumentByType("reserv", "ID=12", false), templatesA.Marker(3));
    EXPECT_EQ(a.OpenDocumentByType("reserv", "ID=13", false), templatesA.Marker(3));

    EXPECT_EQ(b.OpenDocumentByType("reserv", "ID=14", false), nullptr);
    ASSERT_EQ(responder.GetQuestions().size(), 1u);
    EXPECT_EQ(responder.GetQuestions()[0].text,
              CDocumentLocks::MakeRefusalText(
                  Text("Карточка обслживания/предварительной записи")));
    EXPECT_TRUE(templatesB.filters.empty());
    // A new card takes no lock and is never refused.
    EXPECT_EQ(b.OpenDocumentByType("reserv", "", false), templatesB.Marker(3));
    EXPECT_EQ(b.OpenDocumentByType("Transfer", "", false), templatesB.Marker(1));
    EXPECT_EQ(CountLocks(), 1);

    // The refusal records no assistant event; every other open does.
    EXPECT_EQ(events, (std::vector<wxString>{"open:reserv", "open:reserv", "open:reserv",
                                             "open:Transfer"}));

    first.UnlockDocumentType("reserv");
    EXPECT_EQ(b.OpenDocumentByType("reserv", "ID=14", false), templatesB.Marker(3));
    EXPECT_EQ(second.GetHolder("reserv"), second.GetProcessId());
}

TEST_F(FormOpenerTest, AFailedOpenGivesBackTheLockItTookButNotOneHeldBefore)
{
    CFormOpener a = MakeOpener(first, templatesA);
    templatesA.failOpen = true;
    EXPECT_EQ(a.OpenDocumentByType("transfer_ro", "ID=3", false), nullptr);
    EXPECT_EQ(templatesA.filters, std::vector<wxString>{"ID=3"});
    EXPECT_EQ(first.GetHolder("transfer"), "");

    // With an invoice already open, a second one that fails leaves the first one's lock alone.
    templatesA.failOpen = false;
    ASSERT_NE(a.OpenDocumentByType("transfer", "ID=3", false), nullptr);
    templatesA.failOpen = true;
    EXPECT_EQ(a.OpenDocumentByType("transfer", "ID=4", false), nullptr);
    EXPECT_EQ(first.GetHolder("transfer"), first.GetProcessId());
}

TEST_F(FormOpenerTest, AnUnknownTypeIsToldAndReleasesItsLock)
{
    templatesA.names = {"Clients"};
    CFormOpener a = MakeOpener(first, templatesA);
    EXPECT_EQ(a.OpenDocumentByType("reserv", "ID=1", false), nullptr);
    EXPECT_EQ(first.GetHolder("reserv"), "");
    EXPECT_EQ(a.OpenDocumentByType("Expenses", "", true), nullptr);
    const auto questions = responder.GetQuestions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].text, FormatMessageText("app/unknown-form-name", wxString("Expenses")));
    EXPECT_EQ(questions[1].style & ui::MB_ICONMASK, ui::MB_ICONSTOP);
    EXPECT_EQ(events, (std::vector<wxString>{"open:reserv", "open:Expenses"}));
}

TEST_F(FormOpenerTest, JournalsAreActivatedRatherThanOpenedTwice)
{
    CFormOpener a = MakeOpener(first, templatesA);
    // Type names compare without case; the filter of an activation is ignored.
    EXPECT_EQ(a.OpenDocumentByType("clients", "", true), templatesA.Marker(0));
    EXPECT_EQ(a.OpenDocumentByType("CLIENTS", "ID=5", true), templatesA.Marker(0));
    EXPECT_EQ(templatesA.openCount[0], 1);
    EXPECT_EQ(templatesA.activations, 1);
    EXPECT_EQ(CountLocks(), 0);
}

TEST_F(FormOpenerTest, OpenCommandsChooseTheInvoiceByRightAndSeekTheRecord)
{
    CFormOpener a = MakeOpener(first, templatesA);
    // Without "TransferEditAuto" the invoice opens read-only, under the same lock.
    EXPECT_TRUE(a.OpenFormByCommand(false, {"Transfer", "ID=3"}));
    EXPECT_EQ(templatesA.openCount[2], 1);
    EXPECT_EQ(first.GetHolder("transfer"), first.GetProcessId());

    rights.insert("TransferEditAuto");
    EXPECT_TRUE(a.OpenFormByCommand(true, {"transfer", "ID=3", "ID=7"}));
    EXPECT_EQ(templatesA.openCount[1], 1);
    EXPECT_FALSE(a.OpenFormByCommand(true, {"transfer", "ID=3", "ID=8"}));

    // As a form: the journal opens or is activated, and the second argument is sought.
    EXPECT_TRUE(a.OpenFormByCommand(false, {"Remind"}));
    EXPECT_TRUE(a.OpenFormByCommand(false, {"Remind", "ID=7"}));
    EXPECT_FALSE(a.OpenFormByCommand(false, {"Remind", "ID=9"}));
    EXPECT_FALSE(a.OpenFormByCommand(false, {"Nothing"}));
    EXPECT_FALSE(a.OpenFormByCommand(false, {}));
}

TEST_F(FormOpenerTest, ASaleCardOpensAsCardOrAsTheOlderForm)
{
    database.Execute("CREATE TABLE [SalesMaster] ([ID] LONG PRIMARY KEY)");
    database.Execute("INSERT INTO [SalesMaster] ([ID]) VALUES (5)");
    CFormOpener a = MakeOpener(first, templatesA);
    EXPECT_EQ(a.OpenSaleCard(5), templatesA.Marker(3));
    EXPECT_EQ(a.OpenSaleCard(0), templatesA.Marker(3));
    EXPECT_EQ(templatesA.filters, (std::vector<wxString>{"ID=5", ""}));
    EXPECT_EQ(first.GetHolder("reserv"), first.GetProcessId());
    // No such card: an older client-service card of that number.
    EXPECT_EQ(a.OpenSaleCard(9), nullptr);
    EXPECT_EQ(templatesA.serviceCards, std::vector<int>{9});
}

} // namespace
