#pragma once
// The pages of the salon's money: the period's totals (takings, staff payments, purchases and
// expenses into [TempTotals]), the check before an employee's salary (missing currency rates,
// payments that already cover part of the period), the salary rules paid by value intervals, and
// the salary computation of many employees, days or visits, which runs the salary report
// "one_emp_salary_2" once per item without a page and gathers each run's rows into
// [TempSalaryResultsEmpDetails].

namespace db {
class Recordset;
}
class CReportComponentsSet;
class CReportEngine;
class CReportTableStylesSet;

// "CalculateTotals": the row gives "strFromDate" and "strToDate" (Jet date literals).
int CalculateTotalsPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                        CReportTableStylesSet& styles);
// "CheckBeforeSalary": "strFromDate", "strToDate", "strToDateNext" and "nEmpID"; 1 when it
// warned (the salary components after it are not written).
int CheckBeforeSalaryPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                          CReportTableStylesSet& styles);
// "SalaryRuleIntervals": the row's columns 1 to 3 are the rule, the employee and the base amount.
int SalaryRuleIntervalsPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                            CReportTableStylesSet& styles);
// "CalcSalarySum": "strFromDate", "strToDate", "strToDateNext", "SaleDetailed", "DayDetailed".
int CalcSalarySumPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                      CReportTableStylesSet& styles);
