// The staff and expenses journals on a real display (Xvfb), opened through the templates the
// program registers: an employee edited and saved, refused without a name, added through the
// new-record sheet with its two pages; a payment, a sales plan and a salary rule entered through
// their sheets (the last one from its report command); an expense whose group is not one of the
// list refused, and one saved at midnight of its day.
#include <gtest/gtest.h>

#include <chrono>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "StaffDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MainFrame.h"
#include "database/tools/DatabaseText.h"
#include "expenses/ExpensePage.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/WxDates.h"
#include "records/NewRecordPropSheet.h"
#include "records/RecListView.h"
#include "records/RecPageView.h"
#include "records/RecordDocument.h"
#include "records/SplitFrame.h"
#include "reports/ReportCommandExecuter.h"
#include "staff/EmpFinancePage.h"
#include "staff/EmpPlansPage.h"
#include "staff/StaffProgram.h"
#include "records/UpdateHints.h"
#include "tests/support/EveryOrder.h"
#include "tests/support/SchemaDatabase.h"
#include "tests/support/MainFrameHarness.h"
#include "tests/support/WxTestApp.h"

namespace {

const auto* const g_app = testsupport::AddWxTestApp("staff_gui_test", testsupport::Resources::all);

using testsupport::Control;
using testsupport::Settle;

class StaffGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        m_db = std::make_unique<StaffDatabase>();
        // The journals' queries and list layouts as the shipped database has them, written in one
        // commit: a commit a row cost each test three seconds of waiting for the disk.
        const dbtext::Rows options = dbtext::ReadTable(testsupport::ReadTextFile(
            testsupport::SourceDir() + "/database/data/Options-clients-products-service.tsv"));
        db::Transaction transaction(m_db->Get());
        for (const auto& row : options.values)
            if (row[0] && row[1])
                m_db->SetOption(wxString::FromUTF8(*row[0]), wxString::FromUTF8(*row[1]));
        transaction.Commit();
        m_db->Execute(U("INSERT INTO [Jobs] ([ID], [Name]) VALUES (1, 'Парикмахер')"));
        m_db->Execute(U("INSERT INTO [Jobs] ([ID], [Name]) VALUES (2, 'Косметолог')"));
        m_db->Execute(U("INSERT INTO [Qualifications] ([ID], [Name]) VALUES (4, 'Мастер')"));
        m_db->Execute(U("INSERT INTO [Employees] ([ID], [Code], [LastName], [FirstName], [JobID], [HireDate], [Gender]) "
                        "VALUES (1, '1', 'Смирнова', 'Ольга', 1, #3/1/2010#, 'ж')"));
        m_db->Execute(U("INSERT INTO [EmpPaymentsTypes] VALUES (10, 'Аванс', 1, True)"));
        m_db->Execute(U("INSERT INTO [EmpPaymentsTypes] VALUES (20, 'Зарплата', 1, True)"));
        InstallRecordViewHooks();

        m_windows.Start(wxSize(1100, 800), m_db->Responder());
        RegisterStaffTemplates(m_windows.Manager());
        RegisterExpensesTemplates(m_windows.Manager());
        InstallStaffReportCommands([this]() -> wxWindow* { return m_windows.Frame(); });
    }

    void TearDown() override
    {
        // Nothing the user did went wrong behind a message of its own.
        testsupport::FailOnErrorReports();
        SetReportCommandServices(ReportCommandServices());
        m_windows.Stop();
        m_db.reset();
    }

    // The journal of the document type as the form opener opens it.
    CSplitFrame* OpenJournal(const char* type) { return m_windows.OpenRecordDocument(type); }

    template <typename Page>
    static Page* FindPage(CSplitFrame& frame)
    {
        for (CRecPage* page : frame.GetPageView()->GetPages())
            if (auto* found = dynamic_cast<Page*>(page))
                return found;
        return nullptr;
    }

    std::unique_ptr<StaffDatabase> m_db;
    testsupport::MainFrameHarness m_windows;
};

TEST_F(StaffGuiTest, TheStaffJournalEditsSavesAndAddsEmployees)
{
    CSplitFrame* frame = OpenJournal("employees");
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    EXPECT_EQ(document->GetTitle(), U("Смирнова Ольга - Журнал персонала"));
    wxNotebook* sheet = frame->GetPageView()->GetSheet();
    ASSERT_EQ(sheet->GetPageCount(), 4u);
    EXPECT_EQ(sheet->GetPageText(2), U("Финансы"));

    auto* lastName = Control<wxTextCtrl>(*sheet, "1014");
    ASSERT_NE(lastName, nullptr);
    EXPECT_EQ(lastName->GetValue(), U("Смирнова"));
    EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1015")->GetValue(), "1");
    EXPECT_FALSE(Control<wxCheckBox>(*sheet, "1035_set")->GetValue()) << "no birthday";

    // A phone typed, the birthday ticked, the position changed: saved as typed.
    Control<wxTextCtrl>(*sheet, "1018")->SetValue("555-01-02");
    EXPECT_TRUE(document->IsModified());
    auto* birthdaySet = Control<wxCheckBox>(*sheet, "1035_set");
    birthdaySet->SetValue(true);
    Control<ui::DatePicker>(*sheet, "1035")->SetDate(wxDateTime(17, wxDateTime::Apr, 1993));
    // The position chosen as the user chooses it: the work page says it changed.
    auto* jobs = Control<CDaoComboBox>(*sheet, "1109");
    jobs->SelectByKey(2);
    wxCommandEvent chosen(wxEVT_COMBOBOX, jobs->GetId());
    chosen.SetEventObject(jobs);
    jobs->GetEventHandler()->ProcessEvent(chosen);
    document->SaveRecord();
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Employees WHERE Phones='555-01-02' AND JobID=2 AND "
                            "Birthday=#4/17/1993# AND ID=1 AND Gender='ж'")),
              1) << "a gender written otherwise is kept";

    // No name at all: refused, the stop icon, nothing written.
    for (const char* name : {"1014", "1012", "1046"})
        Control<wxTextCtrl>(*sheet, name)->SetValue(wxString());
    document->SaveRecord();
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(m_db->Questions(), "emp/missing-name\n");
    EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Employees WHERE LastName='Смирнова'")), 1);
    Control<wxTextCtrl>(*sheet, "1046")->SetValue(U("Викторовна"));
    document->SaveRecord();
    EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Employees WHERE LastName IS NULL AND Patronymic='Викторовна'")), 1);

    // A new employee: the sheet has the first two pages, the code is the row's number.
    m_db->Responder().ClearLog();
    size_t pagesOfTheNewSheet = 0;
    m_db->Responder().AnswerDialog("CNewRecordPropSheet", wxID_OK, [&](wxDialog& dialog) {
        auto* book = Control<wxNotebook>(dialog, "");
        for (wxWindow* child : dialog.GetChildren())
            if (auto* notebook = dynamic_cast<wxNotebook*>(child))
                book = notebook;
        ASSERT_NE(book, nullptr);
        pagesOfTheNewSheet = book->GetPageCount();
        Control<wxTextCtrl>(dialog, "1014")->SetValue(U("Орлов"));
        Control<CDaoComboBox>(dialog, "1109")->SelectByKey(1);
    });
    ASSERT_TRUE(document->NewRecord());
    EXPECT_EQ(pagesOfTheNewSheet, 2u);
    EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Employees WHERE LastName='Орлов' AND Code=CStr(ID) AND "
                            "JobID=1 AND HireDate IS NOT NULL AND DismissDate IS NULL")),
              1);
    EXPECT_EQ(GetFieldString(*document->GetRecordset(), "LastName"), U("Орлов"));
}

// The card shows each employee's own position and qualification: one added meanwhile (by another
// sheet, the qualifications page or another workstation) is offered, and an employee without a
// qualification shows none instead of the previous employee's, which a save would then write.
TEST_F(StaffGuiTest, TheCardShowsTheEmployeesOwnPositionAndQualification)
{
    CSplitFrame* frame = OpenJournal("employees");
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    wxNotebook* sheet = frame->GetPageView()->GetSheet();
    auto* jobs = Control<CDaoComboBox>(*sheet, "1109");
    auto* qualifications = Control<CDaoComboBox>(*sheet, "1044");
    ASSERT_NE(qualifications, nullptr);
    qualifications->SelectByKey(4);
    document->SetModifiedFlag(true);
    document->SaveRecord();
    ASSERT_EQ(m_db->Count("SELECT Count(*) FROM Employees WHERE ID=1 AND QualificationID=4"), 1);

    m_db->Execute(U("INSERT INTO [Jobs] ([ID], [Name]) VALUES (3, 'Визажист')"));
    m_db->Execute(U("INSERT INTO [Qualifications] ([ID], [Name]) VALUES (5, 'Стажёр')"));
    m_db->Execute(U("INSERT INTO [Employees] ([ID], [Code], [LastName], [JobID], [HireDate]) "
                    "VALUES (2, '2', 'Лебедева', 3, #3/1/2012#)"));
    // The journal read again stays on its employee; the new one is found from the first.
    document->OnRefreshJournal();
    Settle();
    EXPECT_EQ(GetFieldInt(*document->GetRecordset(), "ID"), 1);
    document->OnRecordFirst();
    for (int step = 0; step < 3 && GetFieldInt(*document->GetRecordset(), "ID") != 2; ++step)
        document->OnRecordNext();
    Settle();
    ASSERT_EQ(GetFieldInt(*document->GetRecordset(), "ID"), 2);
    EXPECT_EQ(jobs->GetSelectedKey(), 3);
    EXPECT_EQ(jobs->GetValue(), U("Визажист"));
    EXPECT_EQ(qualifications->GetSelectedKey(), -1);
    EXPECT_EQ(qualifications->GetValue(), wxString());
    EXPECT_NE(qualifications->FindString(U("Стажёр")), wxNOT_FOUND) << "offered for the choice";

    Control<wxTextCtrl>(*sheet, "1018")->SetValue("555-77-77");
    document->SaveRecord();
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM Employees WHERE ID=2 AND JobID=3 AND QualificationID IS NULL AND "
                          "Phones='555-77-77'"),
              1);
}

// Two workstations on one employee, each changing other fields: this one types an address on the
// personal page and chooses a position on the work page, the other stores a passport and a
// qualification, and the card is saved in between, or the journal's lists are read again (the
// hint of a sheet that changed them), in every order. The reading keeps what was typed; every save
// stores it, keeps the other's two, and asks nothing.
TEST_F(StaffGuiTest, TwoWorkstationsChangingOtherFieldsOfOneEmployeeKeepBothInEveryOrder)
{
    m_db->Execute(U("INSERT INTO [Qualifications] ([ID], [Name]) VALUES (5, 'Стажёр')"));
    std::unique_ptr<db::Database> other = m_db->Get().OpenSecondConnection();
    enum Action
    {
        Personal, // an address typed on the personal page
        Work,     // another position chosen on the work page
        Other,    // the other workstation stores a passport and a qualification
        Save,     // "Сохранить изменения"
        Refill,   // the lists read again, the pages what is unchanged
    };
    const auto name = [](Action action) {
        const char* const names[] = {"personal", "work", "other", "save", "refill"};
        return names[action];
    };
    CSplitFrame* frame = OpenJournal("employees");
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    wxNotebook* sheet = frame->GetPageView()->GetSheet();
    auto* jobs = Control<CDaoComboBox>(*sheet, "1109");
    for (const std::vector<Action>& order : testsupport::EveryOrder<Action>({Personal, Work, Other, Save, Refill}))
    {
        // The orders of all five say what the single steps say.
        if (order.size() < 5)
            continue;
        SCOPED_TRACE(testsupport::OrderName(order, name));
        // The employee as it starts, the journal read again.
        other->Execute(U("UPDATE Employees SET Address='Тверь', Passport='1111', JobID=1, QualificationID=4 "
                         "WHERE ID=1"));
        document->OnCommand(ID_JOURNAL_REFRESH);
        Settle();
        ASSERT_FALSE(document->IsModified());
        m_db->Responder().ClearLog();
        bool personalTyped = false;
        for (Action action : order)
        {
            switch (action)
            {
            case Personal:
                sheet->SetSelection(0);
                Control<wxTextCtrl>(*sheet, "1016")->SetValue(U("Казань"));
                personalTyped = true;
                break;
            case Work:
            {
                sheet->SetSelection(1);
                jobs->SelectByKey(2);
                wxCommandEvent chosen(wxEVT_COMBOBOX, jobs->GetId());
                chosen.SetEventObject(jobs);
                jobs->GetEventHandler()->ProcessEvent(chosen);
                break;
            }
            case Other:
                other->Execute("UPDATE Employees SET Passport='2222', QualificationID=5 WHERE ID=1");
                break;
            case Save:
                document->OnCommand(ID_RECORD_SAVE);
                EXPECT_FALSE(document->IsModified());
                break;
            case Refill:
            {
                const bool modified = document->IsModified();
                document->UpdateViews(nullptr, hint::kListRefill);
                EXPECT_EQ(document->IsModified(), modified);
                break;
            }
            }
            Settle();
            EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1016")->GetValue(), personalTyped ? U("Казань") : U("Тверь"))
                << name(action);
        }
        if (document->IsModified())
            document->SaveRecord();
        EXPECT_FALSE(document->IsModified());
        EXPECT_EQ(m_db->Questions(), "");
        const bool personal = std::count(order.begin(), order.end(), Personal) > 0;
        const bool work = std::count(order.begin(), order.end(), Work) > 0;
        const bool stored = std::count(order.begin(), order.end(), Other) > 0;
        EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Employees WHERE ID=1 AND Address='") +
                              (personal ? U("Казань") : U("Тверь")) + "' AND JobID=" + (work ? "2" : "1") +
                              " AND Passport='" + (stored ? "2222" : "1111") +
                              "' AND QualificationID=" + (stored ? "5" : "4")),
                  1);
    }
}

TEST_F(StaffGuiTest, PaymentsAndPlansAreEnteredOnTheirSheets)
{
    CSplitFrame* frame = OpenJournal("employees");
    ASSERT_NE(frame, nullptr);
    auto* finance = FindPage<CEmpFinancePage>(*frame);
    ASSERT_NE(finance, nullptr);
    EXPECT_EQ(finance->GetList()->GetItemCount(), 0);

    // A sum that is not a number keeps the sheet open; the next answer saves the advance.
    m_db->Responder().AnswerDialog("IDD_EMP_FINANCE_ADD", wxID_OK, [](wxDialog& sheet) {
        Control<wxTextCtrl>(sheet, "1236")->SetValue("1 500");
    });
    m_db->Responder().AnswerDialog("IDD_EMP_FINANCE_ADD", wxID_OK, [](wxDialog& sheet) {
        EXPECT_FALSE(Control<ui::DatePicker>(sheet, "1032")->IsEnabled()) << "an advance covers its pay day";
        Control<ui::DatePicker>(sheet, "1235")->SetDate(wxDateTime(10, wxDateTime::Mar, 2011));
        Control<wxTextCtrl>(sheet, "1236")->SetValue("1500,50");
    });
    finance->OnNewPayment();
    EXPECT_EQ(m_db->Questions(), "common/enter-number\n");
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM EmpPayments WHERE EmployeeID=1 AND TypeID=10 AND "
                          "PayDay=#3/10/2011# AND FromDate=#3/10/2011# AND ToDate=#3/10/2011# AND "
                          "Sum=1500.5 AND Calculated=1500.5"),
              1);
    EXPECT_EQ(finance->GetList()->GetItemCount(), 1);

    // Deleting asks first.
    finance->GetList()->SelectOnly(0);
    Settle();
    m_db->Responder().Answer("confirm-delete-record", ui::IDYES);
    finance->OnDeletePayment();
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM EmpPayments"), 0);
    EXPECT_EQ(finance->GetList()->GetItemCount(), 0);
    m_db->Responder().ClearLog();
    finance->OnEditPayment();
    EXPECT_EQ(m_db->Questions(), "common/select-item\n");

    // A plan with an empty middle row; the list shows it on one row.
    auto* plans = FindPage<CEmpPlansPage>(*frame);
    ASSERT_NE(plans, nullptr);
    m_db->Responder().AnswerDialog("IDD_EMP_PLANS_ADD", wxID_OK, [](wxDialog& sheet) {
        Control<ui::DatePicker>(sheet, "1292")->SetDate(wxDateTime(1, wxDateTime::Jan, 2011));
        Control<wxTextCtrl>(sheet, "1350")->SetValue("1000");
        Control<wxTextCtrl>(sheet, "1355")->SetValue("3");
        Control<wxTextCtrl>(sheet, "1352")->SetValue("2000");
        Control<wxTextCtrl>(sheet, "1357")->SetValue("5");
    });
    plans->OpenPlan(true);
    ASSERT_EQ(plans->GetList()->GetItemCount(), 1);
    EXPECT_EQ(plans->GetList()->GetItemText(0, 0), "01.01.2011");
    EXPECT_EQ(plans->GetList()->GetItemText(0, 3), "2000.0");
    EXPECT_EQ(plans->GetList()->GetItemText(0, 4), "5.0");

    // A second plan of the same day is refused and the sheet stays; cancelled, nothing is added.
    m_db->Responder().ClearLog();
    m_db->Responder().AnswerDialog("IDD_EMP_PLANS_ADD", wxID_OK, [](wxDialog& sheet) {
        Control<ui::DatePicker>(sheet, "1292")->SetDate(wxDateTime(1, wxDateTime::Jan, 2011));
        EXPECT_EQ(Control<wxTextCtrl>(sheet, "1350")->GetValue(), "0.00");
    });
    plans->OpenPlan(true);
    EXPECT_TRUE(m_db->Questions().Contains(U("уже установлен план"))) << m_db->Questions();
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM EmpPlans"), 1);
}

TEST_F(StaffGuiTest, TheReportCommandsOpenTheRuleAndPaymentEditors)
{
    m_db->Execute(U("INSERT INTO [SalaryAlgorithms] ([ID], [Name], [IsRule], [IsPercent], [IsGroup], [Formula]) "
                    "VALUES (20, 'Процент от выручки', True, True, True, 'Зарплата = Процент × выручка')"));
    m_db->Execute(U("INSERT INTO [SalaryAlgorithms] ([ID], [Name], [IsRule], [IsAmount]) VALUES (11, 'Оклад', True, True)"));
    m_db->Execute(U("INSERT INTO [ProductGroups] ([ID], [Name]) VALUES (2, 'Стрижки')"));

    m_db->Responder().AnswerDialog("IDD_SALARY_RULE", wxID_OK, [](wxDialog& sheet) {
        auto* algorithm = Control<CDaoComboBox>(sheet, "1190");
        EXPECT_EQ(algorithm->GetCount(), 2u);
        EXPECT_FALSE(Control<wxTextCtrl>(sheet, "1194")->IsEnabled()) << "no algorithm, nothing to enter";
        algorithm->SelectByKey(11);
        wxCommandEvent change(wxEVT_COMBOBOX, algorithm->GetId());
        change.SetEventObject(algorithm);
        algorithm->GetEventHandler()->ProcessEvent(change);
        EXPECT_FALSE(Control<wxTextCtrl>(sheet, "1194")->IsEnabled());
        EXPECT_TRUE(Control<wxTextCtrl>(sheet, "1195")->IsEnabled());
        Control<wxTextCtrl>(sheet, "1195")->SetValue("35000");
    });
    CReportCommandExecuter().Execute("SalaryRuleNew(4)", nullptr);
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM SalaryRules WHERE QualificationID=4 AND Algorithm=11 AND "
                          "Amount=35000 AND [Percent] IS NULL"),
              1);

    const int rule = m_db->Count("SELECT Max(ID) FROM SalaryRules");
    m_db->Responder().AnswerDialog("IDD_SALARY_RULE", wxID_OK, [](wxDialog& sheet) {
        EXPECT_EQ(Control<wxTextCtrl>(sheet, "1195")->GetValue(), "35000");
        auto* algorithm = Control<CDaoComboBox>(sheet, "1190");
        algorithm->SelectByKey(20);
        wxCommandEvent change(wxEVT_COMBOBOX, algorithm->GetId());
        change.SetEventObject(algorithm);
        algorithm->GetEventHandler()->ProcessEvent(change);
        Control<wxTextCtrl>(sheet, "1194")->SetValue("12.5");
    });
    CReportCommandExecuter().Execute(wxString::Format("SalaryRuleEdit(%d)", rule), nullptr);
    EXPECT_EQ(m_db->Count(wxString::Format("SELECT Count(*) FROM SalaryRules WHERE ID=%d AND Algorithm=20 AND "
                                           "[Percent]=0.125 AND Amount IS NULL AND GroupUse=0",
                                           rule)),
              1);

    // A period without a salary row: said so, nothing saved.
    m_db->Responder().ClearLog();
    CReportCommandExecuter().Execute("EmpPayment(1, #3/1/2011#, #3/31/2011#)", nullptr);
    EXPECT_EQ(m_db->Questions(), "emp/no-salary-payment\n");
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM EmpPayments"), 0);

    // The period's computed salary: the sum proposed is saved with the pay day.
    m_db->Execute("INSERT INTO [EmpPayments] ([EmployeeID], [TypeID], [FromDate], [ToDate], [Sum], [Calculated]) "
                  "VALUES (1, 20, #3/1/2011#, #3/31/2011#, 0, 30000)");
    m_db->Execute("INSERT INTO [EmpPayments] ([EmployeeID], [TypeID], [PayDay], [FromDate], [ToDate], [Sum], "
                  "[Calculated]) VALUES (1, 10, #3/10/2011#, #3/10/2011#, #3/10/2011#, 5000, 5000)");
    m_db->Responder().AnswerDialog("IDD_EMP_FINANCE_ADD", wxID_OK, [](wxDialog& sheet) {
        EXPECT_EQ(Control<wxTextCtrl>(sheet, "1236")->GetValue(), "25000");
        EXPECT_EQ(Control<wxTextCtrl>(sheet, "1293")->GetValue(), "30000.00");
        EXPECT_TRUE(Control<ui::DatePicker>(sheet, "1032")->IsEnabled());
        Control<ui::DatePicker>(sheet, "1235")->SetDate(wxDateTime(5, wxDateTime::Apr, 2011));
    });
    CReportCommandExecuter().Execute("EmpPayment(1, #3/1/2011#, #3/31/2011#)", nullptr);
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM EmpPayments WHERE TypeID=20 AND PayDay=#4/5/2011# AND Sum=25000 "
                          "AND Calculated=30000"),
              1);
}

TEST_F(StaffGuiTest, TheExpensesJournalWantsAGroupOfTheListAndKeepsTheDayOnly)
{
    m_db->Execute(U("INSERT INTO [ExpensesGroups] ([ID], [GroupName]) VALUES (1, 'Аренда')"));
    m_db->Execute(U("INSERT INTO [ExpensesGroups] ([ID], [GroupName]) VALUES (3, 'Реклама')"));
    m_db->Execute(U("INSERT INTO [Expenses] ([ID], [Day], [Description], [Value], [GroupID]) "
                    "VALUES (1, #3/5/2011 14:30:00#, 'Листовки', 4800, 3)"));
    CSplitFrame* frame = OpenJournal("Expenses");
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    EXPECT_EQ(document->GetTitle(), U("Журнал дополнительных расходов"));
    wxNotebook* sheet = frame->GetPageView()->GetSheet();
    ASSERT_EQ(sheet->GetPageCount(), 1u);
    auto* group = Control<CDaoComboBox>(*sheet, "1095");
    auto* description = Control<CDaoComboBox>(*sheet, "1152");
    EXPECT_EQ(group->GetValue(), U("Реклама"));
    EXPECT_EQ(description->GetValue(), U("Листовки"));

    // A group that differs from the list by one letter is refused; typed exactly it is taken.
    group->SetValue(U("Арендa")); // a Latin "a" at the end
    document->SaveRecord();
    EXPECT_EQ(m_db->Questions(), U("Необходимо выбрать группу из списка.\n"));
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM Expenses WHERE GroupID=3"), 1);
    group->SetValue(U("Аренда"));
    description->SetValue(wxString());
    Control<wxTextCtrl>(*sheet, "1151")->SetValue("5000");
    document->SaveRecord();
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM Expenses WHERE GroupID=1 AND Description IS NULL AND Value=5000 "
                          "AND Day=#3/5/2011#"),
              1);
}

} // namespace
