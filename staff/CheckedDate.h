#pragma once
// A date that may be missing: a date picker with a check box before it (the box of the resource
// named as the picker with "_set" after it). Unticked, the date is missing and the picker rests.

#include <functional>

#include "platform/ole/DateTime.h"

class wxCheckBox;
namespace ui {
class DatePicker;
}
class wxWindow;

class CCheckedDate
{
public:
    // Finds the picker and its box among the window's children.
    void Attach(wxWindow* parent, const wxString& pickerName);
    // Told of every change the user makes.
    void OnChange(std::function<void()> changed);

    // A null date unticks the box and the picker shows today.
    void Show(const ole::DateTime& date);
    // The picker's day at 00:00, or the null date when the box is unticked.
    ole::DateTime Read() const;

    ui::DatePicker* GetPicker() const { return m_picker; }
    wxCheckBox* GetCheck() const { return m_check; }

private:
    wxCheckBox* m_check = nullptr;
    ui::DatePicker* m_picker = nullptr;
};
