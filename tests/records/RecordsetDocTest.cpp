#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "RecordsDatabase.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "records/RecordsetDoc.h"
#include "records/UpdateHints.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// A journal of the fixture table, whose dependent-row check refuses the codes it is told to.
class PetsDoc : public CRecordsetDoc
{
public:
    explicit PetsDoc(const wxString& name = "Pets") { SetTemplateNames(name, U("Журнал питомцев")); }

    wxString GetRecordName() override
    {
        db::Recordset* recordset = GetRecordset();
        if (recordset->IsBOF() || recordset->IsEOF() ||
            recordset->GetEditMode() == db::Recordset::EditMode::Add)
            return wxString();
        return GetFieldString(*recordset, "Name");
    }

    bool OnDeleteRecord(db::Recordset& recordset) override
    {
        const wxString code = GetFieldString(recordset, "Code");
        checked.push_back(code);
        return refused.count(code) == 0;
    }

    std::vector<wxString> checked;
    std::set<wxString> refused;
};

// A view: records the hints, and on a save request writes the name field like a record page
// (or fails like a page whose input was refused).
class TestView : public CRecordsetDocListener
{
public:
    explicit TestView(CRecordsetDoc& doc) : m_doc(doc) { doc.AddListener(this); }
    ~TestView() override { m_doc.RemoveListener(this); }

    void OnUpdate(long hintValue, void*) override
    {
        hints.push_back(hintValue);
        if ((hintValue & hint::kBitSave) == 0 || (hintValue & hint::kBitMaster) != 0 ||
            (hintValue & hint::kBitDetailFamily) == 0)
            return;
        if (refuseInput)
        {
            m_doc.SetSaveFailed(true);
            return;
        }
        if (!nameToWrite.empty())
        {
            db::Recordset* recordset = m_doc.GetRecordset();
            recordset->Edit();
            recordset->SetFieldValue("Name", ole::Variant(nameToWrite));
            recordset->Update();
        }
    }

    std::vector<long> hints;
    wxString nameToWrite;
    bool refuseInput = false;

private:
    CRecordsetDoc& m_doc;
};

// The new-record sheet: each run fills the record with the next name, or is cancelled; while it
// is open something else may reach the journal (meanwhile).
class ScriptedSheet : public CNewRecordSheetBase
{
public:
    ScriptedSheet(CRecordsetDoc& doc, std::vector<wxString> codes, int& runs, std::function<void()> meanwhile = {})
        : m_doc(doc), m_codes(std::move(codes)), m_runs(runs), m_meanwhile(std::move(meanwhile))
    {
    }
    wxBookCtrlBase* GetPageBook() override { return nullptr; }
    bool RunModal() override
    {
        if (static_cast<size_t>(m_runs) >= m_codes.size() || m_codes[m_runs].empty())
        {
            ++m_runs;
            return false;
        }
        db::Recordset* recordset = m_doc.GetRecordset();
        EXPECT_EQ(recordset->GetEditMode(), db::Recordset::EditMode::Add);
        recordset->SetFieldValue("Code", ole::Variant(m_codes[m_runs]));
        recordset->SetFieldValue("Name", ole::Variant(wxString("New ") + m_codes[m_runs]));
        ++m_runs;
        if (m_meanwhile)
            m_meanwhile();
        return true;
    }

private:
    CRecordsetDoc& m_doc;
    std::vector<wxString> m_codes;
    int& m_runs;
    std::function<void()> m_meanwhile;
};

class RecordsetDocTest : public testing::Test
{
protected:
    void SetUp() override
    {
        base.Execute("CREATE TABLE [Pets] ([ID] COUNTER PRIMARY KEY, [Code] TEXT(20), [Name] TEXT(50))");
        base.Execute("CREATE UNIQUE INDEX [PetsCode] ON [Pets] ([Code])");
        base.Execute("INSERT INTO [Pets] ([Code], [Name]) VALUES ('a1', 'Rex')");
        base.Execute("INSERT INTO [Pets] ([Code], [Name]) VALUES ('b2', 'Tom')");
        base.Execute("INSERT INTO [Pets] ([Code], [Name]) VALUES ('c3', 'Kit')");
        // The read-only journal has options of its own name.
        for (const char* name : {"Pets", "Pets_ro"})
            base.Execute(wxString::Format("INSERT INTO [Options] ([Name], [Value]) VALUES "
                                          "('%sQuery', 'SELECT * FROM [Pets] ORDER BY [Code]')", name));
        base.LogInAs("boss");
        SetRecordDocHooks({});
    }
    void TearDown() override { SetRecordDocHooks({}); }

    static wxString CurrentCode(CRecordsetDoc& doc)
    {
        db::Recordset* recordset = doc.GetRecordset();
        if (recordset->IsBOF() || recordset->IsEOF())
            return "<none>";
        return GetFieldString(*recordset, "Code");
    }

    void InstallSheet(std::vector<wxString> codes, std::function<void()> meanwhile = {})
    {
        RecordDocHooks hooks;
        hooks.makeNewRecordSheet = [this, codes, meanwhile](CRecordsetDoc& doc, const wxString& caption) {
            sheetCaption = caption;
            return std::unique_ptr<CNewRecordSheetBase>(new ScriptedSheet(doc, codes, sheetRuns, meanwhile));
        };
        SetRecordDocHooks(hooks);
    }

    RecordsDatabase base;
    int sheetRuns = 0;
    wxString sheetCaption;
};

TEST_F(RecordsetDocTest, CreationNeedsTheRightWithoutTheReadOnlySuffix)
{
    struct Case
    {
        const char* documentName;
        const char* granted;
        bool created;
    } cases[] = {
        {"Pets", nullptr, false},
        {"Pets", "Pets", true},
        {"Pets_ro", "Pets", true},     // the read-only journal asks for the journal's right
        {"Pets_RO", "Pets", true},
        {"Pets_ro", "Pets_ro", false},
    };
    base.LogInAs("clerk");
    for (const Case& c : cases)
    {
        base.Execute("DELETE FROM [RolesRightsForObjects]");
        if (c.granted)
            base.Grant(c.granted);
        base.Responder().ClearLog();
        PetsDoc doc(c.documentName);
        EXPECT_EQ(doc.OnNewDocument(), c.created) << c.documentName;
        const auto questions = base.Responder().GetQuestions();
        if (c.created)
        {
            EXPECT_TRUE(questions.empty());
            EXPECT_EQ(doc.GetTitle(), U("Rex - Журнал питомцев"));
        }
        else
        {
            ASSERT_EQ(questions.size(), 1u) << c.documentName;
            EXPECT_EQ(questions[0].text, "access/not-enough-priv");
            EXPECT_EQ(questions[0].style & ui::MB_ICONMASK, ui::MB_ICONEXCLAMATION);
        }
    }
}

TEST_F(RecordsetDocTest, ServiceCardObjectNameFollowsTheCertificateSetting)
{
    struct Case
    {
        const char* documentName;
        const char* useCertificates;
        const char* objectName;
    } cases[] = {
        {"Reserv", "true", "ReservCert"}, {"Reserv", "TRUE", "ReservCert"},
        {"Reserv", "", "Reserv"},         {"Reserv", "False", "Reserv"},
        {"reserv", "True", "reserv"},     {"Clients", "True", "Clients"},
    };
    for (const Case& c : cases)
    {
        base.Constants().SetConstant("%use_certificates%", c.useCertificates, false);
        PetsDoc doc(c.documentName);
        EXPECT_EQ(doc.GetObjectName(), c.objectName) << c.documentName << " " << c.useCertificates;
    }
    PetsDoc noTemplate("");
    EXPECT_EQ(noTemplate.GetObjectName(), "");
}

TEST_F(RecordsetDocTest, EachCommandSendsItsHint)
{
    PetsDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    TestView view(doc);
    struct Step
    {
        const char* what;
        std::function<void()> run;
        std::vector<long> hints;
        const char* codeAfter;
    };
    const std::vector<Step> steps = {
        {"first", [&] { doc.OnCommand(ID_RECORD_FIRST); }, {hint::kRecordMoved}, "a1"},
        {"next", [&] { doc.OnCommand(ID_RECORD_NEXT); }, {hint::kRecordMoved}, "b2"},
        {"last", [&] { doc.OnCommand(ID_RECORD_LAST); }, {hint::kRecordMoved}, "c3"},
        {"previous", [&] { doc.OnCommand(ID_RECORD_PREV); }, {hint::kRecordMoved}, "b2"},
        {"find", [&] { EXPECT_TRUE(doc.FindRecord("[Code]='c3'")); }, {hint::kRecordMoved}, "c3"},
        {"find nothing", [&] { EXPECT_FALSE(doc.FindRecord("[Code]='zz'")); }, {}, "c3"},
        // Reading the rows again keeps the current row while it is there.
        {"refresh journal", [&] { doc.OnCommand(ID_JOURNAL_REFRESH); }, {hint::kJournalRequeried}, "c3"},
        {"filter keeping the row", [&] { doc.SetFilter("[Code]<>'a1'"); }, {hint::kRecordsetChanged}, "c3"},
        {"filter without the row", [&] { doc.SetFilter("[Code]<>'c3'"); }, {hint::kRecordsetChanged}, "a1"},
        {"save", [&] { doc.SetModifiedFlag(); doc.OnCommand(ID_RECORD_SAVE); },
         {hint::kSaveRequest, hint::kRecordSaved}, "a1"},
        {"cancel edit", [&] { doc.SetModifiedFlag(); base.Responder().Answer("rec-doc/confirm-cancel-edit", ui::IDYES);
                              doc.OnCommand(ID_RECORD_CANCEL_EDIT); },
         {hint::kEditCancelled}, "a1"},
        // The command reloads the pages after the deletion, as the list's own deletion does.
        {"delete", [&] { base.Responder().Answer("rec-doc/confirm-delete", ui::IDYES); doc.OnCommand(ID_RECORD_DELETE); },
         {hint::kRowsRemoved, hint::kListDeleted}, "b2"},
    };
    for (const Step& step : steps)
    {
        view.hints.clear();
        step.run();
        EXPECT_EQ(view.hints, step.hints) << step.what;
        EXPECT_EQ(CurrentCode(doc), step.codeAfter) << step.what;
        EXPECT_FALSE(doc.IsModified()) << step.what;
    }
    EXPECT_EQ(base.Responder().CountUnusedAnswers(), 0);
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(RecordsetDocTest, TheEndsDisableTheirCommandsUntilAHintWithoutKeepEnds)
{
    PetsDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    bool handled = false;
    doc.OnRecordLast();
    doc.OnRecordNext(); // past the end: back to the last row
    EXPECT_EQ(CurrentCode(doc), "c3");
    EXPECT_FALSE(doc.IsCommandEnabled(ID_RECORD_NEXT, handled));
    EXPECT_FALSE(doc.IsCommandEnabled(ID_RECORD_LAST, handled));
    EXPECT_TRUE(doc.IsCommandEnabled(ID_RECORD_PREV, handled));
    doc.SetModifiedFlag();
    doc.SaveRecord(); // its hints forget the remembered ends
    EXPECT_TRUE(doc.IsCommandEnabled(ID_RECORD_NEXT, handled));
    EXPECT_TRUE(doc.IsCommandEnabled(ID_RECORD_LAST, handled));

    doc.OnRecordFirst();
    EXPECT_FALSE(doc.IsCommandEnabled(ID_RECORD_PREV, handled));
    EXPECT_FALSE(doc.IsCommandEnabled(ID_RECORD_FIRST, handled));
    EXPECT_FALSE(doc.IsCommandEnabled(12345, handled));
    EXPECT_FALSE(handled);
}

TEST_F(RecordsetDocTest, AnEmptyJournalDoesNothing)
{
    base.Execute("DELETE FROM [Pets]");
    PetsDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    TestView view(doc);
    for (int id : {ID_RECORD_FIRST, ID_RECORD_LAST, ID_RECORD_NEXT, ID_RECORD_PREV, ID_RECORD_DELETE})
        doc.OnCommand(id);
    EXPECT_FALSE(doc.FindRecord("[Code]='a1'"));
    EXPECT_TRUE(view.hints.empty());
    EXPECT_FALSE(doc.WasDeleted());
    bool handled = false;
    for (int id : {ID_RECORD_FIRST, ID_RECORD_LAST, ID_RECORD_NEXT, ID_RECORD_PREV})
        EXPECT_FALSE(doc.IsCommandEnabled(id, handled)) << id;
    EXPECT_TRUE(base.Responder().GetQuestions().empty());
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(RecordsetDocTest, LeavingAModifiedRecordAsksFirst)
{
    PetsDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    TestView view(doc);
    doc.OnRecordFirst();

    // Cancel: the move does not happen and nothing is sent.
    doc.SetModifiedFlag();
    view.hints.clear();
    base.Responder().Answer("rec-doc/confirm-end-edit-record", ui::IDCANCEL);
    doc.OnRecordNext();
    EXPECT_EQ(CurrentCode(doc), "a1");
    EXPECT_TRUE(view.hints.empty());
    EXPECT_TRUE(doc.IsModified());

    // Yes with a page refusing its input: the save stops there, so does the move.
    view.refuseInput = true;
    base.Responder().Answer("rec-doc/confirm-end-edit-record", ui::IDYES);
    doc.OnRecordNext();
    EXPECT_EQ(CurrentCode(doc), "a1");
    EXPECT_EQ(view.hints, std::vector<long>{hint::kSaveRequest});
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.IsSaveFailed());

    // Yes with the input accepted: saved, then moved.
    view.refuseInput = false;
    view.nameToWrite = "Rexy";
    view.hints.clear();
    base.Responder().Answer("rec-doc/confirm-end-edit-record", ui::IDYES);
    doc.OnRecordNext();
    EXPECT_EQ(CurrentCode(doc), "b2");
    EXPECT_EQ(view.hints, (std::vector<long>{hint::kSaveRequest, hint::kRecordSaved, hint::kRecordMoved}));
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets] WHERE [Name]='Rexy'"), 1);

    // No: the edits are dropped and the move goes on.
    doc.SetModifiedFlag();
    view.nameToWrite.clear();
    base.Responder().Answer("rec-doc/confirm-end-edit-record", ui::IDNO);
    doc.OnRecordNext();
    EXPECT_EQ(CurrentCode(doc), "c3");
    EXPECT_FALSE(doc.IsModified());

    const auto questions = base.Responder().GetQuestions();
    ASSERT_EQ(questions.size(), 4u);
    EXPECT_EQ(questions[0].style, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
}

TEST_F(RecordsetDocTest, DeletingChoosesTheNeighbourAndAsksWithTheRecordName)
{
    PetsDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.OnRecordFirst();

    base.Responder().Answer("rec-doc/confirm-delete-record-1", ui::IDNO);
    doc.DeleteRecord();
    EXPECT_FALSE(doc.WasDeleted());
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets]"), 3);
    auto questions = base.Responder().GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].style, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);

    base.Responder().AnswerAlways("rec-doc/confirm-delete", ui::IDYES);
    doc.refused = {"a1"}; // dependent rows keep it
    doc.DeleteRecord();
    EXPECT_FALSE(doc.WasDeleted());
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets]"), 3);

    doc.refused.clear();
    doc.DeleteRecord(); // the first: the next one becomes current
    EXPECT_TRUE(doc.WasDeleted());
    EXPECT_EQ(CurrentCode(doc), "b2");
    doc.OnRecordLast();
    doc.DeleteRecord(); // the last: the one before it
    EXPECT_EQ(CurrentCode(doc), "b2");
    doc.DeleteRecord(); // the only one: nothing is left
    EXPECT_TRUE(doc.WasDeleted());
    EXPECT_EQ(CurrentCode(doc), "<none>");
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets]"), 0);
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(RecordsetDocTest, DeletingSelectedRowsChecksEachAndStopsAtARefusal)
{
    PetsDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    TestView list(doc);
    TestView pages(doc);
    doc.refused = {"b2"};
    EXPECT_EQ(doc.DeleteRows({0, 1, 2}, &list), 1);
    EXPECT_EQ(doc.checked, (std::vector<wxString>{"a1", "b2"})); // c3 was never reached
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets]"), 2);
    EXPECT_EQ(CurrentCode(doc), "b2");
    EXPECT_TRUE(list.hints.empty()); // the sender refills itself
    EXPECT_EQ(pages.hints, std::vector<long>{hint::kRowsRemoved});

    doc.refused.clear();
    EXPECT_EQ(doc.DeleteRows({0, 1}), 2);
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets]"), 0);
    EXPECT_TRUE(base.Responder().GetQuestions().empty()); // the list asked its own question
}

TEST_F(RecordsetDocTest, AReadOnlyJournalRefusesChanges)
{
    PetsDoc doc("Pets_ro");
    ASSERT_TRUE(doc.OnNewDocument());
    InstallSheet({"d4"});
    base.Responder().SetDefaultAnswer(ui::IDYES);
    doc.OnRecordFirst();
    doc.DeleteRecord();
    EXPECT_EQ(doc.DeleteRows({0, 1}), 0);
    EXPECT_FALSE(doc.NewRecord());
    EXPECT_EQ(sheetRuns, 0);
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets]"), 3);
    EXPECT_TRUE(doc.checked.empty());
    bool handled = false;
    EXPECT_FALSE(doc.IsCommandEnabled(ID_RECORD_DELETE, handled));
    EXPECT_FALSE(doc.IsCommandEnabled(ID_RECORD_NEW, handled));
    EXPECT_TRUE(doc.IsCommandEnabled(ID_RECORD_NEXT, handled));
}

TEST_F(RecordsetDocTest, NewRecordComesBackAfterARefusedRowAndEndsOnTheNewRow)
{
    PetsDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    TestView view(doc);
    InstallSheet({"a1", "d4"}); // the first code is taken already: the database refuses it
    EXPECT_TRUE(doc.NewRecord());
    EXPECT_EQ(sheetRuns, 2);
    EXPECT_EQ(sheetCaption, "dlg/new-record");
    EXPECT_EQ(CurrentCode(doc), "d4");
    EXPECT_EQ(view.hints, std::vector<long>{hint::kRecordAdded});
    EXPECT_FALSE(doc.IsModified());
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].description, "rec-doc/cannot-save-record");
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets] WHERE [Code]='d4' AND [Name]='New d4'"), 1);

    sheetRuns = 0;
    view.hints.clear();
    InstallSheet({""}); // cancelled
    doc.SetModifiedFlag();
    base.Responder().Answer("rec-doc/confirm-end-edit-record", ui::IDNO);
    EXPECT_FALSE(doc.NewRecord());
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets]"), 4);
    EXPECT_EQ(doc.GetRecordset()->GetEditMode(), db::Recordset::EditMode::None);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(view.hints.empty());
}

// A statement of the journal's own steps that fails inside the add's or the deletion's
// transaction is told once that transaction has ended: no workstation waits on the message.
TEST_F(RecordsetDocTest, AFailureInsideTheAddOrDeletionIsToldAfterItsTransaction)
{
    class FailingStepsDoc : public PetsDoc
    {
    public:
        void OnNewRecordStored() override { ExecSql("INSERT INTO [NoSuchTable] ([A]) VALUES (1)"); }
        bool OnDeleteRecord(db::Recordset&) override { return ExecSql("DELETE FROM [NoSuchTable]"); }
    };
    FailingStepsDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    std::vector<int> depths;
    SetErrorReportSink([&](const ErrorReportInfo&) { depths.push_back(base.Get().GetTransactionDepth()); });
    InstallSheet({"d4"});
    EXPECT_TRUE(doc.NewRecord()); // the row is stored all the same
    base.Responder().AnswerAlways("rec-doc/confirm-delete", ui::IDYES);
    doc.OnRecordFirst();
    doc.DeleteRecord(); // the failed step keeps the row
    EXPECT_EQ(doc.DeleteRows({0}), 0);
    SetErrorReportSink({});
    EXPECT_EQ(depths, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets]"), 4);
}

// While the new-record sheet is open, whatever else moves the journal or reads it again (a
// command, a report link finding a row, a filter, a page reading the rows again) leaves the row
// being entered alone: the sheet's OK stores it once, as typed, and the reading asked for
// meanwhile happens afterwards.
TEST_F(RecordsetDocTest, NothingMovesOrReadsTheJournalAgainWhileANewRowIsBeingEntered)
{
    struct Case
    {
        const char* what;
        std::function<void(PetsDoc&)> meanwhile;
        bool readsAgain; // the rows are read again once the new row is stored
    };
    const Case cases[] = {
        {"refresh journal", [](PetsDoc& doc) { doc.OnCommand(ID_JOURNAL_REFRESH); }, true},
        {"next record", [](PetsDoc& doc) { doc.OnCommand(ID_RECORD_NEXT); }, false},
        {"first record", [](PetsDoc& doc) { doc.OnCommand(ID_RECORD_FIRST); }, false},
        {"a row found", [](PetsDoc& doc) { doc.FindRecord("[Code]='a1'"); }, false},
        {"a filter", [](PetsDoc& doc) { doc.SetFilter(wxString()); }, true},
        {"the rows read again", [](PetsDoc& doc) { doc.RequeryKeepingRow(); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        base.Execute("DELETE FROM [Pets] WHERE [Code] IN ('d4', 'e5')");
        ClearRecentErrorReports();
        PetsDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        TestView view(doc);
        sheetRuns = 0;
        InstallSheet({"d4", ""}, [&] {
            // Another workstation adds a row meanwhile: a reading shows it.
            base.Execute("INSERT INTO [Pets] ([Code], [Name]) VALUES ('e5', 'Other')");
            c.meanwhile(doc);
        });
        EXPECT_TRUE(doc.NewRecord());
        EXPECT_EQ(sheetRuns, 1) << "stored at the first OK";
        EXPECT_TRUE(GetRecentErrorReports().empty());
        EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets] WHERE [Code]='d4' AND [Name]='New d4'"), 1);
        EXPECT_EQ(CurrentCode(doc), "d4");
        EXPECT_EQ(doc.GetRecordset()->GetRecordCount(), c.readsAgain ? 5 : 4);
        if (c.readsAgain)
            EXPECT_EQ(view.hints, (std::vector<long>{hint::kRecordAdded, hint::kJournalRequeried}));
        else
            EXPECT_EQ(view.hints, std::vector<long>{hint::kRecordAdded});
    }
}

// A row found for a report link or another window is a move like any other: unsaved edits are
// asked about first (Cancel stays, No drops them, Yes saves them); finding the row that is
// already current moves nothing and keeps them.
TEST_F(RecordsetDocTest, FindingAnotherRowAsksAboutUnsavedEditsFirst)
{
    PetsDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    TestView view(doc);
    doc.OnRecordFirst();
    view.nameToWrite = "Rexy";
    struct Step
    {
        const char* criteria;
        int answer; // 0: no question expected
        const char* codeAfter;
        bool modifiedAfter;
    };
    const Step steps[] = {
        {"[Code]='a1'", 0, "a1", true},
        {"[Code]='c3'", ui::IDCANCEL, "a1", true},
        {"[Code]='zz'", 0, "a1", true},
        {"[Code]='c3'", ui::IDNO, "c3", false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.criteria);
        doc.SetModifiedFlag();
        base.Responder().ClearLog();
        if (step.answer)
            base.Responder().Answer("rec-doc/confirm-end-edit-record", step.answer);
        doc.FindRecord(step.criteria);
        EXPECT_EQ(base.Responder().GetQuestions().size(), step.answer ? 1u : 0u);
        EXPECT_EQ(CurrentCode(doc), step.codeAfter);
        EXPECT_EQ(doc.IsModified(), step.modifiedAfter);
    }
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets] WHERE [Name]='Rexy'"), 0);
    doc.SetModifiedFlag();
    base.Responder().Answer("rec-doc/confirm-end-edit-record", ui::IDYES);
    EXPECT_TRUE(doc.FindRecord("[Code]='b2'"));
    EXPECT_EQ(CurrentCode(doc), "b2");
    EXPECT_EQ(base.Count("SELECT Count(*) FROM [Pets] WHERE [Code]='c3' AND [Name]='Rexy'"), 1);
}

TEST_F(RecordsetDocTest, TitleShowsRecordNameBaseTitleAndModifiedMark)
{
    PetsDoc doc;
    std::vector<wxString> shown;
    doc.SetTitleHandler([&](const wxString& title) { shown.push_back(title); });
    base.Execute("DELETE FROM [Pets] WHERE [Code]<>'a1'");
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetTitle(), U("Rex - Журнал питомцев"));
    doc.SetModifiedFlag();
    EXPECT_EQ(doc.GetTitle(), U("Rex - Журнал питомцев *"));
    doc.SetModifiedFlag(true); // unchanged: not told again
    base.Responder().Answer("rec-doc/confirm-delete", ui::IDYES);
    doc.SetModifiedFlag(false);
    doc.DeleteRecord();
    EXPECT_EQ(doc.GetTitle(), U("Журнал питомцев"));
    EXPECT_EQ(shown, (std::vector<wxString>{U("Rex - Журнал питомцев"), U("Rex - Журнал питомцев *"),
                                            U("Rex - Журнал питомцев"), U("Журнал питомцев")}));
}

TEST_F(RecordsetDocTest, OpenSqlReportsATextThatDoesNotOpen)
{
    PetsDoc doc;
    EXPECT_TRUE(doc.OpenSql("SELECT * FROM [Pets] WHERE [Code]>'a1' ORDER BY [Code]"));
    EXPECT_EQ(doc.GetSql(), "SELECT * FROM [Pets] WHERE [Code]>'a1' ORDER BY [Code]");
    // The document's recordset is now the text's: Tom and Kit, not all three pets.
    db::Recordset* pets = doc.GetRecordset();
    pets->MoveLast();
    EXPECT_EQ(pets->GetRecordCount(), 2);
    pets->MoveFirst();
    EXPECT_EQ(GetFieldString(*pets, "Name"), "Tom");
    EXPECT_FALSE(doc.OpenSql("SELECT * FROM [NoSuchTable]"));
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].errorCode, "rec-doc/errors/in-open-recordset");
    EXPECT_EQ(reports[0].additional, "SELECT * FROM [NoSuchTable]");
    EXPECT_EQ(doc.GetSql(), "SELECT * FROM [NoSuchTable]");

    // A journal whose query does not open is not created.
    base.Execute("UPDATE [Options] SET [Value]='SELECT * FROM [Gone]' WHERE [Name]='PetsQuery'");
    PetsDoc broken;
    EXPECT_FALSE(broken.OnNewDocument());
    EXPECT_EQ(GetRecentErrorReports().back().errorCode, "rec-doc/errors/in-new-document");
}

TEST_F(RecordsetDocTest, OpeningWithCriteriaFindsTheRow)
{
    PetsDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument("[Code]='b2'"));
    EXPECT_EQ(CurrentCode(doc), "b2");
    PetsDoc other;
    EXPECT_TRUE(other.OnOpenDocument("[Code]='zz'")); // opens whether found or not
    EXPECT_EQ(CurrentCode(other), "a1");
}

} // namespace
