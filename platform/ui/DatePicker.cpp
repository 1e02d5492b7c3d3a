#include "platform/ui/DatePicker.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/datectrl.h>
#include <wx/calctrl.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/generic/calctrlg.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/xrc/xmlres.h>

namespace ui {

wxString FormatPickerDate(const wxDateTime& date)
{
    return date.IsValid() ? date.Format("%d.%m.%Y") : wxString();
}

namespace {

// The months' names as a date names them ("17 декабря").
const char* const kMonthsGenitive[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                       "июля",   "августа", "сентября", "октября", "ноября", "декабря"};

bool ParseLongDate(const wxString& text, wxDateTime& date)
{
    wxArrayString words = wxStringTokenize(text, " \t", wxTOKEN_STRTOK);
    if (words.size() == 4 && (words[3] == wxString::FromUTF8("г.") || words[3] == wxString::FromUTF8("г")))
        words.RemoveAt(3);
    if (words.size() != 3)
        return false;
    int month = -1;
    for (int i = 0; i < 12; ++i)
        if (words[1].IsSameAs(wxString::FromUTF8(kMonthsGenitive[i]), false))
            month = i;
    unsigned long day = 0, year = 0;
    if (month < 0 || words[0].length() > 2 || words[2].length() != 4 || !words[0].ToULong(&day) ||
        !words[2].ToULong(&year) || year < 1)
        return false;
    const auto wxMonth = static_cast<wxDateTime::Month>(month);
    if (day < 1 || day > wxDateTime::GetNumberOfDays(wxMonth, static_cast<int>(year)))
        return false;
    date = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxMonth, static_cast<int>(year));
    return date.IsValid();
}

} // namespace

wxString FormatLongPickerDate(const wxDateTime& date)
{
    if (!date.IsValid())
        return wxString();
    return wxString::Format("%d ", date.GetDay()) + wxString::FromUTF8(kMonthsGenitive[date.GetMonth()]) +
           wxString::Format(" %d ", date.GetYear()) + wxString::FromUTF8("г.");
}

bool ParsePickerDate(const wxString& text, wxDateTime& date)
{
    if (ParseLongDate(wxString(text).Trim(true).Trim(false), date))
        return true;
    const wxArrayString parts = wxStringTokenize(wxString(text).Trim(true).Trim(false), ".", wxTOKEN_RET_EMPTY_ALL);
    if (parts.size() != 3)
        return false;
    unsigned long numbers[3] = {};
    for (size_t i = 0; i < 3; ++i)
    {
        if (parts[i].empty() || parts[i].length() > (i == 2 ? 4u : 2u))
            return false;
        for (const wxUniChar c : parts[i])
        {
            if (c < '0' || c > '9')
                return false;
        }
        parts[i].ToULong(&numbers[i]);
    }
    unsigned long year = numbers[2];
    if (parts[2].length() <= 2)
        year += 2000;
    else if (parts[2].length() != 4)
        return false;
    const unsigned long month = numbers[1];
    if (month < 1 || month > 12 || year < 1)
        return false;
    const auto wxMonth = static_cast<wxDateTime::Month>(month - 1);
    const unsigned long day = numbers[0];
    if (day < 1 || day > wxDateTime::GetNumberOfDays(wxMonth, static_cast<int>(year)))
        return false;
    date = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxMonth, static_cast<int>(year));
    return date.IsValid();
}

namespace {

// The drop-down: a calendar whose click on a day chooses it and closes.
class CalendarPopup : public wxGenericCalendarCtrl, public wxComboPopup
{
public:
    bool Create(wxWindow* parent) override
    {
        if (!wxGenericCalendarCtrl::Create(parent, wxID_ANY, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                           wxCAL_MONDAY_FIRST | wxCAL_SHOW_HOLIDAYS | wxCAL_SHOW_SURROUNDING_WEEKS))
            return false;
        Bind(wxEVT_LEFT_UP, &CalendarPopup::OnLeftUp, this);
        Bind(wxEVT_KEY_DOWN, &CalendarPopup::OnKeyDown, this);
        Bind(wxEVT_PAINT, &CalendarPopup::OnPaint, this);
        NameMonths(parent);
        return true;
    }
    wxWindow* GetControl() override { return this; }
    void SetStringValue(const wxString& text) override
    {
        wxDateTime date;
        SetDate(ParsePickerDate(text, date) ? date : wxDateTime::Today());
    }
    wxString GetStringValue() const override
    {
        const auto* picker = dynamic_cast<DatePicker*>(GetComboCtrl());
        return picker ? picker->FormatDate(GetDate()) : FormatPickerDate(GetDate());
    }
    wxSize GetAdjustedSize(int minWidth, int, int) override
    {
        const wxSize best = GetBestSize();
        return wxSize(std::max(best.x, minWidth), best.y);
    }

private:
    // The toolkit names the months in the system's language: the month list (the calendar puts it
    // beside itself, on its parent) takes the program's names.
    static void NameMonths(wxWindow* parent)
    {
        static const char* const kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                              "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
        for (wxWindow* child : parent->GetChildren())
        {
            auto* months = dynamic_cast<wxChoice*>(child);
            if (!months || months->GetCount() != 12)
                continue;
            const int chosen = months->GetSelection();
            for (unsigned int i = 0; i < 12; ++i)
                months->SetString(i, wxString::FromUTF8(kMonths[i]));
            months->SetSelection(chosen);
            months->InvalidateBestSize();
        }
    }

    void OnLeftUp(wxMouseEvent& event)
    {
        event.Skip();
        if (HitTest(event.GetPosition()) == wxCAL_HITTEST_DAY)
            Dismiss();
    }
    void OnKeyDown(wxKeyEvent& event)
    {
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
        {
            Dismiss();
        }
        else if (event.GetKeyCode() == WXK_ESCAPE)
        {
            // Escape leaves the date as it was before the calendar opened.
            if (wxComboCtrl* combo = GetComboCtrl())
                SetStringValue(combo->GetValue());
            Dismiss();
        }
        else
        {
            event.Skip();
        }
    }

    // The toolkit's calendar heads its columns with the system's day names: the calendar draws
    // itself, then the heads are written over with the program's.
    void OnPaint(wxPaintEvent& event)
    {
        if (m_paintingCalendar)
        {
            event.Skip();
            return;
        }
        m_paintingCalendar = true;
        ProcessWindowEventLocally(event);
        m_paintingCalendar = false;

        static const char* const kDays[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
        const wxSize size = GetClientSize();
        // The heads' row and each day's column, as the calendar itself tells them apart.
        int top = -1, bottom = -1;
        for (int y = 0; y < size.y && (top < 0 || bottom < 0); ++y)
        {
            const bool head = HitTest(wxPoint(size.x / 2, y)) == wxCAL_HITTEST_HEADER;
            if (head && top < 0)
                top = y;
            else if (!head && top >= 0)
                bottom = y;
        }
        if (top < 0)
            return;
        if (bottom < 0)
            bottom = size.y;
        wxPaintDC dc(this);
        dc.SetFont(GetFont());
        dc.SetBrush(wxBrush(GetHeaderColourBg()));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetTextForeground(GetHeaderColourFg());
        const int middle = (top + bottom) / 2;
        int start = 0;
        wxDateTime::WeekDay column = wxDateTime::Inv_WeekDay;
        for (int x = 0; x <= size.x; ++x)
        {
            wxDateTime::WeekDay day = wxDateTime::Inv_WeekDay;
            if (x == size.x || HitTest(wxPoint(x, middle), nullptr, &day) != wxCAL_HITTEST_HEADER)
                day = wxDateTime::Inv_WeekDay;
            if (day == column)
                continue;
            if (column != wxDateTime::Inv_WeekDay)
            {
                const wxRect cell(start, top, x - start, bottom - top);
                dc.DrawRectangle(cell);
                dc.DrawLabel(wxString::FromUTF8(kDays[column]), cell, wxALIGN_CENTER);
            }
            column = day;
            start = x;
        }
    }

    bool m_paintingCalendar = false;
};

class DatePickerXmlHandler : public wxXmlResourceHandler
{
public:
    DatePickerXmlHandler()
    {
        XRC_ADD_STYLE(wxDP_DEFAULT);
        XRC_ADD_STYLE(wxDP_SPIN);
        XRC_ADD_STYLE(wxDP_DROPDOWN);
        XRC_ADD_STYLE(wxDP_SHOWCENTURY);
        XRC_ADD_STYLE(wxDP_ALLOWNONE);
        AddWindowStyles();
    }

    wxObject* DoCreateResource() override
    {
        auto* picker = m_instance ? wxStaticCast(m_instance, DatePicker) : new DatePicker;
        picker->Create(m_parentAsWindow, GetID(), wxDefaultDateTime, GetPosition(), GetSize(), GetStyle(),
                       GetName());
        SetupWindow(picker);
        return picker;
    }
    bool CanHandle(wxXmlNode* node) override { return IsOfClass(node, "DatePicker"); }
};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(DatePicker, wxComboCtrl);

DatePicker::DatePicker(wxWindow* parent, wxWindowID id, const wxDateTime& date, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name)
{
    Create(parent, id, date, pos, size, style, name);
}

DatePicker::~DatePicker()
{
    // A calendar still open gives its date back while the picker is still one.
    if (IsPopupShown())
        HidePopup();
}

bool DatePicker::IsKeyPopupToggle(const wxKeyEvent& event) const
{
    if (event.GetKeyCode() == WXK_F4 && event.HasModifiers())
        return false;
    return wxComboCtrl::IsKeyPopupToggle(event);
}

bool DatePicker::Create(wxWindow* parent, wxWindowID id, const wxDateTime& date, const wxPoint& pos,
                        const wxSize& size, long style, const wxString& name)
{
    // The picker's own styles (wxDP_*) mean nothing to the text field.
    if (!wxComboCtrl::Create(parent, id, wxString(), pos, size, style & wxBORDER_MASK, wxDefaultValidator, name))
        return false;
    SetPopupControl(new CalendarPopup);
    // Room for the widest date and the button.
    const wxSize text = GetTextExtent("00.00.00000");
    SetMinSize(wxSize(text.x + GetButtonSize().x + FromDIP(16), -1));
    if (wxTextCtrl* field = GetTextCtrl())
        field->Bind(wxEVT_KILL_FOCUS, &DatePicker::OnKillFocus, this);
    Bind(wxEVT_TEXT, &DatePicker::OnText, this);
    SetDate(date.IsValid() ? date : wxDateTime::Today());
    return true;
}

wxDateTime DatePicker::GetDate() const
{
    wxDateTime typed;
    return ParsePickerDate(GetValue(), typed) ? typed : m_date;
}

void DatePicker::SetDate(const wxDateTime& date)
{
    if (date.IsValid())
        m_date = date.GetDateOnly();
    ChangeValue(FormatDate(m_date));
}

void DatePicker::SetLongFormat(bool longFormat)
{
    m_longFormat = longFormat;
    if (longFormat)
    {
        const wxSize text = GetTextExtent(FormatLongPickerDate(wxDateTime(28, wxDateTime::Sep, 2000)));
        SetMinSize(wxSize(text.x + GetButtonSize().x + FromDIP(16), -1));
    }
    SetDate(m_date);
}

wxString DatePicker::FormatDate(const wxDateTime& date) const
{
    return m_longFormat ? FormatLongPickerDate(date) : FormatPickerDate(date);
}

void DatePicker::OnText(wxCommandEvent& event)
{
    event.Skip();
    // Only the user changes the text this way: SetDate changes it without the event.
    wxDateTime typed;
    if (!ParsePickerDate(GetValue(), typed) || typed == m_date)
        return;
    m_date = typed;
    wxDateEvent changed(this, m_date, wxEVT_DATE_CHANGED);
    ProcessWindowEvent(changed);
}

void DatePicker::OnKillFocus(wxFocusEvent& event)
{
    // A date typed in is kept in the program's form; anything else gives the last good date back.
    SetDate(GetDate());
    event.Skip();
}

wxXmlResourceHandler* NewDatePickerXmlHandler()
{
    return new DatePickerXmlHandler;
}

} // namespace ui
