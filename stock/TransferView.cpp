#include "stock/TransferView.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dateevt.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WxDates.h"
#include "records/RecSpinButton.h"
#include "records/UpdateHints.h"
#include "stock/TransferDoc.h"
#include "stock/TransferLines.h"

namespace {

template <typename T>
T* Control(wxWindow* form, const char* name)
{
    return form ? dynamic_cast<T*>(wxWindow::FindWindowByName(name, form)) : nullptr;
}

} // namespace

CTransferView::CTransferView(wxWindow* parent, CTransferDoc& document)
    : CMasterRecView(parent, document, "IDD_TRANSFER"), m_transfer(document)
{
    wxWindow* form = GetForm();
    if (!form)
        return;
    m_totals = Control<wxTextCtrl>(form, "1130");
    m_destination = Control<CDaoComboBox>(form, "1133");
    m_source = Control<CDaoComboBox>(form, "1138");
    m_employee = Control<CDaoComboBox>(form, "1131");
    m_comments = Control<wxTextCtrl>(form, "1072");
    m_date = Control<ui::DatePicker>(form, "1030");
    m_employeeCode = Control<wxTextCtrl>(form, "1090");
    m_number = Control<wxTextCtrl>(form, "1015");
    m_time = Control<wxTimePickerCtrl>(form, "1031");
    m_stocktaking = Control<wxCheckBox>(form, "1139");
    m_payDate = Control<ui::DatePicker>(form, "1296");
    m_paid = Control<wxCheckBox>(form, "1295");
    m_draft = Control<wxCheckBox>(form, "1314");
    m_incoming = Control<wxTextCtrl>(form, "1016");
    m_fill = Control<wxButton>(form, "1282");
    m_order = Control<wxButton>(form, "1283");
    m_sourceLabel = wxWindow::FindWindowByName("1140", form);
    if (!m_totals || !m_destination || !m_source || !m_employee || !m_comments || !m_date || !m_employeeCode ||
        !m_number || !m_time || !m_stocktaking || !m_payDate || !m_paid || !m_draft || !m_incoming || !m_fill ||
        !m_order)
    {
        ReportError("The invoice header form lacks controls.", __FILE__, __LINE__);
        return;
    }
    m_incoming->SetMaxLength(20);

    wxFont bold = m_totals->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_totals->SetFont(bold);

    // The spin steps through the employees beside their code.
    m_employeeSpin = new CRecSpinButton(m_employeeCode->GetParent(), XRCID("1134"));
    if (wxSizer* codeRow = m_employeeCode->GetContainingSizer())
        codeRow->Add(m_employeeSpin, 0, wxALIGN_CENTER_VERTICAL);
    m_employeeSpin->SetBuddy(m_employeeCode);

    db::Database* database = GetAppDatabase();
    m_employee->Init(database, true);
    m_employee->Fill("SELECT [ID], [NameForList] FROM [EmployeesQueryWork]");
    m_source->Init(database, true);
    m_source->Fill("SELECT [ID], [NameForList] FROM [PlacesQuery] WHERE [IsFrom]=True");
    m_destination->Init(database, true);
    FillDestinations(false);
    CRecSpinCtrl& spin = m_employeeSpin->GetLogic();
    spin.Open(database, "SELECT [Code], [NameForList] FROM [EmployeesQueryWork]");
    spin.SetFindOptions("[Code]={0}", "[Code] LIKE {1}", "SELECT * FROM EmployeesQueryWork WHERE ([Code] LIKE {1})",
                        "EmpChoice", GetMessageText("common/errors/invalid-worker-code"), false);
    spin.BindField(1, m_employee->GetId(), wxString());

    m_employee->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        OnEmployeeChosen();
        event.Skip();
    });
    m_date->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& event) {
        m_transfer.SetInvoiceDate(ui::FromWxDate(m_date->GetDate()));
        event.Skip();
    });
    m_source->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        UpdatePaymentFields();
        m_transfer.SetSourcePlace(m_source->GetCurrentIndex() >= 0 ? m_source->GetSelectedKey() : -1);
        event.Skip();
    });
    m_stocktaking->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SwitchStocktaking(); });
    m_fill->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFill(); });
    m_order->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOrder(); });

}

void CTransferView::OnInitialUpdate()
{
    if (!m_totals)
        return;
    try
    {
        db::Recordset* master = m_transfer.GetMasterRecordset();
        if (master->IsOpen() && (master->GetEditMode() == db::Recordset::EditMode::Add ||
                                 (!master->IsBOF() && !master->IsEOF())))
            LoadFromRecord(*master);
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
    // The read-only form shows the invoice and takes nothing in.
    if (m_transfer.IsReadOnly())
    {
        for (wxWindow* control : GetForm()->GetChildren())
            if (control != m_totals && control != m_number && !dynamic_cast<wxStaticText*>(control))
                control->Enable(false);
    }
}

void CTransferView::FillDestinations(bool stocktaking)
{
    // Only places that keep balances can be counted.
    m_destination->Fill(stocktaking ? "SELECT [ID], [NameForList] FROM [PlacesQuery] WHERE [IsTo]=True AND "
                                       "[HasBalance]=True"
                                     : "SELECT [ID], [NameForList] FROM [PlacesQuery] WHERE [IsTo]=True");
}

void CTransferView::UpdatePaymentFields()
{
    const bool purchase = m_source->GetCurrentIndex() >= 0 && IsPurchasePlace(m_source->GetSelectedKey());
    const bool editable = purchase && !m_transfer.IsReadOnly();
    m_paid->Enable(editable);
    m_payDate->Enable(editable);
    if (!purchase)
        m_paid->SetValue(false);
}

void CTransferView::SwitchStocktaking()
{
    const bool stocktaking = m_stocktaking->GetValue();
    if (stocktaking)
        m_source->SetSelection(wxNOT_FOUND);
    m_source->Enable(!stocktaking);
    if (m_sourceLabel)
        m_sourceLabel->Enable(!stocktaking);
    m_fill->Enable(stocktaking && !m_transfer.IsReadOnly());
    m_transfer.SetStocktaking(stocktaking);
    m_transfer.SetSourcePlace(m_source->GetCurrentIndex() >= 0 ? m_source->GetSelectedKey() : -1);
    const int destination = m_destination->GetCurrentIndex() >= 0 ? m_destination->GetSelectedKey() : -1;
    FillDestinations(stocktaking);
    if (destination >= 0)
        m_destination->SelectByKey(destination);
    UpdatePaymentFields();
}

void CTransferView::OnEmployeeChosen()
{
    if (m_employee->GetCurrentIndex() < 0)
        return;
    db::Database* database = GetAppDatabase();
    if (database)
        m_employeeCode->ChangeValue(SelectString(
            *database, wxString::Format("SELECT [Code] FROM [Employees] WHERE [ID]=%d", m_employee->GetSelectedKey())));
}

void CTransferView::LoadFromRecord(db::Recordset& master)
{
    if (!m_totals)
        return;
    m_number->ChangeValue(IntToText(GetFieldInt(master, "ID")));
    ole::DateTime time = GetFieldDate(master, "Time");
    if (!time.IsValid())
        time = ole::DateTime::Now();
    m_date->SetDate(ui::ToWxDateTime(ole::DateTime(time.GetYear(), time.GetMonth(), time.GetDay())));
    m_time->SetValue(ui::ToWxDateTime(time));
    const bool stocktaking = GetFieldBool(master, "IsStocktaking");
    m_stocktaking->SetValue(stocktaking);
    m_transfer.SetStocktaking(stocktaking);
    m_comments->ChangeValue(GetFieldString(master, "Comments"));
    db::Database* database = GetAppDatabase();
    m_employee->Refill();
    m_employee->SelectFromField(master, "EmployeeID");
    m_employeeCode->ChangeValue(
        database ? SelectString(*database, wxString::Format("SELECT [Code] FROM [Employees] WHERE [ID]=%d",
                                                            GetFieldInt(master, "EmployeeID")))
                 : wxString());
    m_source->Refill();
    if (IsFieldNull(master, "FromID"))
        m_source->SetSelection(wxNOT_FOUND);
    else
        m_source->SelectFromField(master, "FromID");
    m_transfer.SetSourcePlace(m_source->GetCurrentIndex() >= 0 ? m_source->GetSelectedKey() : -1);
    m_transfer.SetInvoiceDate(ui::FromWxDate(m_date->GetDate()));
    m_paid->SetValue(GetFieldBool(master, "IsPaid"));
    m_draft->SetValue(GetFieldBool(master, "IsDraft"));
    const ole::DateTime payDate = GetFieldDate(master, "PayDate");
    m_payDate->SetDate(ui::ToWxDateTime(payDate.IsValid() ? payDate : ole::DateTime::Now()));
    FillDestinations(stocktaking);
    if (IsFieldNull(master, "ToID"))
        m_destination->SetSelection(wxNOT_FOUND);
    else
        m_destination->SelectFromField(master, "ToID");
    m_incoming->ChangeValue(GetFieldString(master, "IncomingNumber"));
    m_employeeSpin->GetLogic().GoTo(CRecSpinCtrl::MakeCriteria("[Code]={0}", m_employeeCode->GetValue()), false);

    if (!m_transfer.IsReadOnly())
    {
        m_source->Enable(!stocktaking);
        if (m_sourceLabel)
            m_sourceLabel->Enable(!stocktaking);
        m_fill->Enable(stocktaking);
        // An automatic invoice stays what it was made as.
        m_stocktaking->Enable(!m_transfer.IsMarkSales());
    }
    UpdatePaymentFields();
    ShowTotals();
}

void CTransferView::SaveToRecord(db::Recordset& master)
{
    if (!m_totals)
        return;
    CMasterRecView::SaveToRecord(master);
    const bool stocktaking = m_stocktaking->GetValue();
    const int employee = m_employee->GetCurrentIndex() >= 0 ? m_employee->GetSelectedKey() : -1;
    const int source = !stocktaking && m_source->GetCurrentIndex() >= 0 ? m_source->GetSelectedKey() : -1;
    const int destination = m_destination->GetCurrentIndex() >= 0 ? m_destination->GetSelectedKey() : -1;
    const TransferHeaderRefusal refusal = CheckTransferHeader(employee, source, destination, stocktaking);
    if (!refusal.key.empty())
    {
        ui::MessageBox(GetMessageText(refusal.key), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        if (wxWindow* control = wxWindow::FindWindowByName(IntToText(refusal.control), GetForm()))
            control->SetFocus();
        throw CUserException();
    }
    const wxDateTime day = m_date->GetDate();
    const wxDateTime time = m_time->GetValue();
    if (day.IsValid() && time.IsValid())
        SetFieldDateOrNull(master, "Time",
                           ole::DateTime(day.GetYear(), day.GetMonth() + 1, day.GetDay(), time.GetHour(),
                                         time.GetMinute(), time.GetSecond()),
                           false);
    else
        SetFieldNull(master, "Time");
    SetFieldBool(master, "IsStocktaking", stocktaking);
    SetFieldStringIfChanged(master, "Comments", m_comments->GetValue(), true);
    SetFieldInt(master, "EmployeeID", employee);
    if (source < 0)
        SetFieldNull(master, "FromID");
    else
        SetFieldInt(master, "FromID", source);
    SetFieldInt(master, "ToID", destination);
    if (IsPurchasePlace(source))
    {
        SetFieldBool(master, "IsPaid", m_paid->GetValue());
        SetFieldDateOrNull(master, "PayDate", ui::FromWxDate(m_payDate->GetDate()), false);
    }
    SetFieldBool(master, "IsDraft", m_draft->GetValue());
    SetFieldStringIfChanged(master, "IncomingNumber", m_incoming->GetValue().Left(20), true);
    m_transfer.SetStocktaking(stocktaking);
}

void CTransferView::OnUpdate(long hintValue, void* hintObject)
{
    CMasterRecView::OnUpdate(hintValue, hintObject);
    if ((hintValue & hint::kDetailAdded) && m_totals)
        ShowTotals();
}

void CTransferView::ShowTotals()
{
    if (m_totals)
        m_totals->ChangeValue(m_transfer.GetTotalsText());
}

void CTransferView::OnFill()
{
    if (m_destination->GetCurrentIndex() < 0)
    {
        ui::MessageBox(GetMessageText("transfer/should-specify-destination-stocktaking"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        m_destination->SetFocus();
        return;
    }
    if (ui::MessageBox(GetMessageText("transfer/lines-deleted-question"), wxString(),
                       ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK)
        m_transfer.FillStocktakingFromStock(m_destination->GetSelectedKey());
    ShowTotals();
}

void CTransferView::OnOrder()
{
    if (m_destination->GetCurrentIndex() < 0)
    {
        ui::MessageBox(wxString::FromUTF8("Следует указать склад назначение"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        m_destination->SetFocus();
        return;
    }
    if (QueryExists("SELECT * FROM [TransfersDetails] WHERE TransferID={0}", IntToText(m_transfer.GetHeaderId())) &&
        ui::MessageBox(wxString::FromUTF8("Перед формированием заказа строки документа будут удалены."), wxString(),
                       ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
        return;
    m_transfer.FillOrderBelowMinimalRest(m_destination->GetSelectedKey());
    ShowTotals();
}
