#pragma once
// Asks for the whole time span or a from/to period. It always opens in all-time mode, whatever
// dates it was given; the dates are read from the pickers when OK is pressed.

#include <wx/dialog.h>

#include "platform/ole/DateTime.h"

namespace ui {
class DatePicker;
}
class wxRadioButton;

class CCheckTimePeriod : public wxDialog
{
public:
    explicit CCheckTimePeriod(wxWindow* parent);

    bool IsAllTime() const { return m_allTime; }

    // Both the current date and time when the dialog is made.
    ole::DateTime m_dateFrom;
    ole::DateTime m_dateTo;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void SetAllTime(bool allTime);

    wxRadioButton* m_allTimeButton = nullptr;
    wxRadioButton* m_periodButton = nullptr;
    ui::DatePicker* m_fromPicker = nullptr;
    ui::DatePicker* m_toPicker = nullptr;
    bool m_allTime = true;
};
