// The staff journal's document without a window: which pages the card shows, the new employee's
// code, the record name, the employees read and written through the saved query, and the
// refusal to delete an employee whom other records name.
#include <gtest/gtest.h>

#include "StaffDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "staff/EmpDoc.h"
#include "staff/EmployeesSet.h"

namespace {

class EmpDocTest : public testing::Test
{
protected:
    void SetUp() override
    {
        doc.SetTemplateNames("Employees", U("Журнал персонала"));
        database.Execute("INSERT INTO [Jobs] ([ID], [Name]) VALUES (1, 'Barber')");
    }

    void AddEmployee(int id, const char* lastName)
    {
        database.Execute(wxString::Format("INSERT INTO [Employees] ([ID], [Code], [LastName], [FirstName], [JobID]) "
                                          "VALUES (%d, '%d', %s, 'Anna', 1)",
                                          id, id, SqlTextLiteral(U(lastName))));
    }

    // The document positioned on the employee.
    void GoTo(int id)
    {
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.FindRecord(wxString::Format("ID=%d", id)));
    }

    StaffDatabase database;
    std::vector<EmpCardPage> made;
    CEmpDoc doc{[this](EmpCardPage page, wxBookCtrlBase*, CEmpDoc&) { made.push_back(page); }};
};

TEST_F(EmpDocTest, ASavedEmployeeHasAllFourPagesANewOneTheFirstTwo)
{
    AddEmployee(1, "Иванова");
    GoTo(1);
    doc.AddPages(nullptr);
    EXPECT_EQ(made, (std::vector<EmpCardPage>{EmpCardPage::Private, EmpCardPage::Work, EmpCardPage::Finance,
                                              EmpCardPage::Plans}));

    made.clear();
    db::Recordset& employees = *doc.GetRecordset();
    employees.AddNew();
    doc.AddPages(nullptr);
    EXPECT_EQ(made, (std::vector<EmpCardPage>{EmpCardPage::Private, EmpCardPage::Work}));
    employees.CancelUpdate();
}

TEST_F(EmpDocTest, ANewEmployeesCodeIsTheNumberOfItsRow)
{
    AddEmployee(56, "Иванова");
    ASSERT_TRUE(doc.OnNewDocument());
    db::Recordset& employees = *doc.GetRecordset();
    employees.AddNew();
    doc.InitNewRecord(employees);
    EXPECT_EQ(GetFieldString(employees, "Code"), "57");
    employees.SetFieldValue("LastName", ole::Variant(U("Петрова")));
    employees.SetFieldValue("JobID", ole::Variant(int32_t(1)));
    employees.Update();
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Employees WHERE ID=57 AND Code='57'"), 1);
}

TEST_F(EmpDocTest, TheSetReadsTheNamesOfTheQueryAndWritesTheEmployee)
{
    AddEmployee(3, "Волкова");
    database.Execute(U("UPDATE [Employees] SET [Patronymic]='Сергеевна' WHERE [ID]=3"));
    CEmployeesSet set(database.Get());
    set.Open();
    ASSERT_FALSE(set.IsEOF());
    for (const wxString& field : CEmployeesSet::GetFieldNames())
        EXPECT_GE(set.GetFieldIndex(field), 0) << field;
    EXPECT_EQ(CEmployeesSet::GetFieldNames().size(), 18u);
    EXPECT_EQ(set.GetFullName(), U("Волкова Anna Сергеевна"));
    EXPECT_EQ(GetFieldString(set, "JobName"), "Barber");

    set.Edit();
    SetFieldStringIfChanged(set, "Phones", U("555"), true);
    set.Update();
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Employees WHERE Phones='555'"), 1);
}

TEST_F(EmpDocTest, TheRecordNameIsTheListNameAndEmptyWithoutEmployees)
{
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetRecordName(), "");
    EXPECT_EQ(doc.GetTitle(), U("Журнал персонала"));

    AddEmployee(4, "Лебедева");
    doc.OnRefreshJournal();
    EXPECT_EQ(doc.GetRecordName(), U("Лебедева Anna"));
}

TEST_F(EmpDocTest, AnEmployeeOtherRecordsNameIsNotDeleted)
{
    AddEmployee(1, "Смирнова");
    AddEmployee(2, "Кузнецова");
    AddEmployee(3, "Орлова");
    // Smirnova served a visit as the master and bought something as an employee.
    database.Execute("INSERT INTO [SalesMaster] ([EmployeeID], [ClientEmployeeID]) VALUES (1, 1)");
    database.Execute("INSERT INTO [WorkDays] ([Day], [EmployeeID]) VALUES (#3/1/2011#, 1)");
    database.Execute("INSERT INTO [EmpPayments] ([EmployeeID], [TypeID], [Sum]) VALUES (2, 10, 100)");

    EXPECT_EQ(FindEmployeeReferences(1),
              "employees/cannot-delete/begin\n - employees/cannot-delete/SalesMaster\n"
              " - employees/cannot-delete/SalesMaster\n - employees/cannot-delete/WorkDays");
    EXPECT_EQ(FindEmployeeReferences(2), "employees/cannot-delete/begin\n - employees/cannot-delete/EmpPayments");
    EXPECT_EQ(FindEmployeeReferences(3), "");

    GoTo(2);
    doc.DeleteRecord();
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Employees WHERE ID=2"), 1);
    ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(database.Responder().GetQuestions()[0].style, long(ui::MB_OK | ui::MB_ICONEXCLAMATION));

    // Nothing names the third one: the framework's question, with her name, then the deletion.
    database.Responder().ClearLog();
    database.Responder().Answer("", ui::IDYES);
    ASSERT_TRUE(doc.FindRecord("ID=3"));
    doc.DeleteRecord();
    EXPECT_EQ(database.Questions(), "rec-doc/confirm-delete-record-1\n");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Employees WHERE ID=3"), 0);

    // Several deleted from the list at once stop at the first that is named.
    database.Responder().ClearLog();
    db::Recordset& employees = *doc.GetRecordset();
    employees.MoveFirst();
    std::vector<long> rows;
    for (long row = 0; row < employees.GetRecordCount(); ++row)
        rows.push_back(row);
    doc.DeleteRows(rows);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Employees"), 2);
}

// The check is made again inside the deletion's transaction: an employee whom another
// workstation's record names between the question and the deletion stays, plans and all, and the
// user is told why once the transaction is over.
TEST_F(EmpDocTest, AnEmployeeNamedMeanwhileIsNotDeleted)
{
    class MeanwhileDoc : public CEmpDoc
    {
    public:
        explicit MeanwhileDoc(StaffDatabase& database) : m_database(database) {}
        bool CanDeleteRecord(db::Recordset& recordset) override
        {
            const bool free = CEmpDoc::CanDeleteRecord(recordset);
            m_database.Execute("INSERT INTO [WorkDays] ([Day], [EmployeeID]) VALUES (#3/1/2011#, 1)");
            return free;
        }

    private:
        StaffDatabase& m_database;
    };
    AddEmployee(1, "Смирнова");
    database.Execute("INSERT INTO [EmpPlans] ([ID], [EmployeeID], [StartDay]) VALUES (10, 1, #1/1/2011#)");
    MeanwhileDoc meanwhile(database);
    meanwhile.SetTemplateNames("Employees", U("Журнал персонала"));
    ASSERT_TRUE(meanwhile.OnNewDocument());
    ASSERT_TRUE(meanwhile.FindRecord("ID=1"));
    database.Responder().Answer("", ui::IDYES);
    meanwhile.DeleteRecord();
    EXPECT_FALSE(meanwhile.WasDeleted());
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Employees WHERE ID=1"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPlans WHERE EmployeeID=1"), 1);
    EXPECT_EQ(database.Questions(),
              "rec-doc/confirm-delete-record-1\nemployees/cannot-delete/begin\n - employees/cannot-delete/WorkDays\n");
}

// The archive keeps cards, lines and invoices that name employees, and the older service window
// keeps its cards as lines without a card row: each of them keeps its employee, in either column.
TEST_F(EmpDocTest, AnEmployeeNamedInTheArchiveOrOnlyInOlderWindowLinesIsNotDeleted)
{
    const struct
    {
        const char* row;
        const char* line;
    } cases[] = {
        {"INSERT INTO ArcSalesMaster (EmployeeID) VALUES (1)", "ArcSalesMaster"},
        {"INSERT INTO ArcSalesMaster (ClientEmployeeID) VALUES (1)", "ArcSalesMaster"},
        {"INSERT INTO ArcSales (EmployeeID) VALUES (1)", "ArcSales"},
        {"INSERT INTO ArcSales (ClientEmployeeID) VALUES (1)", "ArcSales"},
        {"INSERT INTO ArcTransfers (EmployeeID) VALUES (1)", "ArcTransfers"},
        {"INSERT INTO Sales ([Number], EmployeeID) VALUES (77, 1)", "Sales"},
        {"INSERT INTO Sales ([Number], ClientEmployeeID) VALUES (77, 1)", "Sales"},
    };
    AddEmployee(1, "Смирнова");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.row);
        for (const char* table : {"ArcSalesMaster", "ArcSales", "ArcTransfers", "Sales", "SalesMaster"})
            database.Execute(wxString("DELETE FROM ") + table);
        database.Execute(c.row);
        EXPECT_EQ(FindEmployeeReferences(1),
                  wxString("employees/cannot-delete/begin\n - employees/cannot-delete/") + c.line);
    }
    // The lines of a service card belong to its card row, which names the employee already.
    database.Execute("INSERT INTO SalesMaster (ID, EmployeeID) VALUES (77, 2)");
    EXPECT_EQ(FindEmployeeReferences(1), "");

    database.Execute("INSERT INTO ArcSales (EmployeeID) VALUES (1)");
    GoTo(1);
    doc.DeleteRecord();
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Employees WHERE ID=1"), 1);
}

// Plans do not keep an employee: they go with the employee, intervals included, in the deletion's
// own transaction. Left behind, they would be taken over by a later employee of the same number.
TEST_F(EmpDocTest, AnEmployeesSalesPlansGoWithTheEmployee)
{
    AddEmployee(1, "Смирнова");
    AddEmployee(2, "Кузнецова");
    database.Execute("INSERT INTO [EmpPlans] ([ID], [EmployeeID], [StartDay]) VALUES (10, 2, #1/1/2011#)");
    database.Execute("INSERT INTO [EmpPlans] ([ID], [EmployeeID], [StartDay]) VALUES (11, 2, #1/1/2012#)");
    database.Execute("INSERT INTO [EmpPlans] ([ID], [EmployeeID], [StartDay]) VALUES (12, 1, #1/1/2011#)");
    for (int plan : {10, 10, 11, 12})
        database.Execute(wxString::Format("INSERT INTO [EmpPlansIntervals] ([PlanID], [To], [Value]) "
                                          "VALUES (%d, 1000, 0.03)",
                                          plan));
    EXPECT_EQ(FindEmployeeReferences(2), "") << "plans alone do not refuse the deletion";

    database.Responder().AnswerAlways("", ui::IDYES);
    GoTo(2);
    doc.DeleteRecord();
    EXPECT_TRUE(doc.WasDeleted());
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Employees WHERE ID=2"), 0);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPlans WHERE EmployeeID=2"), 0);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPlansIntervals WHERE PlanID IN (10, 11)"), 0);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPlansIntervals WHERE PlanID=12"), 1) << "another's plan";
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPlans WHERE EmployeeID=1"), 1);
    EXPECT_EQ(database.Questions(), "rec-doc/confirm-delete-record-1\n");

    // Plans that cannot be deleted keep the employee, plans and all.
    database.Execute("DROP TABLE [EmpPlansIntervals]");
    ASSERT_TRUE(doc.FindRecord("ID=1"));
    doc.DeleteRecord();
    EXPECT_FALSE(doc.WasDeleted());
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Employees WHERE ID=1"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPlans WHERE EmployeeID=1"), 1);
    ASSERT_FALSE(GetRecentErrorReports().empty());
    ClearRecentErrorReports();
}

} // namespace
