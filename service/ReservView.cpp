/*
 * Runs the header form of a service card: it finds the dialog's controls, fills them from the
 * card's master record, and writes them back into that record on a save. Values pass between the
 * controls and the members (m_header, the discount percent, the bonus count) through ReadControls
 * and WriteControls, so a handler reads first, changes members, recalculates and then writes.
 * RecalcTotals hands those members to the totals code, which rewrites the special lines and
 * returns the text to show. OnInitialUpdate sets m_ready last; until then updates and the save
 * hook do nothing. The document calls back through the functions given to WatchHeaderForm, which
 * the destructor takes away.
 */
#include "service/ReservView.h"

#include <functional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dateevt.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/BalloonTip.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "clients/ClientsProgram.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WxDates.h"
#include "records/RecSpinButton.h"
#include "records/UpdateHints.h"
#include "reports/ReportDialogs.h"
#include "service/ReservDoc.h"
#include "service/ReservLookups.h"
#include "service/ReservProgram.h"
#include "service/ReservTotals.h"

namespace {

// Hints the form sends its document's views.
constexpr long kHintClientChosen = 0x10200;
// Sent straight after an ordinary recalculation, but held back until the header is stored when the
// line went during a save.
constexpr long kHintCertificateLineRemoved = 0x20200;

// Gives null both when no window of that name exists and when the window is of another class, so
// FindControls needs one test for the two cases.
template <typename T>
T* Control(wxWindow* form, const char* name)
{
    // With a null parent, FindWindowByName would search all top-level windows and could return a
    // control of some other form, hence the test first.
    return form ? dynamic_cast<T*>(wxWindow::FindWindowByName(name, form)) : nullptr;
}

// Gives an empty string when no constants object exists, so callers can compare or convert the
// result without a test of their own.
wxString Constant(const char* key)
{
    const CAppConst* constants = GetAppConstants();
    return constants ? constants->GetConstant(key) : wxString();
}

// Does nothing when no command hook is installed.
void RunCommand(const wxString& command)
{
    const ReportEngineHooks& hooks = GetReportEngineHooks();
    if (hooks.runReportCommand)
        hooks.runReportCommand(command);
}

// Takes a message key, not the text itself; SaveToRecord passes the key of a refusal straight on.
void Warn(const wxString& key)
{
    ui::MessageBox(GetMessageText(key), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

} // namespace

// Hands over a function that builds the form, so whoever makes a card's header gets a plain
// wxWindow and need not know this class.
void InstallReservHeaderForm()
{
    SetReservHeaderMaker([](wxWindow* parent, CReservDoc& card) -> wxWindow* { return new CReservView(parent, card); });
}

// Leaves a form without its full set of controls inert: no spins are made and no handlers bound,
// and the methods that test m_total return at once.
CReservView::CReservView(wxWindow* parent, CReservDoc& document)
    : CMasterRecView(parent, document, "IDD_RESERV"), m_card(document)
{
    if (!GetForm())
        return;
    if (!FindControls())
    {
        ReportError("The service card header form lacks controls.", __FILE__, __LINE__);
        // FindControls may have found the total field while some other control is missing. Null
        // here turns m_total into the one mark of an unusable form that the other methods test.
        m_total = nullptr;
        return;
    }
    MakeSpins();
    BindHandlers();
}

CReservView::~CReservView()
{
    // The functions given to the document capture this form, so an empty set must replace them
    // before the form is gone; otherwise a later save would call into a destroyed object.
    m_card.WatchHeaderForm({});
    HideBalloonTip();
}

// The controls are named by their numbers written as text, and SaveToRecord relies on the same
// naming to find the control of a refusal. A single missing control makes the result false, since
// later code uses the pointers without testing them.
bool CReservView::FindControls()
{
    wxWindow* form = GetForm();
    m_number = Control<wxTextCtrl>(form, "1015");
    m_date = Control<ui::DatePicker>(form, "1307");
    m_saleType = Control<wxChoice>(form, "1286");
    m_chequeButton = Control<wxButton>(form, "1172");
    m_printChequeBox = Control<wxCheckBox>(form, "1024");
    m_total = Control<wxTextCtrl>(form, "1130");
    m_startHour = Control<wxTextCtrl>(form, "1170");
    m_startHourSpin = Control<wxSpinButton>(form, "1167");
    m_startMinute = Control<wxTextCtrl>(form, "1138");
    m_startMinuteSpin = Control<wxSpinButton>(form, "1171");
    m_duration = Control<CDaoComboBox>(form, "1169");
    m_endHour = Control<wxTextCtrl>(form, "1139");
    m_endMinute = Control<wxTextCtrl>(form, "1140");
    m_payMethod = Control<CDaoComboBox>(form, "1173");
    m_clientCode = Control<wxTextCtrl>(form, "1164");
    m_client = Control<CDaoComboBox>(form, "1017");
    m_newClient = Control<wxButton>(form, "1166");
    m_clientInfoButton = Control<wxButton>(form, "1163");
    m_goToClient = Control<wxButton>(form, "1174");
    m_masterCode = Control<wxTextCtrl>(form, "1090");
    m_master = Control<CDaoComboBox>(form, "1131");
    m_serviceCode = Control<wxTextCtrl>(form, "1054");
    m_service = Control<CDaoComboBox>(form, "1168");
    m_comments = Control<wxTextCtrl>(form, "1103");
    m_discount = Control<wxTextCtrl>(form, "1271");
    m_discountSpin = Control<wxSpinButton>(form, "1272");
    m_discountLabel = Control<wxStaticText>(form, "1279");
    m_intervals = Control<wxButton>(form, "1344");
    m_bonus = Control<wxTextCtrl>(form, "1275");
    m_bonusSpin = Control<wxSpinButton>(form, "1276");
    m_clientInfo = Control<wxStaticText>(form, "1281");
    return m_number && m_date && m_saleType && m_chequeButton && m_printChequeBox && m_total && m_startHour &&
           m_startHourSpin && m_startMinute && m_startMinuteSpin && m_duration && m_endHour && m_endMinute &&
           m_payMethod && m_clientCode && m_client && m_newClient && m_clientInfoButton && m_goToClient &&
           m_masterCode && m_master && m_serviceCode && m_service && m_comments && m_discount && m_discountSpin &&
           m_discountLabel && m_intervals && m_bonus && m_bonusSpin && m_clientInfo;
}

void CReservView::MakeSpins()
{
    // Each code has its record spin beside it, in the code's own row.
    const auto make = [](wxTextCtrl* code, int id) {
        // The spin is made a child of the code box's own parent, because a sizer lays out windows
        // of one parent.
        auto* spin = new CRecSpinButton(code->GetParent(), id);
        if (wxSizer* row = code->GetContainingSizer())
            row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
        spin->SetBuddy(code);
        return spin;
    };
    m_clientSpin = make(m_clientCode, 1165);
    m_masterSpin = make(m_masterCode, 1134);
    m_serviceSpin = make(m_serviceCode, 1079);
    wxFont bold = m_total->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_total->SetFont(bold);
    // The ranges of the hour, minute and bonus spins are also the limits ReadControls applies to
    // typed text, so widening one here widens what may be typed. The discount range bounds just
    // the arrows; a typed percent is limited in OnDiscountKillFocus.
    m_discountSpin->SetRange(0, 100);
    m_startHourSpin->SetRange(0, 23);
    m_startMinuteSpin->SetRange(0, 59);
    m_bonusSpin->SetRange(0, 1000);
    // The client's information takes up to three lines (programme, card, accumulations): the
    // header keeps room for all of them in whatever font the desktop gives.
    {
        wxClientDC dc(m_clientInfo);
        dc.SetFont(m_clientInfo->GetFont());
        const int threeLines = dc.GetMultiLineTextExtent("Ag\nAg\nAg").GetHeight();
        const wxSize least = m_clientInfo->GetMinSize();
        m_clientInfo->SetMinSize(wxSize(least.x, std::max(least.y, threeLines)));
    }
    GetForm()->Layout();
}

// Focus handlers skip their event, so that the native control and the linked spins still do their
// part, and put the real work off with CallAfter until the focus has moved. Button, checkbox and
// spin arrow handlers mostly work at once, as they have no lookup to wait for.
void CReservView::BindHandlers()
{
    m_clientInfoButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClientInfo(); });
    m_goToClient->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnGoToClient(); });
    m_newClient->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNewClient(); });
    m_chequeButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChequeButton(); });
    m_printChequeBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPrintChequeCheck(); });
    m_payMethod->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        event.Skip();
        OnPayMethodChange();
    });
    m_duration->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        event.Skip();
        OnTimeOrDurationChange();
    });
    for (wxTextCtrl* edit : {m_startHour, m_startMinute})
    {
        edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            CallAfter([this] { OnTimeOrDurationChange(); });
        });
    }
    // An up-down writes its value into its edit, then the edit's own handling follows.
    const auto bindUpDown = [](wxSpinButton* upDown, wxTextCtrl* edit, std::function<void()> changed) {
        // The edit pointer and the callback are captured by value, because the handler outlives
        // this call. ChangeValue sends no text event, so one arrow press leads to one run of the
        // callback.
        upDown->Bind(wxEVT_SPIN, [edit, changed](wxSpinEvent& event) {
            edit->ChangeValue(IntToText(event.GetPosition()));
            changed();
        });
    };
    bindUpDown(m_startHourSpin, m_startHour, [this] { OnTimeOrDurationChange(); });
    bindUpDown(m_startMinuteSpin, m_startMinute, [this] { OnTimeOrDurationChange(); });
    bindUpDown(m_bonusSpin, m_bonus, [this] { OnBonusKillFocus(); });
    // The spins look the codes up as the focus leaves; what follows needs their result.
    m_clientCode->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        CallAfter([this] { OnClientCodeKillFocus(); });
    });
    m_client->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        CallAfter([this] { OnClientKillFocus(); });
    });
    m_client->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        event.Skip();
        CallAfter([this] { OnClientKillFocus(); });
    });
    // Whatever way the master changed (code, list, arrows), after the lookup has shown it.
    for (wxWindow* masterControl : {static_cast<wxWindow*>(m_masterCode), static_cast<wxWindow*>(m_master)})
        masterControl->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            CallAfter([this] { NoteShownMaster(); });
        });
    m_master->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        event.Skip();
        CallAfter([this] { NoteShownMaster(); });
    });
    m_masterSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) {
        event.Skip();
        CallAfter([this] { NoteShownMaster(); });
    });
    m_discount->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        CallAfter([this] { OnDiscountKillFocus(); });
    });
    m_discount->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnDiscountKillFocus(); });
    m_discountSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) {
        // The arrows give whole percents and start from the whole part: with 7.5 in the field the
        // spin stands at 7, so one step up writes 8.
        m_discount->ChangeValue(DoubleToText(event.GetPosition()));
        OnDiscountKillFocus();
    });
    m_bonus->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        CallAfter([this] { OnBonusKillFocus(); });
    });
    m_bonus->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnBonusKillFocus(); });
    m_saleType->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSaleTypeChange(); });
    m_date->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& event) {
        event.Skip();
        OnDateChange();
    });
    m_intervals->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDiscountIntervals(); });
}

// Gives the key of the chosen row, or -1 when no row is chosen. The document's client uses 0 for
// none, which is why callers pass the result through std::max with 0 before SetClient.
int CReservView::ComboKey(CDaoComboBox* combo) const
{
    return combo->GetCurrentIndex() >= 0 ? combo->GetSelectedKey() : -1;
}

// Copies the controls into the members and returns false, with the members untouched, when an
// hour, minute or bonus field is refused. The caller must then stop, since a WriteControls would
// replace what the user typed with the old values. The end time is not read: it is computed and
// goes outwards only.
bool CReservView::ReadControls(Refusal refusal)
{
    // The whole numbers first: a refused one leaves every value as it was.
    int startHour = 0;
    int startMinute = 0;
    int bonusCount = 0;
    const struct
    {
        wxTextCtrl* edit;
        wxSpinButton* upDown;
        int* value;
    } wholeFields[] = {{m_startHour, m_startHourSpin, &startHour},
                       {m_startMinute, m_startMinuteSpin, &startMinute},
                       {m_bonus, m_bonusSpin, &bonusCount}};
    for (const auto& field : wholeFields)
    {
        if (ReadWholeField(field.edit->GetValue(), field.upDown->GetMin(), field.upDown->GetMax(), *field.value))
            continue;
        // A field the user is still typing in may be half filled; QuietInFocusedField refuses it
        // without a message while the focus is there, but still speaks about another field.
        const bool quiet = refusal == Refusal::Quiet ||
                           (refusal == Refusal::QuietInFocusedField && wxWindow::FindFocus() == field.edit);
        // The message box takes the focus, and that can set off handlers that come back here. The
        // flag lets such a nested call return false without a second message.
        if (!m_refusingField && !quiet)
        {
            m_refusingField = true;
            ui::MessageBox(GetMessageText("common/enter-integer"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
            field.edit->SetFocus();
            field.edit->SelectAll();
            m_refusingField = false;
        }
        return false;
    }
    m_header.number = TextToInt(m_number->GetValue());
    m_header.date = DatePart(ui::FromWxDate(m_date->GetDate()));
    // wxChoice gives -1 when nothing is selected; the index is used as a sale type, so it falls
    // back to the first one.
    m_header.saleTypeIndex = std::max(m_saleType->GetSelection(), 0);
    m_header.startHour = startHour;
    m_header.startMinute = startMinute;
    m_header.duration = m_duration->GetCurrentIndex() >= 0 ? m_duration->GetSelectedTextKey() : wxString();
    m_header.payMethod = ComboKey(m_payMethod);
    m_header.clientCode = m_clientCode->GetValue();
    m_header.client = ComboKey(m_client);
    m_header.masterCode = m_masterCode->GetValue();
    m_header.master = ComboKey(m_master);
    m_header.serviceCode = m_serviceCode->GetValue();
    m_header.orderType = ComboKey(m_service);
    m_header.comments = m_comments->GetValue();
    // A percent that is no number keeps the last one (its own handler says so).
    double percent = 0;
    const wxString typed = wxString(m_discount->GetValue()).Trim().Trim(false);
    // An empty field means no discount and is not an error, so clearing the text sets the percent
    // to 0.
    if (typed.empty())
        m_discountPercent = 0;
    else if (ParseNumberText(typed, percent))
        m_discountPercent = percent;
    m_bonusCount = bonusCount;
    m_printCheque = m_printChequeBox->GetValue();
    return true;
}

// Shows the members in the controls without sending text events. The combo boxes (client, master,
// service, duration, pay method) are not touched here: code that changes their value in m_header
// must select the row itself, or the next ReadControls takes the old key back.
void CReservView::WriteControls()
{
    m_number->ChangeValue(m_header.number > 0 ? IntToText(m_header.number) : wxString());
    if (m_header.date.IsValid())
        m_date->SetDate(ui::ToWxDateTime(m_header.date));
    m_saleType->SetSelection(m_header.saleTypeIndex);
    m_startHour->ChangeValue(IntToText(std::max(m_header.startHour, 0)));
    m_startHourSpin->SetValue(std::max(m_header.startHour, 0));
    m_startMinute->ChangeValue(IntToText(std::max(m_header.startMinute, 0)));
    m_startMinuteSpin->SetValue(std::max(m_header.startMinute, 0));
    m_endHour->ChangeValue(IntToText(m_header.endHour));
    m_endMinute->ChangeValue(IntToText(m_header.endMinute));
    m_clientCode->ChangeValue(m_header.clientCode);
    m_masterCode->ChangeValue(m_header.masterCode);
    m_serviceCode->ChangeValue(m_header.serviceCode);
    m_comments->ChangeValue(m_header.comments);
    m_discount->ChangeValue(DoubleToText(m_discountPercent));
    // The spin holds whole numbers: 12.5 percent shows as 12.5 in the field and puts the spin at
    // 12.
    m_discountSpin->SetValue(static_cast<int>(m_discountPercent));
    m_bonus->ChangeValue(IntToText(m_bonusCount));
    m_bonusSpin->SetValue(m_bonusCount);
    m_printChequeBox->SetValue(m_printCheque);
}

// Order matters here: the boxes and spins get their sources, then the kind of sale picks the
// client source, then the record is loaded, and last the percent and bonus count are recovered
// from the stored special lines and the totals computed.
void CReservView::OnInitialUpdate()
{
    if (!m_total)
        return;
    db::Database* database = GetAppDatabase();
    try
    {
        // Neither the client box nor the pay method box is filled here: their queries depend on
        // whether the sale is inner, so SetUpClientSource fills them once that is known.
        m_client->Init(database, true);
        m_client->LinkSpinCtrl(m_clientSpin, "ID=%s");
        // The form listens to the client and service spins, which reach it in OnRecSpinChanged.
        // Changes of the master are picked up by the events bound in BindHandlers instead.
        m_clientSpin->GetLogic().AddListener(this);
        m_payMethod->Init(database, true);
        m_duration->Init(database, false);
        m_duration->Fill(DurationsSql());

        const ReservLookupOptions master = GetReservLookup(ReservLookup::Master);
        m_master->Init(database, true);
        m_master->Fill(master.comboSql);
        CRecSpinCtrl& masterSpin = m_masterSpin->GetLogic();
        masterSpin.Open(database, master.spinSql);
        masterSpin.BindField(1, m_master->GetId(), wxString());
        masterSpin.SetFindOptions(master.exactFormat, master.partialFormat, master.choiceQueryFormat, master.chooser,
                                  GetMessageText(master.notFoundKey), true);
        m_master->LinkSpinCtrl(m_masterSpin, "ID=%s");

        const ReservLookupOptions service = GetReservLookup(ReservLookup::Service, OffersFullServiceList());
        m_service->Init(database, true);
        m_service->Fill(service.comboSql);
        CRecSpinCtrl& serviceSpin = m_serviceSpin->GetLogic();
        serviceSpin.Open(database, service.spinSql);
        serviceSpin.BindField(1, m_service->GetId(), wxString());
        serviceSpin.SetFindOptions(service.exactFormat, service.partialFormat, service.choiceQueryFormat,
                                   service.chooser, GetMessageText(service.notFoundKey), true);
        serviceSpin.AddListener(this);
        m_service->LinkSpinCtrl(m_serviceSpin, "ID=%s");

        // Case counts here, as it always did.
        m_printCheque = Constant("%print_cheque_default%") == "True";
        m_card.SetPrintOnSave(m_printCheque);
        // A user with this right cannot change the box, so the default from the constant stands.
        m_printChequeBox->Enable(!HasRight("AbortReservSaveWithoutCheque"));

        db::Recordset* masterRecord = m_card.GetMasterRecordset();
        // A record being added has no position to test, so the Add mode counts as a row by itself;
        // otherwise the recordset must stand on a record.
        const bool hasRow = masterRecord && masterRecord->IsOpen() &&
                            (masterRecord->GetEditMode() == db::Recordset::EditMode::Add ||
                             (!masterRecord->IsBOF() && !masterRecord->IsEOF()));
        m_header.saleTypeIndex = hasRow ? SaleTypeIndexOf(masterRecord->GetFieldValue("SaleType")) : 0;
        // The document must know the kind of sale before SetUpClientSource, which asks it which
        // lookup to use.
        m_card.SetEmployeeSale(m_header.saleTypeIndex == kSaleInner);
        SetUpClientSource();

        const bool discountShown = m_card.GetDiscountingType() == 1;
        for (wxWindow* window : std::initializer_list<wxWindow*>{m_discount, m_discountSpin, m_discountLabel})
            window->Show(discountShown);

        if (hasRow)
            LoadFromRecord(*masterRecord);
        m_chequeButton->Show(!m_card.IsNewMaster());
        m_printChequeBox->Show(m_card.IsNewMaster());
        if (!m_card.IsNewMaster())
            UpdateChequeButton();

        const wxString card = IntToText(m_header.number);
        if (discountShown)
        {
            // The discount is stored as a negative income; the minus turns a stored -150 into 150.
            // The percent itself is not stored in the line, so it is worked out again from this
            // amount and the income of the card's lines whose product type is not 4.
            const double discount = -QueryDouble("SELECT Income FROM Sales WHERE Number={0} AND ProductArticul={1}", card,
                                                 SqlTextLiteral(GetMessageText("common/discount-articul")));
            if (discount != 0)
                m_discountPercent = DiscountPercentOfLine(
                    discount,
                    QueryDouble("SELECT Sum(Income) FROM SalesQueryReserv WHERE Number={0} AND ProductType<>4", card));
        }
        m_bonusCount = static_cast<int>(QueryDouble("SELECT Quantity FROM Sales WHERE Number={0} AND ProductArticul={1}",
                                                    card, SqlTextLiteral(GetMessageText("common/bonus-articul"))));
        m_calcError = false;
        // The controls must show the loaded values before the totals run. A recalculation may save
        // the header, and a save reads the controls back into the members, so a percent or bonus
        // count not yet shown would be lost.
        WriteControls();
        RecalcTotals();
        WriteControls();
        const int client = ComboKey(m_client);
        m_card.SetClient(IsInnerSale() ? 0 : std::max(client, 0));
        m_card.SetOpenedState(m_header.date, IsInnerSale() ? 0 : std::max(client, 0));
        m_card.SetCardTime(m_header.date);
        // Remembers what is shown now, so that the first time the focus leaves an unchanged client
        // box or code there is no lookup.
        m_lastClientKey = client;
        m_lastClientCodeText = m_clientCode->GetValue();
        m_lastStartHour = m_header.startHour;
        m_lastStartMinute = m_header.startMinute;
        UpdateClientInfo();
        GetForm()->Layout();
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
    // Set after a failed load too, once the error is reported. From here on OnUpdate, the save
    // hook and NoteShownMaster take effect.
    m_ready = true;
    if (m_total)
    {
        // In order: what to do once the header is stored, what to write within the save, and which
        // master the form shows.
        m_card.WatchHeaderForm({[this] { OnHeaderStored(); }, [this] { WriteSpecialLinesWithHeader(); },
                                [this] { return ComboKey(m_master); }});
        // The call made while the record was loading returned at once because m_ready was false;
        // this one makes up for it.
        NoteShownMaster();
    }
}

// Shows a master record in the form. The kind of sale is settled first, then the keys are
// selected, the texts written, and only then the spins moved to their rows, since the code boxes
// must already hold this card's codes.
void CReservView::LoadFromRecord(db::Recordset& master)
{
    if (!m_total)
        return;
    const bool inner = IsInnerSaleRecord(master);
    const bool innerChanged = inner != IsInnerSale();
    m_card.SetEmployeeSale(inner);
    // Must come before the header is read: it empties the client code and the pay method, which
    // would wipe out values just loaded.
    if (innerChanged)
        SetUpClientSource();
    m_header = ReadReservHeader(master, inner);
    if (inner)
        m_header.saleTypeIndex = kSaleInner;
    m_service->SelectByKey(m_header.orderType);
    if (m_header.orderType < 0)
        m_service->SetSelection(wxNOT_FOUND);
    if (m_header.client < 0 || !m_client->SelectByKey(m_header.client))
        m_client->SetSelection(wxNOT_FOUND);
    if (m_header.master < 0 || !m_master->SelectByKey(m_header.master))
        m_master->SetSelection(wxNOT_FOUND);
    m_card.SetCardTime(m_header.date);
    if (m_header.duration.empty() || !m_duration->SelectByTextKey(m_header.duration))
        m_duration->SetSelection(wxNOT_FOUND);
    if (m_header.payMethod < 0 || !m_payMethod->SelectByKey(m_header.payMethod))
        m_payMethod->SetSelection(wxNOT_FOUND);
    m_card.SetPayMethodID(ComboKey(m_payMethod));
    WriteControls();

    // A kind of service with a standard duration shows that duration.
    m_serviceSpin->GetLogic().FindTyped(false);
    m_clientSpin->GetLogic().GoTo("ID=" + IntToText(m_header.client), false);
    // The employee who buys is no client of the document.
    m_card.SetClient(inner ? 0 : std::max(m_header.client, 0));
    m_masterSpin->GetLogic().GoTo("ID=" + IntToText(m_header.master), false);
    // A master given to a card not yet stored (a booking made on a free cell of the journal) has
    // no code in the header's query: the box shows the code of the master the lookup found.
    if (m_header.masterCode.empty() && m_header.master >= 0 && m_masterSpin->GetLogic().HasCurrentRow())
    {
        m_masterSpin->GetLogic().UpdateControls(true);
        // Copied back into the header so that the next WriteControls does not blank the code just
        // shown.
        m_header.masterCode = m_masterCode->GetValue();
    }
    if (m_clientSpin->GetLogic().HasCurrentRow())
    {
        m_card.SetClientDiscount(GetFieldDouble(*m_clientSpin->GetLogic().GetRecordset(), "Discount"));
        m_card.UpdateViews(this, kHintClientChosen);
    }
    m_card.SetChequePrinted(m_header.chequePrinted);
    m_lastClientCodeText = m_clientCode->GetValue();
    m_lastClientKey = ComboKey(m_client);
    NoteShownMaster();
}

// Writes the form into the record or throws CUserException, which stops the save. The user has
// already been told why by then, so whoever catches it has nothing to add.
void CReservView::SaveToRecord(db::Recordset& master)
{
    if (!m_total)
        return;
    if (!ReadControls(Refusal::Say))
        throw CUserException();
    // An inner sale is stored with the client marked IsInner, looked up here; for an ordinary sale
    // the value stays 0.
    const int innerClient = IsInnerSale() ? QueryInt("SELECT ID FROM [Clients] WHERE [IsInner]=True") : 0;
    if (const ReservHeaderRefusal refusal = CheckReservHeader(m_header, IsInnerSale(), innerClient))
    {
        Warn(refusal.key);
        // The refusal gives the control's number, which is also its window name; 0 means that no
        // single control is to blame.
        if (refusal.control)
            if (wxWindow* control = wxWindow::FindWindowByName(IntToText(refusal.control), GetForm()))
                control->SetFocus();
        throw CUserException();
    }
    const int kkm = QueryInt("SELECT KKM FROM Users WHERE Login={0}", SqlTextLiteral(GetCurrentLogin()));
    // Taken from the document and not from the loaded header, as a cheque may have been printed
    // since the card was opened.
    m_header.chequePrinted = m_card.IsChequePrinted();
    WriteReservHeader(master, m_header, IsInnerSale(), innerClient, kkm, Constant("%midnight_time%"));
    m_card.SetClient(IsInnerSale() ? 0 : m_header.client);
    m_card.SetCardTime(m_header.date);
}

void CReservView::OnUpdate(long hintValue, void* hintObject)
{
    CMasterRecView::OnUpdate(hintValue, hintObject);
    if (!m_total || !m_ready)
        return;
    // The hint is a set of bits, so other flags may come along with this one.
    if ((hintValue & reserv_hint::kTotalsChanged) != 0)
    {
        if (!ReadControls())
            return;
        RecalcTotals();
        WriteControls();
    }
}

void CReservView::RecalcEndTime()
{
    // WriteControls below rewrites the whole form, so what the user has typed elsewhere must be in
    // the members first.
    if (!ReadControls())
        return;
    ComputeEndTime(m_header.startHour, m_header.startMinute, m_header.duration, m_header.endHour, m_header.endMinute);
    WriteControls();
}

void CReservView::UpdateChequeButton()
{
    m_chequeButton->SetLabel(wxString::FromUTF8(m_card.IsChequePrinted() ? "Повторить чек" : "Напечатать чек"));
    // The two captions differ in length, so the row is laid out again.
    GetForm()->Layout();
}

// The document holds this flag, not m_header. In OnSaleTypeChange the two differ for a moment, and
// that is how a switch to or from an inner sale is noticed.
bool CReservView::IsInnerSale() const
{
    return m_card.IsEmployeeSale();
}

// The figures come from the members, so they are as fresh as the last ReadControls or load; the
// master's code alone is taken from its box.
ReservTotalsInput CReservView::TotalsInput() const
{
    ReservTotalsInput input;
    input.card = m_card.GetHeaderId();
    input.discountPercent = m_discountPercent;
    input.bonusCount = m_bonusCount;
    input.saleTypeIndex = m_header.saleTypeIndex;
    input.master = m_header.master;
    input.masterCode = m_masterCode->GetValue();
    input.date = m_header.date;
    return input;
}

void CReservView::WriteSpecialLinesWithHeader()
{
    // The save has read the controls; the header is written, in the save's transaction.
    db::Recordset* lines = m_card.GetRecordset();
    if (!m_total || !m_ready || !lines)
        return;
    // saveMaster is left unset because a save is already running and has written the header.
    // computeSalary is left unset as well, so the report's own computation is used. Exceptions
    // pass through on purpose: they are what makes the save undo itself.
    ReservTotalsServices services;
    services.renumberLines = [this] { m_card.RenumberLines(); };
    // Only noted here, since the transaction is not finished and may still be undone;
    // OnHeaderStored tells the views.
    if (WriteReservSpecialLines(*lines, TotalsInput(), services).certificateLineRemoved)
        m_certificateLineRemovedInSave = true;
}

void CReservView::OnHeaderStored()
{
    if (m_certificateLineRemovedInSave)
        m_card.UpdateViews(nullptr, kHintCertificateLineRemoved);
    m_certificateLineRemovedInSave = false;
}

void CReservView::RecalcTotals()
{
    db::Recordset* lines = m_card.GetRecordset();
    if (!lines)
        return;
    m_calcError = false;
    ReservTotalsServices services;
    // The totals call this when the salary report has to see the card; a false result leaves the
    // salary uncomputed.
    services.saveMaster = [this] { return m_card.SaveForRecalculation(); };
    services.renumberLines = [this] { m_card.RenumberLines(); };
    const ReservTotalsResult result = RecalcReservTotals(*lines, TotalsInput(), services);
    if (result.certificateLineRemoved)
        m_card.UpdateViews(nullptr, kHintCertificateLineRemoved);
    // An empty text stands for a database failure that has been reported; the field then keeps the
    // last total.
    if (!result.totalText.empty())
        m_total->ChangeValue(result.totalText);
    m_calcError = result.error;
    m_calcErrorText = result.errorText;
    if (m_calcError)
        ShowCalculationError();
}

void CReservView::ShowCalculationError()
{
    // The tip points at the middle of the total field in screen coordinates: a field at x 200 and
    // 100 wide gives 250.
    const wxRect rect = m_total->GetScreenRect();
    ShowBalloonTip(wxString(), m_calcErrorText, 0, 10, rect.x + rect.width / 2, rect.y + rect.height / 2, this);
}

// Switches the client box, its spin and the pay methods between clients and employees. It leaves
// the client code and the pay method empty, so callers have to load or choose them afterwards.
void CReservView::SetUpClientSource()
{
    const bool inner = IsInnerSale();
    const ReservLookupOptions options = GetReservLookup(inner ? ReservLookup::InnerClient : ReservLookup::Client);
    db::Database* database = GetAppDatabase();
    // A source with a query for single items is filled as needed; one without is read whole.
    if (options.comboItemSql.empty())
        m_client->Fill(options.comboSql);
    else
        m_client->FillOnDemand(options.comboSql, options.comboItemSql);
    CRecSpinCtrl& spin = m_clientSpin->GetLogic();
    spin.Open(database, options.spinSql);
    spin.BindField(1, m_client->GetId(), wxString());
    // A code from the previous source could name a different person in the new one, so it does not
    // carry over.
    m_clientCode->ChangeValue(wxString());
    m_header.clientCode.clear();
    spin.SetFindOptions(options.exactFormat, options.partialFormat, options.choiceQueryFormat, options.chooser,
                        GetMessageText(options.notFoundKey), true);
    m_payMethod->Fill(PayMethodsSql(inner));
    m_payMethod->SetSelection(wxNOT_FOUND);
    m_card.SetPayMethodID(-1);
    // These three commands deal with a client's own record, which an employee who buys does not
    // have.
    for (wxButton* button : {m_newClient, m_clientInfoButton, m_goToClient})
        button->Enable(!inner);
}

// Tells the spins apart by the address of their logic object. A client spin without a current row
// changes nothing here; the focus handlers set the document's client to none in that case.
void CReservView::OnRecSpinChanged(CRecSpinCtrl* control)
{
    if (control == &m_serviceSpin->GetLogic())
    {
        OnServiceChanged();
        return;
    }
    if (control != &m_clientSpin->GetLogic() || !control->HasCurrentRow())
        return;
    db::Recordset& row = *control->GetRecordset();
    // An employee who buys is no client: the card's client stays none, as its save leaves it.
    m_card.SetClient(IsInnerSale() ? 0 : GetFieldInt(row, "ID"));
    m_card.SetClientDiscount(GetFieldDouble(row, "Discount"));
    m_card.UpdateViews(this, kHintClientChosen);
    // However the client was reached (a code, the chooser a part of one opens, the arrows), her
    // card and bonuses follow her: the code's own handler may have run while the chooser was up.
    m_lastClientKey = ComboKey(m_client);
    m_lastClientCodeText = m_clientCode->GetValue();
    UpdateClientInfo();
}

// The service decides the duration: one without a standard duration, or no service at all, clears
// the box. The end time is then computed again from whatever is left.
void CReservView::OnServiceChanged()
{
    CRecSpinCtrl& spin = m_serviceSpin->GetLogic();
    if (spin.HasCurrentRow())
    {
        const wxString duration = GetFieldString(*spin.GetRecordset(), "DurationStr");
        if (duration.empty() || !m_duration->SelectByTextKey(duration))
            m_duration->SetSelection(wxNOT_FOUND);
    }
    else
    {
        m_duration->SetSelection(wxNOT_FOUND);
    }
    RecalcEndTime();
}

void CReservView::NoteShownMaster()
{
    const int master = ComboKey(m_master);
    // Several events can report the same change, for example a choice in the list and then the
    // focus leaving it; comparing with the last master noted gives one refill of the lines.
    if (!m_ready || master == m_shownMaster)
        return;
    m_shownMaster = master;
    // The lines not yet stored name the card's master.
    m_card.GetLinesDocument().UpdateViews(nullptr, hint::kListRefill);
}

void CReservView::UpdateClientInfo()
{
    // The employee who buys has neither a client's programme nor a client's card: a client whose
    // ID happened to equal the employee's must not show here.
    if (IsInnerSale())
    {
        m_clientInfo->SetLabel(wxString());
        return;
    }
    ClientInfoInput input;
    input.clientKey = ComboKey(m_client);
    input.programsMode = m_card.GetDiscountingPrograms();
    // The discount and the card come from the document, so its client has to be set before this
    // method is called.
    input.clientDiscount = m_card.GetClientDiscount();
    input.clientCard = input.clientKey > 0 ? m_card.GetClientCardID() : 0;
    m_clientInfo->SetLabel(MakeClientInfo(input));
}

void CReservView::OnClientInfo()
{
    RunClientCommand("Report(one_client_short,%d)");
}

void CReservView::OnGoToClient()
{
    RunClientCommand("OpenForm(clients,ID=%d)");
}

// The format must hold exactly one %d, which takes the client's key. Without a chosen client the
// user is asked to pick one and nothing runs.
void CReservView::RunClientCommand(const char* format)
{
    const int client = ComboKey(m_client);
    if (client < 0)
    {
        Warn("reserv/choose-client-from-list");
        return;
    }
    RunCommand(wxString::Format(format, client));
}

// Lets the user add a client in a clients document that lives until this method ends, then chooses
// that client on the card. The code and ID are copied out of its recordset first.
void CReservView::OnNewClient()
{
    if (IsInnerSale())
        return;
    std::unique_ptr<CClientsDoc> clients = MakeClientsDoc();
    if (!clients->OnNewDocument() || !clients->NewRecord())
        return;
    db::Recordset* recordset = clients->GetRecordset();
    if (!recordset)
        return;
    ReadControls();
    const wxString code = GetFieldString(*recordset, "Code");
    const int id = GetFieldInt(*recordset, "ID");
    // The list and the spin were read before the new client existed; both are read again, or the
    // key below would not be found.
    m_client->Refill();
    m_clientSpin->GetLogic().Requery();
    m_header.clientCode = code;
    m_header.client = id;
    m_client->SelectByKey(id);
    WriteControls();
    m_clientSpin->GetLogic().FindTyped(false);
    m_lastClientCodeText = code;
    m_lastClientKey = id;
    UpdateClientInfo();
}

void CReservView::OnChequeButton()
{
    m_card.PrintCheque();
    UpdateChequeButton();
}

void CReservView::OnPrintChequeCheck()
{
    m_printCheque = m_printChequeBox->GetValue();
    m_card.SetPrintOnSave(m_printCheque);
}

void CReservView::OnPayMethodChange()
{
    m_card.SetPayMethodID(ComboKey(m_payMethod));
}

void CReservView::OnTimeOrDurationChange()
{
    RecalcEndTime();
}

void CReservView::OnClientCodeKillFocus()
{
    // The text is compared with the last one handled, so leaving the box without an edit does not
    // start another search.
    if (!m_total || m_clientCode->GetValue() == m_lastClientCodeText)
        return;
    m_lastClientCodeText = m_clientCode->GetValue();
    m_clientSpin->GetLogic().FindByCode();
    m_lastClientKey = ComboKey(m_client);
    m_card.SetClient(IsInnerSale() ? 0 : std::max(m_lastClientKey, 0));
    UpdateClientInfo();
}

// Runs both on a choice in the list and when the focus leaves it; the second call finds the key
// unchanged and returns.
void CReservView::OnClientKillFocus()
{
    const int key = ComboKey(m_client);
    if (!m_total || key == m_lastClientKey)
        return;
    m_lastClientKey = key;
    m_lastClientCodeText = m_clientCode->GetValue();
    m_card.SetClient(IsInnerSale() ? 0 : std::max(key, 0));
    UpdateClientInfo();
}

void CReservView::OnDiscountKillFocus()
{
    if (!m_total)
        return;
    double typed = 0;
    const wxString text = wxString(m_discount->GetValue()).Trim().Trim(false);
    // Checked before ReadControls, which would silently keep the last percent for text that is no
    // number.
    if (!text.empty() && !ParseNumberText(text, typed))
    {
        ui::MessageBox(GetMessageText("common/enter-number"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        m_discount->SetFocus();
        m_discount->SelectAll();
        return;
    }
    // The recalculation may move the focus, for instance through a message. The window that had it
    // is remembered here and gets it back at the end, so that the user's Tab lands where it was
    // meant to.
    wxWindow* focused = wxWindow::FindFocus();
    const double old = m_discountPercent;
    if (!ReadControls())
        return;
    // The percent is cut to tenths and then held within 0 to 100: 12.57 becomes 12.5, 130 becomes
    // 100 and -5 becomes 0. The comparison below uses the cut value, so going from 12.5 to 12.57
    // recalculates nothing.
    m_discountPercent = std::min(std::max(TruncateToTenth(m_discountPercent), 0.0), 100.0);
    WriteControls();
    if (m_discountPercent != old)
        RecalcAfterValueChange();
    if (focused && focused != wxWindow::FindFocus())
        focused->SetFocus();
}

// Serves the arrows, Enter and the focus leaving the box. The 0 to 1000 range is applied in
// ReadControls, so unlike the percent the count needs no limiting here.
void CReservView::OnBonusKillFocus()
{
    if (!m_total)
        return;
    wxWindow* focused = wxWindow::FindFocus();
    const int old = m_bonusCount;
    if (!ReadControls())
        return;
    if (m_bonusCount != old)
        RecalcAfterValueChange();
    if (focused && focused != wxWindow::FindFocus())
        focused->SetFocus();
}

void CReservView::RecalcAfterValueChange()
{
    RecalcTotals();
    WriteControls();
    // The totals rewrite special lines of the card, so the views that list lines have to be told.
    m_card.UpdateViews(nullptr, hint::kLinesChanged);
}

void CReservView::OnSaleTypeChange()
{
    // Taken before anything changes; the document's flag is compared below with the newly chosen
    // type.
    const bool wasInner = IsInnerSale();
    if (!ReadControls())
    {
        // The sale type waits for the refused field.
        m_saleType->SetSelection(m_header.saleTypeIndex);
        return;
    }
    const bool inner = m_header.saleTypeIndex == kSaleInner;
    if (inner != wasInner)
    {
        m_card.SetEmployeeSale(inner);
        SetUpClientSource();
        // SetUpClientSource has just emptied the pay method, so the one for the new kind of sale
        // is chosen: key 4 for an inner sale, 1 for any other.
        m_payMethod->SelectByKey(inner ? 4 : 1);
        m_card.SetPayMethodID(ComboKey(m_payMethod));
        // Forgets the previous buyer, so that the next code or choice counts as a change even if
        // it equals the old one.
        m_lastClientCodeText.clear();
        m_lastClientKey = -1;
        m_card.SetClient(0);
        UpdateClientInfo();
        // The client box and the pay method have changed since the first read. Without a second
        // one the members would still hold the former buyer and pay method when the totals run.
        ReadControls();
    }
    RecalcTotals();
    WriteControls();
    m_card.UpdateViews(nullptr, hint::kLinesChanged);
}

void CReservView::OnDateChange()
{
    if (!ReadControls())
        return;
    m_card.SetCardTime(m_header.date);
    UpdateClientInfo();
}

void CReservView::OnDiscountIntervals()
{
    const int rule = TextToInt(Constant("%discount_intervals_rule%"));
    const double value = DiscountOfIntervals(rule, m_card.GetHeaderId());
    // The rule gives a fraction: 0.05 is shown as 5.
    m_discount->ChangeValue(DoubleToText(value * 100));
    // Any percent the rule gives is applied; a card that had a percent loses its discount line
    // when the rule gives none, as the field then shows.
    const double previous = m_discountPercent;
    // Zeroed so that the handler below takes a percent from the rule as a change, even one equal
    // to the former: with 10 before and 10 again it compares 0 with 10 and recalculates. With 10
    // before and 0 now it sees no change, so the test after it recalculates; with 0 both times
    // nothing runs.
    m_discountPercent = 0;
    OnDiscountKillFocus();
    if (previous != 0 && m_discountPercent == 0)
        RecalcAfterValueChange();
}

void CReservView::OnScannedCode(const wxString& code)
{
    // A client's card names a client; the buyer of an inner sale is an employee, whose code a
    // client's code must not find.
    if (!m_total || IsInnerSale())
        return;
    wxString clientCode;
    switch (FindClientByScan(code, Constant("%client_prefix%"), clientCode))
    {
    case ScannedClient::NotClientCode:
        return;
    case ScannedClient::NotFound:
        ui::MessageBox(ScannedClientNotFoundText(code), wxString(), ui::MB_OK);
        return;
    case ScannedClient::Found:
        break;
    }
    m_clientCode->ChangeValue(clientCode);
    // ChangeValue sends no event, so the spin has to be told that the code counts as typed.
    m_clientSpin->GetLogic().SetTyped(true);
    m_master->SetFocus();
    // Called directly, because a scan can arrive while the focus is outside the code box. If
    // moving the focus has queued the same handler, it finds the text already noted and does
    // nothing.
    OnClientCodeKillFocus();
}
