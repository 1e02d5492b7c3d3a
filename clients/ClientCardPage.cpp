#include "clients/ClientCardPage.h"

#include <wx/button.h>
#include <wx/combo.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "clients/ClientCardActions.h"
#include "clients/ClientCards.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WxDates.h"
#include "records/DialogLogic.h"
#include "records/RecListView.h"
#include "records/RecordsetDoc.h"
#include "records/UpdateHints.h"
#include "reports/ReportCommandExecuter.h"

namespace {

// The embedded lists of the editor's pages read 20 rows at a time.
const int kEmbeddedListRows = 20;

bool AskYesNo(const wxString& text)
{
    return ui::MessageBox(text, wxString(), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDYES;
}

wxTextCtrl* TextOf(const wxWindow* page, const char* name)
{
    return dynamic_cast<wxTextCtrl*>(page->FindWindow(name));
}

} // namespace

bool RunClientCardSheet(wxWindow* parent, bool isNew, int clientId, int cardId)
{
    CPageSheet sheet(parent, GetMessageText(isNew ? "dlg/create-client-card" : "dlg/edit-client-card"));
    if (!sheet.AddPage(new CClientCardProperty(isNew, clientId, cardId),
                       wxString::FromUTF8("Карта постоянного клиента")))
        return false;
    return sheet.Run();
}

// Cards page

CClientCardPage::CClientCardPage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_CLIENT_CARD"), m_cards(std::make_unique<CRecordsetDoc>())
{
    m_list = new CAutoRecListView(this, nullptr);
    m_list->SetInDialog(true);
    m_list->SetCacheRadius(kEmbeddedListRows);
    wxXmlResource::Get()->AttachUnknownControl("1288", m_list, this);
    m_list->SetDocument(m_cards.get());
    m_list->SetLayoutKey("ClientCards");
    // No client's yet: the cards of every client are not read to be filtered to one afterwards.
    if (m_cards->OpenSql("SELECT * FROM ClientsCardsQuery", "[ClientID]=-1"))
        m_list->OnInitialUpdate();
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        UpdateButtons();
        event.Skip();
    });
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        UpdateButtons();
        if (m_currentCard != -1)
            OnEditCard();
    });

    m_percent = TextOf(this, "1032");
    WatchChanges(m_percent);
    m_programme = dynamic_cast<CDaoComboBox*>(FindWindow("1321"));
    m_programme->Init(GetAppDatabase(), true);
    m_programme->Fill("SELECT [ID],[Name] FROM [Discounts] ORDER BY ID", true);
    m_programme->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        SetModified(true);
        event.Skip();
    });

    const std::pair<const char*, void (CClientCardPage::*)()> buttons[] = {
        {"1178", &CClientCardPage::OnCreateCard},  {"1209", &CClientCardPage::OnEditCard},
        {"1210", &CClientCardPage::OnDeleteCard},  {"1179", &CClientCardPage::OnCloseCard},
        {"1181", &CClientCardPage::OnRecalculate}, {"1176", &CClientCardPage::OnCardSalesMonth},
        {"1180", &CClientCardPage::OnCardSalesAll},
    };
    for (const auto& [name, handler] : buttons)
        FindWindow(name)->Bind(wxEVT_BUTTON, [this, handler = handler](wxCommandEvent&) { (this->*handler)(); });
}

void CClientCardPage::OnSetActive()
{
    CRecPage::OnSetActive();
    // Transfers and sales change the balances meanwhile: the list is read again when it shows.
    if (m_clientId <= 0 || !m_cards->GetRecordset())
        return;
    try
    {
        m_cards->SetFilter(wxString::Format("[ClientID]=%d", m_clientId));
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
    UpdateButtons();
}

CClientCardPage::~CClientCardPage()
{
    // The list listens to the document: it goes first.
    if (m_list)
        m_list->SetDocument(nullptr);
}

void CClientCardPage::LoadRecord(db::Recordset& recordset)
{
    try
    {
        CRecPage::LoadRecord(recordset);
    }
    catch (const CUserException&)
    {
        m_clientId = -1;
        m_percent->ChangeValue(wxString());
        if (m_cards->GetRecordset())
            m_cards->SetFilter("[ClientID]=-1");
        UpdateButtons();
        throw;
    }
    m_clientId = GetFieldInt(recordset, "ID");
    m_percent->ChangeValue(FormatDialogNumber(static_cast<float>(GetFieldDouble(recordset, "Discount") * 100.0), 7));
    m_programme->SelectFromField(recordset, "DiscountsID");
    try
    {
        if (m_cards->GetRecordset())
            m_cards->SetFilter(wxString::Format("[ClientID]=%d", m_clientId));
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
    UpdateButtons();
}

void CClientCardPage::SaveRecord(db::Recordset& recordset)
{
    CRecPage::SaveRecord(recordset);
    double percent = 0;
    if (!ParseDialogNumber(m_percent->GetValue(), percent))
    {
        ui::MessageBox(GetMessageText("common/enter-number"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        FocusDlgItem(m_percent, true);
        throw CUserException();
    }
    // Kept as the page shows it, single precision: 7.5 % is 0.075.
    SetFieldFloat(recordset, "Discount", static_cast<float>(static_cast<float>(percent) * 0.01f));
    SetFieldInt(recordset, "DiscountsID", m_programme->GetSelectedKey());
}

void CClientCardPage::UpdateButtons()
{
    m_currentCard = -1;
    db::Recordset* cards = m_cards->GetRecordset();
    long row = m_list->GetFocusedItem();
    if (row < 0 && !m_list->GetSelectedRows().empty())
        row = m_list->GetSelectedRows().front();
    const bool onRow = cards && cards->IsOpen() && row >= 0;
    if (onRow)
    {
        try
        {
            cards->SetAbsolutePosition(row);
            m_currentCard = GetFieldInt(*cards, "ID");
        }
        catch (const db::Exception&)
        {
            m_currentCard = -1;
        }
    }
    FindWindow("1178")->Enable(m_clientId > 0 && CanCreateClientCard(m_clientId));
    const bool card = onRow && !cards->IsBOF() && !cards->IsEOF() && m_currentCard != -1;
    for (const char* name : {"1181", "1210", "1209", "1176", "1180"})
        FindWindow(name)->Enable(card);
    FindWindow("1179")->Enable(card && !IsClientCardClosed(m_currentCard));
}

void CClientCardPage::Reload()
{
    db::Recordset* clients = GetRecordset();
    if (!clients)
        return;
    try
    {
        // The discount and programme the user changed stay as typed; the cards are read again.
        if (IsChanged())
        {
            if (m_cards->GetRecordset())
                m_cards->SetFilter(wxString::Format("[ClientID]=%d", m_clientId));
            UpdateButtons();
            return;
        }
        Load(*clients);
    }
    catch (const CUserException&)
    {
    }
    catch (const db::Exception&)
    {
        ui::MessageBox(GetMessageText("client-card/errors/in-update-card-info"));
    }
}

void CClientCardPage::OpenCardDialog(bool isNew)
{
    if (m_clientId <= 0)
        return;
    if (!isNew && !ClientCardExists(m_currentCard))
    {
        // Deleted on another workstation since the list was read.
        TellClientCardGone();
        Reload();
        return;
    }
    if (!RunClientCardSheet(this, isNew, m_clientId, m_currentCard))
        return;
    // The card's number may have become the client's code, which the journal's list shows.
    if (CRecordsetDoc* clients = GetDocument())
        clients->UpdateViews(nullptr, hint::kListRefill);
    Reload();
}

void CClientCardPage::OnCreateCard()
{
    OpenCardDialog(true);
}

void CClientCardPage::OnEditCard()
{
    if (m_currentCard != -1)
        OpenCardDialog(false);
}

void CClientCardPage::OnRecalculate()
{
    if (m_currentCard == -1)
        return;
    if (ui::MessageBox(GetMessageText("client-card/confirm-recalculate"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        RecalcClientCardFrom(m_currentCard, true);
}

void CClientCardPage::OnDeleteCard()
{
    if (m_currentCard == -1 || !DeleteClientCard(m_clientId, m_currentCard))
        return;
    Reload();
    if (!HasOpenClientCard(m_clientId) &&
        AskYesNo(wxString::FromUTF8("У клиента больше нет активных карт! \nСоздать новую карту?")))
        OnCreateCard();
}

void CClientCardPage::OnCloseCard()
{
    if (m_currentCard == -1)
        return;
    if (!CloseClientCard(m_currentCard))
    {
        // A card closed on another workstation meanwhile can be closed no more.
        UpdateButtons();
        return;
    }
    Reload();
    if (AskYesNo(wxString::FromUTF8("У клиента нет активных карт! \nСоздать новую карту?")))
        OnCreateCard();
}

void CClientCardPage::OnCardSalesMonth()
{
    if (m_currentCard != -1)
        RunProgramReportCommand(MakeCardSalesMonthCommand(m_currentCard, ole::DateTime::Today()), nullptr);
}

void CClientCardPage::OnCardSalesAll()
{
    if (m_currentCard != -1)
        RunProgramReportCommand(MakeCardSalesAllCommand(m_currentCard), nullptr);
}

// Card dialog

CClientCardProperty::CClientCardProperty(bool isNew, int clientId, int cardId)
    : CSheetPage("IDD_CLIENT_CARD_PROPERTY")
{
    m_card.isNew = isNew;
    m_card.clientId = clientId;
    m_card.cardId = isNew ? 0 : cardId;
    m_card.createDate = ole::DateTime::Now();
    m_card.closeDate = ole::DateTime::Now();
}

void CClientCardProperty::OnInitDialog()
{
    m_type = XRCCTRL(*this, "1208", CDaoComboBox);
    m_createDate = XRCCTRL(*this, "1217", ui::DatePicker);
    m_closeDate = XRCCTRL(*this, "1218", ui::DatePicker);
    m_type->Init(GetAppDatabase(), true);
    m_type->Fill("SELECT [ID], [Name] FROM [CardsType] ORDER BY [Merit] ");
    if (m_card.isNew)
    {
        InitNewClientCard(m_card);
        m_card.isClosed = false;
    }
    else
    {
        const int client = m_card.clientId;
        if (!ReadClientCard(m_card, m_card.cardId))
            ui::MessageBox(GetMessageText("client-card/errors/in-update-card-info"));
        m_card.clientId = client;
    }
    m_closeDate->Enable(m_card.isClosed);
    m_card.merit = ReadCardTypeMerit(m_card.typeId);
    m_acceptedCreate = m_card.createDate;
    m_acceptedClose = m_card.closeDate;
    m_acceptedType = m_card.typeId;
    const wxString client = IntToText(m_card.clientId);
    m_clientName = QueryString("SELECT cc.LastName&(\" \"+cc.FirstName) FROM Clients AS cc WHERE ID={0}", client);
    m_clientCode = QueryString("SELECT Clients.Code FROM Clients WHERE ID={0}", client);
    if (m_card.isNew)
        m_card.cardNumber = m_clientCode;
    ShowValues();

    m_type->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTypeChanged(); });
    // A date is checked once it is committed: picked when the calendar closes, or typed when the
    // field is left (the half-typed dates on the way are not checked).
    for (auto [picker, check] : {std::pair{m_createDate, &CClientCardProperty::OnCreateDateChanged},
                                 std::pair{m_closeDate, &CClientCardProperty::OnCloseDateChanged}})
    {
        picker->Bind(wxEVT_COMBOBOX_CLOSEUP, [this, check = check](wxCommandEvent& event) {
            event.Skip();
            CallAfter(check);
        });
        if (wxWindow* field = picker->GetTextCtrl())
            field->Bind(wxEVT_KILL_FOCUS, [this, check = check](wxFocusEvent& event) {
                event.Skip();
                CallAfter(check);
            });
    }
}

void CClientCardProperty::ShowValues()
{
    m_type->SelectByKey(m_card.typeId);
    TextOf(this, "1140")->ChangeValue(FormatDialogNumber(m_card.accumSum, 7));
    TextOf(this, "1139")->ChangeValue(FormatDialogNumber(m_card.debit2, 7));
    TextOf(this, "1138")->ChangeValue(FormatDialogNumber(m_card.debit, 7));
    TextOf(this, "1141")->ChangeValue(FormatDialogNumber(m_card.preAccumSum, 7));
    TextOf(this, "1212")->ChangeValue(m_clientCode);
    TextOf(this, "1214")->ChangeValue(m_clientName);
    TextOf(this, "1213")->ChangeValue(m_card.cardNumber);
    m_createDate->SetDate(ui::ToWxDateTime(m_card.createDate.IsValid() ? m_card.createDate : ole::DateTime::Now()));
    m_closeDate->SetDate(ui::ToWxDateTime(m_card.closeDate.IsValid() ? m_card.closeDate : ole::DateTime::Now()));
}

bool CClientCardProperty::ReadControls()
{
    for (const auto& [name, value] : {std::pair<const char*, float*>{"1138", &m_card.debit},
                                      std::pair<const char*, float*>{"1141", &m_card.preAccumSum}})
    {
        double number = 0;
        if (!ParseDialogNumber(TextOf(this, name)->GetValue(), number))
        {
            ui::MessageBox(GetMessageText("common/enter-number"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
            TextOf(this, name)->SetFocus();
            return false;
        }
        *value = static_cast<float>(number);
    }
    m_card.cardNumber = TextOf(this, "1213")->GetValue();
    m_card.createDate = ui::FromWxDate(m_createDate->GetDate(), m_card.createDate);
    if (m_card.isClosed)
        m_card.closeDate = ui::FromWxDate(m_closeDate->GetDate(), m_card.closeDate);
    return true;
}

void CClientCardProperty::OnTypeChanged()
{
    const int previous = m_card.typeId;
    if (!ReadControls())
    {
        // Refused as a date is: the type shown stays the one the balances belong to.
        m_type->SelectByKey(previous);
        return;
    }
    m_card.typeId = m_type->GetSelectedKey();
    if (m_card.typeId == previous)
        return;
    m_card.merit = ReadCardTypeMerit(m_card.typeId);
    CalculateClientCard(m_card, false, true);
    m_acceptedType = m_card.typeId;
    ShowValues();
}

void CClientCardProperty::OnCreateDateChanged()
{
    if (m_checking || !ReadControls() || m_card.createDate == m_acceptedCreate)
        return;
    m_checking = true;
    if (CheckCardCreateDate(m_card, m_acceptedCreate))
    {
        m_acceptedCreate = m_card.createDate;
        if (!m_card.isClosed)
            m_acceptedClose = m_card.closeDate;
    }
    else
        m_card.createDate = m_acceptedCreate;
    ShowValues();
    m_checking = false;
}

void CClientCardProperty::OnCloseDateChanged()
{
    if (m_checking || !ReadControls() || m_card.closeDate == m_acceptedClose)
        return;
    m_checking = true;
    if (CheckCardCloseDate(m_card))
        m_acceptedClose = m_card.closeDate;
    else
        m_card.closeDate = m_acceptedClose;
    ShowValues();
    m_checking = false;
}

bool CClientCardProperty::OnKillActive()
{
    // A date typed just before OK is checked first; a refused one keeps the sheet open.
    const ole::DateTime create = m_acceptedCreate;
    const ole::DateTime close = m_acceptedClose;
    if (!ReadControls())
        return false;
    const bool createChanged = m_card.createDate != create;
    const bool closeChanged = m_card.isClosed && m_card.closeDate != close;
    if (createChanged)
        OnCreateDateChanged();
    if (closeChanged)
        OnCloseDateChanged();
    if ((createChanged && m_acceptedCreate == create) || (closeChanged && m_acceptedClose == close))
        return false;
    if (!ReadControls())
        return false;
    m_card.typeId = m_type->GetSelectedKey();
    return SaveClientCard(m_card);
}
