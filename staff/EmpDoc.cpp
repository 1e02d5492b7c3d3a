#include "staff/EmpDoc.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "platform/ui/MessageBox.h"
#include "staff/EmployeesSet.h"

namespace {

// The employee's sales plans and their intervals; false after a reported failure.
bool DeleteEmployeePlans(int employeeId)
{
    const wxString id = IntToText(employeeId);
    return ExecSql("DELETE FROM EmpPlansIntervals WHERE PlanID IN (SELECT ID FROM EmpPlans WHERE EmployeeID={0})",
                   id) &&
           ExecSql("DELETE FROM EmpPlans WHERE EmployeeID={0}", id);
}

} // namespace

CEmpDoc::CEmpDoc(EmpPageMaker pageMaker) : m_pageMaker(std::move(pageMaker)) {}

std::unique_ptr<db::Recordset> CEmpDoc::CreateRecordset()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        throw db::Exception(0, "No database is open.");
    auto recordset = std::make_unique<CEmployeesSet>(*database);
    // The list's order, asked before the rows are read.
    const wxString sort = GetOpenSort();
    if (!sort.empty())
        recordset->SetSort(sort);
    recordset->Open();
    return recordset;
}

std::vector<EmpCardPage> CEmpDoc::GetCardPages()
{
    std::vector<EmpCardPage> pages = {EmpCardPage::Private, EmpCardPage::Work};
    db::Recordset* recordset = GetRecordset();
    if (recordset && recordset->GetEditMode() != db::Recordset::EditMode::Add)
    {
        pages.push_back(EmpCardPage::Finance);
        pages.push_back(EmpCardPage::Plans);
    }
    return pages;
}

void CEmpDoc::AddPages(wxBookCtrlBase* sheet)
{
    CRecordsetDoc::AddPages(sheet);
    if (!m_pageMaker)
        return;
    for (EmpCardPage page : GetCardPages())
        m_pageMaker(page, sheet, *this);
}

void CEmpDoc::InitNewRecord(db::Recordset& recordset)
{
    CRecordsetDoc::InitNewRecord(recordset);
    recordset.SetFieldValue("Code", ole::Variant(IntToText(GetFieldInt(recordset, "ID"))));
}

wxString CEmpDoc::GetRecordName()
{
    return GetCurrentRowText("NameForList");
}

wxString FindEmployeeReferences(int employeeId)
{
    // The archive keeps the cards, lines and invoices of the working tables; the older service
    // window keeps its cards as lines with no card row. A row that names the employee in either
    // column makes one line of the message.
    const wxString eitherColumn = wxString::Format("ClientEmployeeID=%d OR EmployeeID", employeeId);
    const wxString headless = "NOT EXISTS (SELECT * FROM SalesMaster AS sm WHERE sm.ID=Sales.[Number])";
    const wxString headlessLine =
        wxString::Format("%s AND ClientEmployeeID=%d OR %s AND EmployeeID", headless, employeeId, headless);
    const std::vector<wxString> tables = {"SalesMaster", "SalesMaster",    "Transfers", "EmpPayments",
                                          "Advances",    "Reminders",      "Users",     "WorkDays",
                                          "Sales",       "ArcSalesMaster", "ArcSales",  "ArcTransfers"};
    const std::vector<wxString> columns = {"EmployeeID",  "ClientEmployeeID", "EmployeeID",  "EmployeeID",
                                           "EmployeeID",  "EmployeeID",       "EmployeeID",  "EmployeeID",
                                           headlessLine,  eitherColumn,       eitherColumn, "EmployeeID"};
    return FindRecordReferences(tables, columns, "employees/cannot-delete/begin", employeeId, wxString());
}

bool CEmpDoc::RefuseReferencedEmployee(db::Recordset& recordset)
{
    const wxString references = FindEmployeeReferences(GetFieldInt(recordset, "ID"));
    if (references.empty())
        return false;
    ui::MessageBox(references, wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return true;
}

bool CEmpDoc::ConfirmDelete()
{
    db::Recordset* recordset = GetRecordset();
    if (RefuseReferencedEmployee(*recordset))
        return false;
    return CRecordsetDoc::ConfirmDelete();
}

bool CEmpDoc::CanDeleteRecord(db::Recordset& recordset)
{
    return !RefuseReferencedEmployee(recordset);
}

bool CEmpDoc::OnDeleteRecord(db::Recordset& recordset)
{
    const int employeeId = GetFieldInt(recordset, "ID");
    const wxString references = FindEmployeeReferences(employeeId);
    if (!references.empty())
    {
        RefuseAfterwards(references);
        return false;
    }
    // Plans name nobody else and are worth nothing without their employee; left behind, they
    // would be taken over by a later employee who gets the same number.
    return DeleteEmployeePlans(employeeId);
}
