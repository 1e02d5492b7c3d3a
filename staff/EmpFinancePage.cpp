#include "staff/EmpFinancePage.h"

#include <wx/button.h>
#include <wx/xrc/xmlres.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "records/PageSheet.h"
#include "records/RecListView.h"
#include "records/RecordsetDoc.h"
#include "records/UpdateHints.h"
#include "staff/EmpFinanceAddPage.h"

namespace {

// The embedded lists of the card pages read 20 rows at a time.
const int kEmbeddedListRows = 20;

bool RunPaymentSheet(wxWindow* parent, const wxString& captionKey, CEmpFinanceAddPage* page)
{
    CPageSheet sheet(parent, GetMessageText(captionKey));
    if (!sheet.AddPage(page, CEmpFinanceAddPage::GetCaption()))
        return false;
    return sheet.Run();
}

} // namespace

bool RunNewPaymentSheet(wxWindow* parent, int employeeId)
{
    auto* page = new CEmpFinanceAddPage();
    page->GetPayment().SetNewRecord(employeeId);
    return RunPaymentSheet(parent, "dlg/new-money", page);
}

bool RunEditPaymentSheet(wxWindow* parent, int paymentId)
{
    auto page = std::make_unique<CEmpFinanceAddPage>();
    if (!PrepareEditPayment(page->GetPayment(), paymentId))
        return false;
    return RunPaymentSheet(parent, "dlg/edit-money", page.release());
}

bool RunSalaryPaymentSheet(wxWindow* parent, int employeeId, const wxString& fromLiteral,
                           const wxString& toLiteral)
{
    auto page = std::make_unique<CEmpFinanceAddPage>();
    if (!PrepareSalaryPayment(page->GetPayment(), employeeId, fromLiteral, toLiteral))
        return false;
    return RunPaymentSheet(parent, "dlg/edit-money", page.release());
}

CEmpFinancePage::CEmpFinancePage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_EMP_FINANCE"), m_payments(std::make_unique<CRecordsetDoc>())
{
    m_list = new CAutoRecListView(this, nullptr);
    m_list->SetInDialog(true);
    m_list->SetCacheRadius(kEmbeddedListRows);
    wxXmlResource::Get()->AttachUnknownControl("1078", m_list, this);
    m_list->SetDocument(m_payments.get());
    m_list->SetLayoutKey("EmpFinance");
    if (m_payments->OpenSql("SELECT * FROM EmpFinanceQuery"))
        m_list->OnInitialUpdate();
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnEditPayment(); });
    // Insert and Delete in the list act as the page's buttons, not on the list's own rows.
    m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_INSERT)
            OnNewPayment();
        else if (event.GetKeyCode() == WXK_DELETE)
            OnDeletePayment();
        else
            event.Skip();
    });
    FindWindow("1086")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNewPayment(); });
    FindWindow("1204")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditPayment(); });
    FindWindow("1085")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeletePayment(); });
}

CEmpFinancePage::~CEmpFinancePage()
{
    // The list listens to the document: it goes first.
    if (m_list)
        m_list->SetDocument(nullptr);
}

void CEmpFinancePage::LoadRecord(db::Recordset& recordset)
{
    try
    {
        CRecPage::LoadRecord(recordset);
        m_employeeId = GetFieldInt(recordset, "ID");
    }
    catch (const CUserException&)
    {
        m_employeeId = -1;
        RequeryList();
        throw;
    }
    RequeryList();
}

void CEmpFinancePage::RequeryList()
{
    db::Recordset* payments = m_payments->GetRecordset();
    if (!payments || !payments->IsOpen())
        return;
    try
    {
        // Requeried and shown again (the list hears the document's hint).
        m_payments->SetFilter(wxString::Format("EmployeeID=%d", m_employeeId));
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
}

int CEmpFinancePage::GetChosenPayment() const
{
    const std::vector<long> rows = m_list->GetSelectedRows();
    db::Recordset* payments = m_payments->GetRecordset();
    if (rows.empty() || !payments || payments->IsBOF() || payments->IsEOF())
        return 0;
    payments->SetAbsolutePosition(rows.front());
    return GetFieldInt(*payments, "ID");
}

void CEmpFinancePage::OnNewPayment()
{
    db::Recordset* employees = GetRecordset();
    if (!employees || employees->IsBOF() || employees->IsEOF() || m_employeeId < 0)
        return;
    try
    {
        if (RunNewPaymentSheet(this, m_employeeId))
            RequeryList();
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "error/cempfinancepage/onaddadvancebutton", wxString(), "EmpFinancePage", __LINE__);
    }
}

void CEmpFinancePage::OnEditPayment()
{
    int payment = 0;
    try
    {
        payment = GetChosenPayment();
        if (payment == 0)
        {
            ui::MessageBox(GetMessageText("common/select-item"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
            return;
        }
        if (RunEditPaymentSheet(this, payment))
            RequeryList();
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "error/cempfinancepage/onedititembutton", wxString(), "EmpFinancePage", __LINE__);
    }
}

void CEmpFinancePage::OnDeletePayment()
{
    const int payment = GetChosenPayment();
    if (payment == 0)
    {
        ui::MessageBox(GetMessageText("common/select-item"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    if (ui::MessageBox(GetMessageText("rec-doc/confirm-delete-record"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    ExecSql("DELETE FROM EmpPayments WHERE ID={0}", IntToText(payment));
    RequeryList();
}
