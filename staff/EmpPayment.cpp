#include "staff/EmpPayment.h"

#include <cmath>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"

CEmpPayment::CEmpPayment() : payDay(ole::DateTime::Now()), fromDate(payDay), toDate(payDay) {}

void CEmpPayment::SetNewRecord(int employeeId)
{
    m_new = true;
    m_employeeId = employeeId;
    m_paymentId = 0;
}

void CEmpPayment::SetEditRecord(int paymentId)
{
    m_new = false;
    m_paymentId = paymentId;
    type = QueryInt("SELECT TypeID FROM EmpPayments WHERE ID={0}", IntToText(paymentId));
    m_employeeId = QueryInt("SELECT EmployeeID FROM EmpPayments WHERE ID={0}", IntToText(paymentId));
}

bool CEmpPayment::SetPeriodPayment(int employeeId, const wxString& fromLiteral, const wxString& toLiteral)
{
    m_new = false;
    m_employeeId = employeeId;
    type = kSalary;
    // Only the salary row: an advance of a one-day period has the same bounds.
    m_paymentId = QueryInt("SELECT ID FROM EmpPayments WHERE EmployeeID={0} AND FromDate={1} AND ToDate={2} "
                           "AND TypeID={3}",
                           IntToText(employeeId), fromLiteral, toLiteral, IntToText(kSalary));
    return m_paymentId != 0;
}

bool CEmpPayment::Exists() const
{
    return m_new || QueryExists("SELECT ID FROM EmpPayments WHERE ID={0}", IntToText(m_paymentId));
}

double ComputeSalaryDue(int employeeId, const ole::DateTime& fromDate, const ole::DateTime& toDate,
                        double accrued)
{
    const double setOff = QueryDouble(
        "SELECT Sum(ep.[Sum]*ept.KSum) FROM EmpPayments ep LEFT JOIN EmpPaymentsTypes ept ON ep.TypeID=ept.ID "
        "WHERE ep.EmployeeID={2} AND ep.FromDate>={0} AND ep.ToDate<={1} AND ept.IsInSalary=TRUE",
        SqlDateLiteral(fromDate), SqlDateLiteral(toDate), IntToText(employeeId));
    return RoundToKopecks(accrued - setOff);
}

bool CEmpPayment::Load()
{
    if (m_new)
        return true;
    std::unique_ptr<db::Recordset> row =
        OpenSqlRecordset(db::Recordset::OpenType::Snapshot, "SELECT * FROM EmpPayments WHERE ID={0}",
                         IntToText(m_paymentId));
    if (!row || row->IsEOF())
        return false;
    // A date the row lacks shows as today: the pickers always hold one.
    const auto dateOrNow = [&](const char* field) {
        const ole::DateTime date = GetFieldDate(*row, field);
        return date.IsValid() ? date : ole::DateTime::Now();
    };
    toDate = dateOrNow("ToDate");
    fromDate = dateOrNow("FromDate");
    const bool paid = GetFieldDate(*row, "PayDay").IsValid();
    payDay = dateOrNow("PayDay");
    accrued = RoundToKopecks(GetFieldDouble(*row, "Calculated"));
    sum = paid ? GetFieldDouble(*row, "Sum") : ComputeSalaryDue(m_employeeId, fromDate, toDate, accrued);
    return true;
}

void CEmpPayment::FollowPayDay()
{
    if (IsPeriodChosen())
        return;
    fromDate = payDay;
    toDate = payDay;
}

bool CEmpPayment::Save()
{
    // Deleted by another workstation while its sheet was open: an UPDATE would change nothing.
    if (!Exists())
    {
        ui::MessageBox(GetMessageText("emp/payment-not-found"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    // Whatever the pay day picker last told, a payment of any type but the salary covers its day.
    FollowPayDay();
    if (type != kSalary)
        accrued = sum;
    else if (m_new)
        accrued = 0;
    const wxString payDayText = SqlDateLiteral(payDay);
    const wxString fromText = SqlDateLiteral(fromDate);
    const wxString toText = SqlDateLiteral(toDate);
    const wxString sumText = DoubleToText(sum);
    const wxString accruedText = DoubleToText(accrued);
    if (m_new)
        return ExecSql("INSERT INTO EmpPayments(EmployeeID, TypeID, PayDay, FromDate, ToDate, Sum, Calculated) "
                       "VALUES({0}, {1}, {2}, {3}, {4}, {5}, {6})",
                       IntToText(m_employeeId), IntToText(type), payDayText, fromText, toText, sumText,
                       accruedText);
    // A salary row keeps the accrued sum of its period.
    if (type == kSalary)
        return ExecSql("UPDATE EmpPayments SET PayDay={0}, TypeID={5}, Sum={1}, FromDate={2}, ToDate={3} "
                       "WHERE ID={4}",
                       payDayText, sumText, fromText, toText, IntToText(m_paymentId), IntToText(type));
    return ExecSql("UPDATE EmpPayments SET PayDay={0}, TypeID={5}, Sum={1}, FromDate={2}, ToDate={3}, "
                   "Calculated={6} WHERE ID={4}",
                   payDayText, sumText, fromText, toText, IntToText(m_paymentId), IntToText(type),
                   accruedText);
}

bool PrepareEditPayment(CEmpPayment& payment, int paymentId)
{
    payment.SetEditRecord(paymentId);
    if (payment.Exists())
        return true;
    ui::MessageBox(GetMessageText("emp/payment-not-found"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return false;
}

bool PrepareSalaryPayment(CEmpPayment& payment, int employeeId, const wxString& fromLiteral,
                          const wxString& toLiteral)
{
    if (payment.SetPeriodPayment(employeeId, fromLiteral, toLiteral))
        return true;
    ui::MessageBox(GetMessageText("emp/no-salary-payment"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return false;
}
