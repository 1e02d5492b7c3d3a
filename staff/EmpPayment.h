#pragma once
// One payment to an employee as the payment page edits it ([EmpPayments]): a new one for an
// employee, an existing one by its number, or the employee's salary of a period that the salary
// reports computed. What the page shows and saves is decided here, without a window.
//
// Types: 10 an advance (a new payment's type), 20 the salary of a period. Every type but 20 covers
// its pay day only and has as much accrued as paid; a salary row keeps the accrued sum the salary
// report gave it, and while it has no pay day the sum proposed is what is still due.

#include <wx/string.h>

#include "platform/ole/DateTime.h"

class CEmpPayment
{
public:
    static constexpr int kAdvance = 10;
    static constexpr int kSalary = 20;

    CEmpPayment();

    // A new payment of the employee.
    void SetNewRecord(int employeeId);
    // The payment of that number; its type and employee are read at once.
    void SetEditRecord(int paymentId);
    // The employee's salary row of exactly that period (the bounds as Jet date literals); false
    // when there is none, and nothing can be edited then.
    bool SetPeriodPayment(int employeeId, const wxString& fromLiteral, const wxString& toLiteral);

    bool IsNew() const { return m_new; }
    // Whether the payment to edit is there (another workstation may have deleted it).
    bool Exists() const;
    int GetPaymentId() const { return m_paymentId; }
    int GetEmployeeId() const { return m_employeeId; }

    // An existing payment's row: its dates and sums, and for a computed salary not paid yet the
    // sum still due. False when the row is not there (another workstation deleted it).
    bool Load();

    // The period is chosen only for a salary; every other type covers its pay day.
    bool IsPeriodChosen() const { return type == kSalary; }
    void FollowPayDay();

    // Writes the payment; false after a failure was reported (the payment gone meanwhile included).
    bool Save();

    int type = kAdvance;
    ole::DateTime payDay;
    ole::DateTime fromDate;
    ole::DateTime toDate;
    double sum = 0;
    double accrued = 0; // shown only

private:
    int m_paymentId = 0;
    int m_employeeId = 0;
    bool m_new = true;
};

// The salary of the period not yet paid: the accrued sum less the payments of the employee that
// lie inside the period and are set off against the salary (each counted by its type's sign),
// rounded half up to kopecks.
double ComputeSalaryDue(int employeeId, const ole::DateTime& fromDate, const ole::DateTime& toDate,
                        double accrued);

// The payment of that number set up for editing; false, after telling the user, when it is gone.
bool PrepareEditPayment(CEmpPayment& payment, int paymentId);
// The employee's salary of the period set up for editing; false, after telling the user, when the
// salary reports made no salary row of exactly that period (nothing can be paid then).
bool PrepareSalaryPayment(CEmpPayment& payment, int employeeId, const wxString& fromLiteral,
                          const wxString& toLiteral);
