#include "clients/BonusTransferPages.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/EditEx.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "clients/ClientChooser.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WxDates.h"
#include "records/DialogLogic.h"
#include "records/RecListView.h"
#include "records/RecSpinButton.h"
#include "records/RecordsetDoc.h"

namespace {

const int kEmbeddedListRows = 20;

} // namespace

bool RunBonusTransferSheet(wxWindow* parent, bool isNew, int transferId, int clientId)
{
    BonusTransferValues stored;
    if (!isNew && !ReadBonusTransfer(transferId, stored))
    {
        // Deleted on another workstation since the list was read.
        ui::MessageBox(GetMessageText("bonus-transfer/not-found"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    auto* page = new CClientBonusTransfersPage();
    if (isNew)
        page->SetNewTransfer(true, clientId);
    else
        page->SetEditTransfer(transferId, clientId);
    CPageSheet sheet(parent, GetMessageText(isNew ? "bonus-transfer/new" : "bonus-transfer/edit"));
    if (!sheet.AddPage(page, wxString::FromUTF8("Передача бонусов")))
        return false;
    return sheet.Run();
}

// Transfers list

CBonusTransfersMainPage::CBonusTransfersMainPage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_BONUS_TRANSFERS_MAIN"), m_transfers(std::make_unique<CRecordsetDoc>())
{
    m_list = new CAutoRecListView(this, nullptr);
    m_list->SetInDialog(true);
    m_list->SetCacheRadius(kEmbeddedListRows);
    wxXmlResource::Get()->AttachUnknownControl("1078", m_list, this);
    m_list->SetDocument(m_transfers.get());
    m_list->SetLayoutKey("BonusTransfers");
    // No client's yet: the transfers of every client are not read to be filtered to one afterwards.
    if (m_transfers->OpenSql("SELECT * FROM BonusTransfersQuery", "[ClientFromID]=-1 OR [ClientToID]=-1"))
        m_list->OnInitialUpdate();
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnEditTransfer(); });
    FindWindow("1255")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNewTransfer(); });
    FindWindow("1204")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditTransfer(); });
    FindWindow("1256")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteTransfer(); });
}

CBonusTransfersMainPage::~CBonusTransfersMainPage()
{
    if (m_list)
        m_list->SetDocument(nullptr);
}

void CBonusTransfersMainPage::LoadRecord(db::Recordset& recordset)
{
    try
    {
        CRecPage::LoadRecord(recordset);
        m_clientId = GetFieldInt(recordset, "ID");
    }
    catch (const CUserException&)
    {
        m_clientId = -1;
        RequeryList();
        throw;
    }
    RequeryList();
}

void CBonusTransfersMainPage::RequeryList()
{
    db::Recordset* transfers = m_transfers->GetRecordset();
    if (!transfers || !transfers->IsOpen())
        return;
    try
    {
        m_transfers->SetFilter(wxString::Format("[ClientFromID]=%d OR [ClientToID]=%d", m_clientId, m_clientId));
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
}

int CBonusTransfersMainPage::GetChosenTransfer() const
{
    const std::vector<long> rows = m_list->GetSelectedRows();
    db::Recordset* transfers = m_transfers->GetRecordset();
    if (rows.empty() || !transfers || transfers->IsBOF() || transfers->IsEOF())
        return 0;
    transfers->SetAbsolutePosition(rows.front());
    return GetFieldInt(*transfers, "ID");
}

void CBonusTransfersMainPage::OnNewTransfer()
{
    if (m_clientId <= 0)
        return;
    if (RunBonusTransferSheet(this, true, 0, m_clientId))
        RequeryList();
}

void CBonusTransfersMainPage::OnEditTransfer()
{
    try
    {
        const int transfer = GetChosenTransfer();
        if (transfer == 0)
        {
            ui::MessageBox(GetMessageText("common/select-item"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
            return;
        }
        if (RunBonusTransferSheet(this, false, transfer, m_clientId))
            RequeryList();
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "error/cbonustransfermainpage/onedititembutton", wxString(), __FILE__, __LINE__);
    }
}

void CBonusTransfersMainPage::OnDeleteTransfer()
{
    int transfer = 0;
    try
    {
        transfer = GetChosenTransfer();
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
        return;
    }
    if (transfer == 0)
    {
        ui::MessageBox(GetMessageText("common/select-item"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    if (ui::MessageBox(GetMessageText("rec-doc/confirm-delete-record"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    DeleteBonusTransfer(transfer);
    RequeryList();
}

// One transfer

CClientBonusTransfersPage::CClientBonusTransfersPage() : CSheetPage("IDD_CLIENT_BONUS_TRANSFER")
{
    m_thisOffice = GetThisOfficeId();
    m_transfer.createDate = ole::DateTime::Now();
}

void CClientBonusTransfersPage::SetNewTransfer(bool isNew, int clientId)
{
    m_isNew = isNew;
    m_clientId = clientId;
}

void CClientBonusTransfersPage::SetEditTransfer(int transferId, int clientId)
{
    m_isNew = false;
    m_transferId = transferId;
    m_clientId = clientId;
}

void CClientBonusTransfersPage::OnInitDialog()
{
    m_client = XRCCTRL(*this, "1017", CDaoComboBox);
    m_clientCode = XRCCTRL(*this, "1164", CEditEx);
    m_office = XRCCTRL(*this, "1254", CDaoComboBox);
    m_date = XRCCTRL(*this, "1292", ui::DatePicker);
    m_within = XRCCTRL(*this, "1250", wxRadioButton);
    m_between = XRCCTRL(*this, "1251", wxRadioButton);
    m_receiving = XRCCTRL(*this, "1252", wxRadioButton);
    m_handing = XRCCTRL(*this, "1253", wxRadioButton);

    m_clientSpin = AttachClientChooser(m_clientCode, m_client, XRCID("1165"));

    const wxString client = IntToText(m_clientId);
    XRCCTRL(*this, "1138", wxTextCtrl)->ChangeValue(QueryString("SELECT Name FROM Offices WHERE ID={0}",
                                                                IntToText(m_thisOffice)));
    XRCCTRL(*this, "1004", wxTextCtrl)->ChangeValue(QueryString("SELECT Code FROM Clients WHERE ID={0}", client));
    XRCCTRL(*this, "1003", wxTextCtrl)
        ->ChangeValue(QueryString("SELECT NameForList FROM ClientsQuery WHERE ID={0}", client));

    m_office->Init(GetAppDatabase(), true);
    m_office->Fill("SELECT [ID], [Name] FROM [Offices]");
    m_office->SelectByKey(m_thisOffice);

    CRecSpinCtrl& spin = m_clientSpin->GetLogic();

    if (m_isNew)
    {
        spin.GoTo(wxString::Format("ID=%d", m_clientId), true);
        m_handing->SetValue(true);
        m_between->SetValue(true);
        OnBetweenSalons();
    }
    else if (ReadBonusTransfer(m_transferId, m_transfer))
    {
        if (m_transfer.clientToId == m_transfer.clientFromId)
        {
            (m_transfer.officeFromId == m_thisOffice ? m_handing : m_receiving)->SetValue(true);
            spin.GoTo(wxString::Format("ID=%d", m_transfer.clientFromId), true);
        }
        else if (m_clientId == m_transfer.clientToId)
        {
            m_receiving->SetValue(true);
            spin.GoTo(wxString::Format("ID=%d", m_transfer.clientFromId), true);
        }
        else
        {
            m_handing->SetValue(true);
            spin.GoTo(wxString::Format("ID=%d", m_transfer.clientToId), true);
        }
        if (m_transfer.officeFromId == m_thisOffice && m_transfer.officeToId == m_thisOffice)
        {
            m_within->SetValue(true);
            OnWithinSalon();
        }
        else
        {
            m_between->SetValue(true);
            OnBetweenSalons();
            m_office->SelectByKey(m_receiving->GetValue() ? m_transfer.officeFromId : m_transfer.officeToId);
        }
    }
    XRCCTRL(*this, "1257", wxTextCtrl)->ChangeValue(FormatDialogNumber(m_transfer.count, 7));
    m_date->SetDate(ui::ToWxDateTime(m_transfer.createDate));
    UpdateLabels();

    m_within->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnWithinSalon(); });
    m_between->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnBetweenSalons(); });
    m_receiving->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateLabels(); });
    m_handing->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateLabels(); });
}

void CClientBonusTransfersPage::OnWithinSalon()
{
    m_office->SelectByKey(m_thisOffice);
    m_office->Enable(false);
    m_clientCode->Enable(true);
    m_clientSpin->Enable(true);
    m_client->Enable(true);
    UpdateLabels();
}

void CClientBonusTransfersPage::OnBetweenSalons()
{
    m_office->Enable(true);
    m_clientCode->Enable(false);
    m_clientSpin->Enable(false);
    m_client->Enable(false);
    UpdateLabels();
}

void CClientBonusTransfersPage::SetLabel(const char* name, const char* key)
{
    if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(name)))
        label->SetLabel(GetMessageText(key));
}

void CClientBonusTransfersPage::UpdateLabels()
{
    const bool between = m_between->GetValue();
    const bool receiving = m_receiving->GetValue();
    if (between && receiving)
    {
        SetLabel("1258", "bonus-transfer/in-saloon");
        SetLabel("1261", "bonus-transfer/out-saloon");
    }
    else if (between)
    {
        SetLabel("1258", "bonus-transfer/out-saloon");
        SetLabel("1261", "bonus-transfer/in-saloon");
    }
    else
    {
        SetLabel("1258", "bonus-transfer/in-saloon");
        SetLabel("1261", "bonus-transfer/in-saloon");
    }
    SetLabel("1259", receiving ? "bonus-transfer/to-client" : "bonus-transfer/from-client");
    SetLabel("1260", receiving ? "bonus-transfer/from-client" : "bonus-transfer/to-client");
    Layout();
}

bool CClientBonusTransfersPage::OnKillActive()
{
    double count = 0;
    wxTextCtrl* countEdit = XRCCTRL(*this, "1257", wxTextCtrl);
    const bool number = ParseDialogNumber(countEdit->GetValue(), count);
    // The page keeps the count in single precision, as it is shown.
    count = static_cast<float>(count);
    const char* countRefusal = number ? CheckBonusTransferCount(count) : "common/enter-number";
    if (countRefusal)
    {
        ui::MessageBox(GetMessageText(countRefusal), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        countEdit->SetFocus();
        return false;
    }
    BonusTransferChoice choice;
    choice.withinSalon = m_within->GetValue();
    choice.receiving = m_receiving->GetValue();
    choice.currentClient = m_clientId;
    choice.otherClient = m_client->GetSelectedKey();
    choice.chosenOffice = m_office->GetSelectedKey();
    BonusTransferValues transfer;
    transfer.id = m_isNew ? 0 : m_transferId;
    transfer.count = count;
    transfer.createDate = ui::FromWxDate(m_date->GetDate(), m_transfer.createDate);
    const wxString refusal = MakeBonusTransferParties(choice, transfer);
    if (!refusal.empty())
    {
        ui::MessageBox(GetMessageText(refusal));
        if (choice.withinSalon)
            m_clientCode->SetFocus();
        else
            m_office->SetFocus();
        return false;
    }
    return SaveBonusTransfer(transfer);
}
