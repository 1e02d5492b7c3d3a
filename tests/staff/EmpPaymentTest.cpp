// Payments to an employee as the payment page reads and writes them: what a new payment covers and
// accrues, the salary still due for a computed salary not paid yet, a type changed on a stored
// payment, and the salary of a period that has no salary row.
#include <gtest/gtest.h>

#include "StaffDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "staff/EmpPayment.h"

namespace {

// Fixture for saving and loading CEmpPayment against a real table. Each test gets its own
// StaffDatabase, filled with the payment types first; rows go in through AddPayment as plain SQL,
// and results are read back with Row as one line of text. So the stored columns are checked
// independently of the class that wrote them.
class EmpPaymentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // 10 advance, 20 salary, 30 bonus (not set off), 40 money given back (set off, negative).
        database.Execute("INSERT INTO [EmpPaymentsTypes] VALUES (10, 'a', 1, True)");
        database.Execute("INSERT INTO [EmpPaymentsTypes] VALUES (20, 's', 1, True)");
        database.Execute("INSERT INTO [EmpPaymentsTypes] VALUES (30, 'b', 1, False)");
        database.Execute("INSERT INTO [EmpPaymentsTypes] VALUES (40, 'r', -1, True)");
    }

    // Dates are pasted into the SQL unquoted, so callers pass a complete literal such as
    // #3/10/2011#, or Null for a payment not made yet.
    void AddPayment(int id, int employee, int type, const char* payDay, const char* from, const char* to, double sum,
                    double calculated)
    {
        database.Execute(wxString::Format("INSERT INTO [EmpPayments] ([ID], [EmployeeID], [TypeID], [PayDay], "
                                          "[FromDate], [ToDate], [Sum], [Calculated]) VALUES (%d, %d, %d, %s, %s, "
                                          "%s, %s, %s)",
                                          id, employee, type, payDay, from, to, DoubleToText(sum),
                                          DoubleToText(calculated)));
    }

    // The computed March salary of employee 7 and the two advances of March.
    void AddMarchSalary()
    {
        // The Null pay day is what marks this salary as computed but unpaid; its 30000 stands in
        // Calculated while Sum is 0.
        AddPayment(1, 7, 20, "Null", "#3/1/2011#", "#3/31/2011#", 0, 30000);
        AddPayment(2, 7, 10, "#3/10/2011#", "#3/10/2011#", "#3/10/2011#", 5000, 5000);
        AddPayment(3, 7, 10, "#3/20/2011#", "#3/20/2011#", "#3/20/2011#", 2000, 2000);
    }

    // Gives "type payDay from-to sum/calculated", for example "20 05.04.2011 01.03.2011-31.03.2011
    // 20000/0", or "none" when the query fails or the row is missing. The joined text is an
    // expression without a name, so it is read by its index.
    wxString Row(int id)
    {
        std::unique_ptr<db::Recordset> row = OpenSqlRecordset(
            db::Recordset::OpenType::Snapshot,
            "SELECT TypeID, Format(PayDay,'dd.mm.yyyy') & ' ' & Format(FromDate,'dd.mm.yyyy') & '-' & "
            "Format(ToDate,'dd.mm.yyyy') & ' ' & Sum & '/' & Calculated FROM EmpPayments WHERE ID={0}",
            IntToText(id));
        if (!row || row->IsEOF())
            return "none";
        return GetFieldString(*row, "TypeID") + " " + VariantToText(row->GetFieldValue(1));
    }

    // Finds the row a test has just saved; this holds while that row has the highest ID, as it
    // does in a table that was empty before.
    int LastId() { return database.Count("SELECT Max(ID) FROM EmpPayments"); }

    StaffDatabase database;
};

TEST_F(EmpPaymentTest, ANewAdvanceCoversItsPayDayAndAccruesItsSum)
{
    CEmpPayment payment;
    payment.SetNewRecord(7);
    EXPECT_EQ(payment.type, CEmpPayment::kAdvance);
    payment.payDay = ole::DateTime(2011, 3, 10, 15, 20, 0);
    // The February period is set on purpose: saving an advance must replace it with the pay day,
    // 10 March.
    payment.fromDate = ole::DateTime(2011, 2, 1);
    payment.toDate = ole::DateTime(2011, 2, 28);
    payment.sum = 1500;
    ASSERT_TRUE(payment.Save());
    EXPECT_EQ(Row(LastId()), "10 10.03.2011 10.03.2011-10.03.2011 1500/1500");
}

TEST_F(EmpPaymentTest, ANewSalaryKeepsItsPeriodAndAccruesNothing)
{
    CEmpPayment payment;
    payment.SetNewRecord(7);
    payment.type = CEmpPayment::kSalary;
    payment.payDay = ole::DateTime(2011, 4, 5);
    payment.fromDate = ole::DateTime(2011, 3, 1);
    payment.toDate = ole::DateTime(2011, 3, 31);
    // An advance would put its sum into Calculated too; a salary entered by hand leaves 0 there.
    payment.sum = 20000;
    ASSERT_TRUE(payment.Save());
    EXPECT_EQ(Row(LastId()), "20 05.04.2011 01.03.2011-31.03.2011 20000/0");
}

struct DueCase
{
    const char* what;
    int employee, type;
    // Serves as both the pay day and the start of the period.
    const char* from;
    const char* to;
    // Zero means that no payment is added beyond the March rows.
    double sum;
    double due;
};

// Each case runs on a fresh fixture, so the fixed IDs 1, 2, 3 and 9 never collide between cases.
class SalaryDueTest : public EmpPaymentTest, public testing::WithParamInterface<DueCase>
{
};

TEST_P(SalaryDueTest, TheSalaryNotPaidYetProposesWhatIsStillDue)
{
    const DueCase& c = GetParam();
    AddMarchSalary();
    if (c.sum != 0)
        AddPayment(9, c.employee, c.type, c.from, c.from, c.to, c.sum, c.sum);
    CEmpPayment payment;
    payment.SetEditRecord(1);
    EXPECT_EQ(payment.GetEmployeeId(), 7);
    EXPECT_EQ(payment.type, CEmpPayment::kSalary);
    ASSERT_TRUE(payment.Load());
    EXPECT_DOUBLE_EQ(payment.accrued, 30000);
    EXPECT_DOUBLE_EQ(payment.sum, c.due) << c.what;
}

// The base is 30000 - 5000 - 2000 = 23000. Returned money has the sign -1, so 1000 of it raises
// the due sum to 24000. A further 0.006 leaves 22999.994, which rounds to 22999.99. The payment
// from 25 February to 5 March only overlaps the salary's period and is not set off.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalaryDueTest,
    testing::Values(DueCase{"the two advances", 7, 10, "", "", 0, 23000},
                    DueCase{"money given back counts negative", 7, 40, "#3/15/2011#", "#3/15/2011#", 1000, 24000},
                    DueCase{"a bonus is not set off", 7, 30, "#3/15/2011#", "#3/15/2011#", 3000, 23000},
                    DueCase{"a payment reaching outside the period", 7, 10, "#2/25/2011#", "#3/5/2011#", 3000,
                            23000},
                    DueCase{"another employee's advance", 8, 10, "#3/15/2011#", "#3/15/2011#", 4000, 23000},
                    DueCase{"the sum due is rounded to kopecks", 7, 10, "#3/15/2011#", "#3/15/2011#", 0.006, 22999.99}));

TEST_F(EmpPaymentTest, APaidPaymentShowsItsSum)
{
    // With a pay day present, the stored 28000 is shown instead of a computed remainder, while the
    // accrued 30000.004 is still rounded to 30000.
    AddPayment(4, 7, 20, "#4/5/2011#", "#3/1/2011#", "#3/31/2011#", 28000, 30000.004);
    CEmpPayment payment;
    payment.SetEditRecord(4);
    ASSERT_TRUE(payment.Load());
    EXPECT_DOUBLE_EQ(payment.sum, 28000);
    EXPECT_DOUBLE_EQ(payment.accrued, 30000);
    EXPECT_EQ(payment.payDay, ole::DateTime(2011, 4, 5));
}

TEST_F(EmpPaymentTest, PayingASalaryRowKeepsWhatWasAccrued)
{
    AddMarchSalary();
    CEmpPayment payment;
    payment.SetEditRecord(1);
    ASSERT_TRUE(payment.Load());
    payment.payDay = ole::DateTime(2011, 4, 5);
    ASSERT_TRUE(payment.Save());
    // The sum proposed by Load, 23000, is stored as paid; Calculated must stay 30000 and not
    // follow it.
    EXPECT_EQ(Row(1), "20 05.04.2011 01.03.2011-31.03.2011 23000/30000");
}

TEST_F(EmpPaymentTest, ASalaryTurnedIntoAnAdvanceCoversItsPayDayAndAccruesItsSum)
{
    AddPayment(4, 7, 20, "#4/5/2011#", "#3/1/2011#", "#3/31/2011#", 28000, 30000);
    CEmpPayment payment;
    payment.SetEditRecord(4);
    ASSERT_TRUE(payment.Load());
    payment.type = CEmpPayment::kAdvance;
    EXPECT_FALSE(payment.IsPeriodChosen());
    payment.FollowPayDay();
    EXPECT_EQ(payment.fromDate, ole::DateTime(2011, 4, 5));
    ASSERT_TRUE(payment.Save());
    // Calculated drops from 30000 to 28000, because an advance accrues exactly its sum.
    EXPECT_EQ(Row(4), "10 05.04.2011 05.04.2011-05.04.2011 28000/28000");
}

TEST_F(EmpPaymentTest, ThePeriodsSalaryIsOnlyItsSalaryRow)
{
    // An advance of a one-day period has the bounds the command names, but it is no salary.
    AddPayment(5, 7, 10, "#3/1/2011#", "#3/1/2011#", "#3/1/2011#", 100, 100);
    CEmpPayment none;
    EXPECT_FALSE(PrepareSalaryPayment(none, 7, "#3/1/2011#", "#3/1/2011#"));
    EXPECT_EQ(database.Questions(), "emp/no-salary-payment\n");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPayments"), 1);

    AddMarchSalary();
    // The log keeps the earlier refusal, so it is cleared before expecting no question.
    database.Responder().ClearLog();
    CEmpPayment salary;
    ASSERT_TRUE(PrepareSalaryPayment(salary, 7, "#3/1/2011#", "#3/31/2011#"));
    EXPECT_EQ(salary.GetPaymentId(), 1);
    EXPECT_FALSE(salary.IsNew());
    EXPECT_EQ(database.Questions(), "");

    CEmpPayment gone;
    EXPECT_FALSE(PrepareEditPayment(gone, 99));
    EXPECT_EQ(database.Questions(), "emp/payment-not-found\n");
}

TEST_F(EmpPaymentTest, APaymentDeletedMeanwhileIsNotSavedIntoNothing)
{
    AddMarchSalary();
    CEmpPayment payment;
    ASSERT_TRUE(PrepareEditPayment(payment, 2));
    ASSERT_TRUE(payment.Load());
    database.Execute("DELETE FROM [EmpPayments] WHERE [ID]=2");
    payment.sum = 6000;
    EXPECT_FALSE(payment.Save());
    EXPECT_EQ(database.Questions(), "emp/payment-not-found\n");
    // Two of the three March rows remain; a Save that inserted the lost payment again would make
    // it three.
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPayments"), 2);
}

TEST_F(EmpPaymentTest, AFailedSaveSaysSo)
{
    database.Execute("DROP TABLE [EmpPayments]");
    CEmpPayment payment;
    payment.SetNewRecord(7);
    payment.sum = 10;
    EXPECT_FALSE(payment.Save());
    // Stops the test here if nothing was reported, since back() on an empty container is
    // undefined.
    ASSERT_FALSE(GetRecentErrorReports().empty());
    EXPECT_EQ(GetRecentErrorReports().back().errorCode, "app/errors/cannot-execute-query");
}

} // namespace
