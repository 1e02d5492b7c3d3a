/*
 * Lists the sales plans of the employee shown in the card and opens or deletes the selected one.
 * The constructor builds the columns and opens one snapshot; LoadRecord takes the employee's
 * number and FillPlansList reads that employee's plans through the snapshot. Each list row carries
 * its plan number as item data, which editing and deleting get back through GetSelectedPlan. Both
 * refill the list afterwards, so it shows what the tables hold.
 */
#include "staff/EmpPlansPage.h"

#include <wx/button.h>
#include <wx/listctrl.h>

#include "app/AppDatabase.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "records/PageSheet.h"
#include "staff/EmpPlansAddPage.h"

CEmpPlansPage::CEmpPlansPage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_EMP_PLANS")
{
    m_list = dynamic_cast<wxListCtrl*>(FindWindow("1078"));
    const wxString date = wxString::FromUTF8("Дата");
    const wxString bound = wxString::FromUTF8("Граница");
    // Wide enough for a day and a bound of six digits in this toolkit's font.
    m_list->InsertColumn(0, date, wxLIST_FORMAT_RIGHT, 85);
    // Interval i takes columns 1 + 2i and 2 + 2i: the first 1 and 2, the fifth 9 and 10. This is
    // the order in which FormatPlanListRow returns its texts.
    for (int i = 0; i < kPlanIntervalRows; ++i)
    {
        m_list->InsertColumn(1 + 2 * i, bound, wxLIST_FORMAT_RIGHT, 85);
        m_list->InsertColumn(2 + 2 * i, "%", wxLIST_FORMAT_RIGHT, 45);
    }
    // If opening fails, the page is still built; FillPlansList finds the snapshot not open and
    // leaves the list empty.
    if (db::Database* database = GetAppDatabase())
    {
        try
        {
            m_plans.Open(*database);
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "error/cempfinancepage/filllistctrl", wxString(), "EmpPlansPage", __LINE__);
        }
    }
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OpenPlan(false); });
    FindWindow("1025")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenPlan(true); });
    FindWindow("1024")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenPlan(false); });
    FindWindow("1023")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeletePlan(); });
}

void CEmpPlansPage::LoadRecord(db::Recordset& recordset)
{
    try
    {
        CRecPage::LoadRecord(recordset);
        m_employeeId = GetFieldInt(recordset, "ID");
    }
    catch (const CUserException&)
    {
        // With no employee, -1 keeps OpenPlan from doing anything, and the emptied list leaves no
        // plan of the previous employee to select. The exception goes on to the caller.
        m_employeeId = -1;
        m_list->DeleteAllItems();
        throw;
    }
    FillPlansList();
}

void CEmpPlansPage::FillPlansList()
{
    // Repainting is held back while rows are added. The catch below sits before Thaw, so a
    // database error does not leave the list frozen.
    m_list->Freeze();
    m_list->DeleteAllItems();
    try
    {
        if (m_plans.IsOpen())
        {
            for (const EmpPlanListRow& plan : m_plans.Read(m_employeeId))
            {
                const std::vector<wxString> texts = FormatPlanListRow(plan);
                // Appending at the end keeps the order in which Read returned the plans.
                const long item = m_list->InsertItem(m_list->GetItemCount(), texts.front());
                m_list->SetItemData(item, plan.planId);
                for (size_t column = 1; column < texts.size(); ++column)
                    m_list->SetItem(item, int(column), texts[column]);
            }
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "error/cempfinancepage/filllistctrl", wxString(), "EmpPlansPage", __LINE__);
    }
    m_list->Thaw();
}

int CEmpPlansPage::GetSelectedPlan() const
{
    const long item = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // 0 stands for no selection, and both callers test for it before using the number.
    return item < 0 ? 0 : static_cast<int>(m_list->GetItemData(item));
}

void CEmpPlansPage::OpenPlan(bool isNew)
{
    if (m_employeeId < 0)
        return;
    // The pointer owns the page until it is released to the sheet, so the early return without a
    // selection frees it.
    auto page = std::make_unique<CEmpPlansAddPage>();
    if (isNew)
    {
        page->GetPlan().SetNewPlan(m_employeeId);
    }
    else
    {
        const int plan = GetSelectedPlan();
        if (plan == 0)
        {
            ui::MessageBox(GetMessageText("common/select-item"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
            return;
        }
        page->GetPlan().SetEditPlan(m_employeeId, plan);
    }
    // The caption is the text of the key "План продаж", or the key itself.
    CPageSheet sheet(this, GetMessageText(wxString::FromUTF8("План продаж")));
    // The sheet runs only if the page was added, and the list is read again only if Run reports
    // success.
    if (sheet.AddPage(page.release(), CEmpPlansAddPage::GetCaption()) && sheet.Run())
        FillPlansList();
}

void CEmpPlansPage::OnDeletePlan()
{
    const int plan = GetSelectedPlan();
    if (plan == 0)
    {
        ui::MessageBox(GetMessageText("common/select-item"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    // No is the default button, and any answer but Yes leaves the plan alone.
    if (ui::MessageBox(GetMessageText("rec-doc/confirm-delete-record"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    DeleteEmpPlan(plan);
    // Refilled whether or not the delete succeeded, which also drops a plan that was deleted
    // elsewhere.
    FillPlansList();
}
