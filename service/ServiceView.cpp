/*
 * Ties the controls of the form's XRC panel to the logic in CServiceForm. An event typically runs
 * ReadForm, which copies the editable controls into the logic's fields, and then one method of the
 * logic; the logic answers through the window interface, with ShowForm copying the fields back to
 * the controls. Skipping ReadForm before a call would make the logic work on old values and a
 * later ShowForm overwrite what the user typed. Work that follows a focus change, and closing the
 * window, is put off with CallAfter until the current event is over. Until the constructor has
 * found the required controls, ReadForm and ShowForm do nothing.
 */
#include "service/ServiceView.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/mdi.h>
#include <wx/dateevt.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/ErrorReport.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/WxDates.h"
#include "products/ProductChoiceDlg.h"
#include "service/ServiceDoc.h"

namespace {

// Null both when no control has that name and when it is of another class, so the constructor's
// single check covers a missing control and a wrongly typed one.
template <typename T>
T* Control(wxWindow* form, const char* name)
{
    return dynamic_cast<T*>(wxWindow::FindWindowByName(name, form));
}

// The controls answer to the numbers of the form's resource, which the logic names them by.
void UseNumericIds(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
    {
        long id = 0;
        // A control named "1017" gets the id 1017; one whose name is not a positive number keeps
        // its id, but its children are still visited.
        if (child->GetName().ToLong(&id) && id > 0)
            child->SetId(static_cast<int>(id));
        UseNumericIds(child);
    }
}

wxString Money(double value)
{
    return wxString::Format("%0.2f", value);
}

// Accepts a comma or a point and ignores spaces: "1 234,50" gives 1234.5. An empty field means 0,
// while text that is no number, such as "12a", gives the fallback, so a typing slip leaves the
// earlier value in force.
double ReadNumber(const wxTextCtrl* edit, double fallback)
{
    wxString text = edit->GetValue();
    text.Trim().Trim(false);
    text.Replace(",", ".");
    text.Replace(" ", "");
    double value = 0;
    return text.ToCDouble(&value) ? value : (text.empty() ? 0.0 : fallback);
}

} // namespace

CServiceView::CServiceView(wxWindow* parent, CServiceDoc& document)
    : wxPanel(parent, wxID_ANY), m_document(document), m_form(document, *this)
{
    // An early return here or at the control check leaves m_created unset, which the frame sees
    // through IsCreated().
    wxPanel* form = wxXmlResource::Get()->LoadPanel(this, "IDD_SERVICE");
    if (!form)
        return;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(form, 1, wxEXPAND);
    SetSizer(sizer);
    // Must come before the lookups by id below and before any command arrives, since OnCommand and
    // FocusedControl go by these numbers.
    UseNumericIds(form);

    m_number = Control<wxTextCtrl>(form, "1027");
    m_date = Control<ui::DatePicker>(form, "1030");
    m_time = Control<wxTimePickerCtrl>(form, "1031");
    m_overallTime = Control<wxTimePickerCtrl>(form, "1035");
    m_client = Control<CDaoComboBox>(form, "1017");
    m_clientGroup = form->FindWindow(IDC_SERVICE_CLIENT_GROUP);
    m_internal = Control<wxCheckBox>(form, "1093");
    m_discount = Control<wxTextCtrl>(form, "1032");
    m_useDiscount = Control<wxCheckBox>(form, "1028");
    m_masterCode = Control<wxTextCtrl>(form, "1090");
    m_masterID = Control<wxTextCtrl>(form, "1018");
    m_masterName = Control<wxTextCtrl>(form, "1020");
    m_jobName = Control<wxTextCtrl>(form, "1034");
    m_articul = Control<wxTextCtrl>(form, "1019");
    m_articulSpin = Control<wxSpinButton>(form, "1079");
    m_productName = Control<wxTextCtrl>(form, "1021");
    m_quantity = Control<wxTextCtrl>(form, "1025");
    m_quantitySpin = Control<wxSpinButton>(form, "1026");
    m_price = Control<wxTextCtrl>(form, "1029");
    m_priceWithDiscount = Control<wxTextCtrl>(form, "1005");
    m_lineTotal = Control<wxTextCtrl>(form, "1006");
    m_calculationType = Control<wxComboBox>(form, "1033");
    m_printCheque = Control<wxCheckBox>(form, "1024");
    m_cardTotal = Control<wxTextCtrl>(form, "1038");
    m_repeatCheque = form->FindWindow(IDC_SERVICE_REPEAT_CHEQUE);
    // The client group box is left out of this check: it only carries a caption, and
    // SetClientCaption copes without it.
    if (!m_number || !m_date || !m_time || !m_overallTime || !m_client || !m_internal || !m_discount ||
        !m_useDiscount || !m_masterCode || !m_masterID || !m_masterName || !m_jobName || !m_articul ||
        !m_articulSpin || !m_productName || !m_quantity || !m_quantitySpin || !m_price || !m_priceWithDiscount ||
        !m_lineTotal || !m_calculationType || !m_printCheque || !m_cardTotal || !m_repeatCheque)
    {
        ReportError("The client-service form lacks controls.", __FILE__, __LINE__);
        return;
    }
    // The card's date in words ("17 декабря 2026 г."), in a field wide enough for the longest.
    m_date->SetLongFormat(true);
    // The long date format can change the size the picker needs, so the panel is laid out again
    // after it.
    form->Layout();
    m_client->Init(GetAppDatabase(), true);
    // The same limits as the clamp in ShowForm; change them together.
    m_quantitySpin->SetRange(1, 500);
    // Only the up and down events of this button are used, not its position, so the range just has
    // to be wide enough not to stop the stepping.
    m_articulSpin->SetRange(-1000000, 1000000);

    wxFont bold = m_cardTotal->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_cardTotal->SetFont(bold);

    // Remembers which control of the form last took the focus, for PriceLeft to return to. Focus
    // going outside the form does not change it.
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        event.Skip();
        if (IsDescendant(event.GetWindow()))
            m_lastFocused = event.GetWindow();
    });
    BindEvents();
    m_created = true;
}

void CServiceView::BindEvents()
{
    // Runs an action after a control has lost the focus, with the fields freshly read so that the
    // action sees what was just typed. The action is copied into the handler, because this
    // helper's arguments are gone by the time it runs.
    const auto afterFocus = [this](wxWindow* control, auto action) {
        control->Bind(wxEVT_KILL_FOCUS, [this, action](wxFocusEvent& event) {
            event.Skip();
            // The handler runs once the focus has moved, so that what it shows does not fight the move.
            CallAfter([this, action] {
                ReadForm();
                action();
            });
        });
    };
    afterFocus(m_quantity, [this] { m_form.OnPriceInputChanged(); });
    afterFocus(m_discount, [this] { m_form.OnPriceInputChanged(); });
    afterFocus(m_masterCode, [this] { m_form.LookUpMaster(); });
    afterFocus(m_articul, [this] {
        // Asked when the deferred call runs, not when the focus leaves, so a change made in
        // between counts.
        if (m_form.IsArticulLookupEnabled())
            m_form.LookUpArticul();
    });
    afterFocus(m_price, [this] { PriceLeft(); });
    m_price->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        // After the lookup the field left before may still have to run: its price is the old one.
        CallAfter([this] { m_priceBeforeEdit = m_form.m_price; });
    });
    // Text typed into the list without picking an item raises no selection event, so leaving the
    // control handles the client as well.
    m_client->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        CallAfter([this] {
            ReadForm();
            m_form.OnClientChosen();
        });
    });
    m_client->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        event.Skip();
        ReadForm();
        m_form.OnClientChosen();
    });
    m_useDiscount->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        ReadForm();
        m_form.OnPriceInputChanged();
    });
    m_internal->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        // Taken before ReadForm, which overwrites the field with the new state of the box.
        const bool was = m_form.m_internalSale;
        ReadForm();
        m_form.OnInternalSaleChanged(was);
    });
    m_date->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) {
        ReadForm();
        m_form.OnTimeChanged();
    });
    m_time->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent&) {
        ReadForm();
        m_form.OnTimeChanged();
    });
    // ShowForm writes this field with ChangeValue, which raises no text event, so showing the form
    // does not count as an edit.
    m_articul->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_form.OnArticulEdited(); });
    m_articulSpin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) {
        ReadForm();
        m_form.StepArticul(1);
    });
    m_articulSpin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) {
        ReadForm();
        m_form.StepArticul(-1);
    });
    m_quantitySpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) {
        ReadForm();
        // Set after ReadForm, which has just put the old text of the quantity field there: with 3
        // in the field and the button moved to 4, the quantity is 3 and then 4.
        m_form.m_quantity = event.GetPosition();
        m_form.OnPriceInputChanged();
    });
    // Buttons and menu commands share one handler, which tells them apart by id.
    Bind(wxEVT_BUTTON, &CServiceView::OnCommand, this);
    Bind(wxEVT_MENU, &CServiceView::OnCommand, this);
}

// Gives the form's command for a key, or 0 when the key is not the form's. Modifiers must match
// exactly, so Shift+Insert gives 0 and still pastes in a text field.
int ServiceFormKeyCommand(int keyCode, int modifiers)
{
    if (modifiers == wxMOD_NONE)
    {
        switch (keyCode)
        {
        case WXK_INSERT:
            return ID_SERVICE_ADD_PURCHASE;
        case WXK_PAGEUP:
            return ID_SERVICE_QUANTITY_UP;
        case WXK_PAGEDOWN:
            return ID_SERVICE_QUANTITY_DOWN;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            return ID_SERVICE_ENTER;
        default:
            return 0;
        }
    }
    if (modifiers == wxMOD_CONTROL && (keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER))
        return ID_SERVICE_DONE;
    return 0;
}

void CServiceView::OnCharHook(wxKeyEvent& event)
{
    const int command = ServiceFormKeyCommand(event.GetKeyCode(), event.GetModifiers());
    if (command == 0)
    {
        event.Skip();
        return;
    }
    // The key is not skipped here, so the focused control does not get it too. The handler is
    // called directly, so the command cannot be taken by another window first.
    wxCommandEvent run(wxEVT_MENU, command);
    run.SetEventObject(this);
    OnCommand(run);
}

// The id of the form's control that holds the focus, or 0 when the focus is elsewhere. The focus
// may sit in an inner window of a composite control, so the search climbs through the parents
// until it meets an id from 1 to 9999.
int CServiceView::FocusedControl() const
{
    wxWindow* focused = wxWindow::FindFocus();
    if (!IsDescendant(focused))
        return 0;
    for (wxWindow* focus = focused; focus && focus != this; focus = focus->GetParent())
    {
        if (focus->GetId() > 0 && focus->GetId() < 10000)
            return focus->GetId();
    }
    return 0;
}

void CServiceView::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Commands that are not the form's own are passed on to other handlers; a new command has to
    // be added to this list as well as to the switch, or it never reaches its case.
    if (id != IDC_SERVICE_ADD && id != IDC_SERVICE_DONE && id != IDC_SERVICE_CLIENT_INFO &&
        id != IDC_SERVICE_REPEAT_CHEQUE && id != ID_SERVICE_ADD_PURCHASE && id != ID_SERVICE_DONE &&
        id != ID_SERVICE_QUANTITY_UP && id != ID_SERVICE_QUANTITY_DOWN && id != ID_SERVICE_ENTER)
    {
        event.Skip();
        return;
    }
    ReadForm();
    switch (id)
    {
    case IDC_SERVICE_ADD:
    case ID_SERVICE_ADD_PURCHASE:
        m_form.OnAddPurchase();
        break;
    case IDC_SERVICE_DONE:
    case ID_SERVICE_DONE:
        m_form.OnDone();
        break;
    case IDC_SERVICE_CLIENT_INFO:
        m_form.OnClientInfo();
        break;
    case IDC_SERVICE_REPEAT_CHEQUE:
        m_form.OnRepeatCheque();
        break;
    case ID_SERVICE_QUANTITY_UP:
        m_form.StepQuantity(1);
        break;
    case ID_SERVICE_QUANTITY_DOWN:
        m_form.StepQuantity(-1);
        break;
    case ID_SERVICE_ENTER:
        // Enter in the price field counts as leaving it; in other fields the logic decides by the
        // control's id, 0 meaning none of the form's.
        if (const int focused = FocusedControl(); focused == IDC_SERVICE_PRICE)
            PriceLeft();
        else
            m_form.OnEnter(focused);
        break;
    default:
        break;
    }
}

void CServiceView::PriceLeft()
{
    // The field the user went to: the price question's box leaves the keyboard with the main
    // window, where the form's keys (Insert, Ctrl+Enter) do not reach it, so it goes back there.
    wxWindow* next = m_lastFocused;
    ReadForm();
    const bool asked = m_form.OnPriceChanged(m_priceBeforeEdit);
    // Asked once: leaving the field after Enter asks no more.
    m_priceBeforeEdit = m_form.m_price;
    // Without a question the focus is already where the user put it and is left alone.
    if (asked && next)
        CallAfter([next] { next->SetFocus(); });
}

// Reads nothing from the controls first, unlike OnUpdate: they do not yet show the form's values
// and would overwrite them.
void CServiceView::OnInitialUpdate()
{
    m_form.OnInitialUpdate();
}

void CServiceView::OnUpdate()
{
    // Takes up what the user has typed so far, so that showing the form again does not lose it.
    ReadForm();
    m_form.OnUpdate();
}

// Copies only what the user can enter. The card number, names and totals go the other way alone,
// and the client is asked for through the list's own methods.
void CServiceView::ReadForm()
{
    if (!m_created)
        return;
    const ole::DateTime day = ui::FromWxDate(m_date->GetDate());
    const wxDateTime clock = m_time->GetValue();
    // The time of day is added as a fraction of a day: 14:30:00 is 52200 seconds, or about 0.604.
    // If either picker has no valid value, the earlier time stays.
    if (day.IsValid() && clock.IsValid())
        m_form.m_time = day + (clock.GetHour() * 3600 + clock.GetMinute() * 60 + clock.GetSecond()) / 86400.0;
    m_form.m_internalSale = m_internal->GetValue();
    m_form.SetDiscountPercent(ReadNumber(m_discount, m_form.GetDiscountPercent()));
    m_form.m_useDiscount = m_useDiscount->GetValue();
    m_form.m_masterCode = m_masterCode->GetValue().Strip(wxString::both);
    m_form.m_articul = m_articul->GetValue().Strip(wxString::both);
    // The fraction is cut off, so "2,7" becomes 2.
    m_form.m_quantity = static_cast<int>(ReadNumber(m_quantity, m_form.m_quantity));
    m_form.m_price = ReadNumber(m_price, m_form.m_price);
    m_form.m_calculationType = m_calculationType->GetValue();
    m_form.m_printCheque = m_printCheque->GetValue();
}

void CServiceView::ShowForm()
{
    if (!m_created)
        return;
    // Numbers of 0 and below, such as the initial -1, stand for no number and show as an empty
    // field.
    m_number->ChangeValue(m_form.m_number <= 0 ? wxString() : wxString::Format("%d", m_form.m_number));
    m_date->SetDate(ui::ToWxDateTime(m_form.m_time));
    m_time->SetValue(ui::ToWxDateTime(m_form.m_time));
    m_overallTime->SetValue(ui::ToWxDateTime(m_form.m_overallTime));
    m_internal->SetValue(m_form.m_internalSale);
    // Shown in percent, a fraction of 0.125 as 12.5, with a decimal point, which ReadNumber
    // accepts whatever the locale.
    m_discount->ChangeValue(wxString::FromCDouble(RoundToKopecks(m_form.GetDiscountPercent())));
    m_useDiscount->SetValue(m_form.m_useDiscount);
    m_masterCode->ChangeValue(m_form.m_masterCode);
    m_masterID->ChangeValue(wxString::Format("%d", m_form.m_masterID));
    m_masterName->ChangeValue(m_form.m_masterName);
    m_jobName->ChangeValue(m_form.m_jobName);
    m_articul->ChangeValue(m_form.m_articul);
    m_productName->ChangeValue(m_form.m_productName);
    m_quantity->ChangeValue(wxString::Format("%d", m_form.m_quantity));
    // Only the button is clamped: a quantity of 0 shows as 0 in the field while the button stands
    // at 1.
    m_quantitySpin->SetValue(std::clamp(m_form.m_quantity, 1, 500));
    m_price->ChangeValue(Money(m_form.m_price));
    m_priceWithDiscount->ChangeValue(Money(m_form.m_priceWithDiscount));
    m_lineTotal->ChangeValue(Money(m_form.m_lineTotal));
    m_calculationType->ChangeValue(m_form.m_calculationType);
    m_printCheque->SetValue(m_form.m_printCheque);
    m_cardTotal->ChangeValue(Money(m_form.m_cardTotal));
}

void CServiceView::FillClientList(const wxString& sql)
{
    m_client->Fill(sql);
}

bool CServiceView::HasCurrentClient() const
{
    // False also when the list holds typed text that is not one of its items as the current one;
    // that text comes from GetClientListText.
    return m_client->GetCurrentIndex() != -1;
}

int CServiceView::GetCurrentClientKey() const
{
    return m_client->GetSelectedKey();
}

wxString CServiceView::GetClientListText() const
{
    return m_client->GetValue();
}

void CServiceView::SelectClient(int key)
{
    // A key that is not in the list clears the choice, so the previous client does not stay on
    // show.
    if (!m_client->SelectByKey(key))
        ClearClientSelection();
}

void CServiceView::ClearClientSelection()
{
    // Dropping the selection need not remove typed text, so the text is emptied separately.
    m_client->SetSelection(wxNOT_FOUND);
    m_client->ChangeValue(wxString());
}

void CServiceView::SetClientCaption(const wxString& caption)
{
    if (m_clientGroup)
        m_clientGroup->SetLabel(caption);
}

std::optional<wxString> CServiceView::ChooseProduct(db::Recordset& products)
{
    CProductChoiceDlg choice(products, this);
    // OK without an articul counts as a cancel, both for the result and for the focus.
    const bool chosen = choice.DoModal() == wxID_OK && !choice.GetArticul().empty();
    // The form takes the keyboard again once the main window is active after the dialog: the
    // quantity of the chosen product comes next, or the articul again after a cancel.
    CallAfter([this, chosen] {
        wxTextCtrl* next = chosen ? m_quantity : m_articul;
        next->SetFocus();
        next->SelectAll();
    });
    if (!chosen)
        return std::nullopt;
    return choice.GetArticul();
}

void CServiceView::EnableChequeButtons(bool repeatCheque, bool printCheque)
{
    m_repeatCheque->Enable(repeatCheque);
    m_printCheque->Enable(printCheque);
}

void CServiceView::SetFrameTitle(const wxString& title)
{
    // Stops at the first MDI child frame or top-level window on the way up, so inside a child
    // window the main window's title is untouched.
    for (wxWindow* window = GetParent(); window; window = window->GetParent())
    {
        if (auto* child = dynamic_cast<wxMDIChildFrame*>(window))
        {
            child->SetTitle(title);
            return;
        }
        if (auto* frame = dynamic_cast<wxTopLevelWindow*>(window))
        {
            frame->SetTitle(title);
            return;
        }
    }
}

void CServiceView::CloseWindow()
{
    // Marks the document unchanged, so that closing does not ask about saving.
    m_document.Modify(false);
    // The request can come from inside an event of this very form, so the window is closed only
    // after that event has finished.
    CallAfter([this] {
        for (wxWindow* window = GetParent(); window; window = window->GetParent())
        {
            if (window->IsKindOf(wxCLASSINFO(wxMDIChildFrame)) || window->IsTopLevel())
            {
                window->Close();
                return;
            }
        }
    });
}
