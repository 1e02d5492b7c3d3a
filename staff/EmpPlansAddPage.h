#pragma once
// The page "План" (dialog 254): one sales plan in a sheet of its own, its start day and five rows
// of an upper bound with a percentage; the plan's reading and saving are CEmpPlan's.

#include "records/PageSheet.h"
#include "staff/EmpPlans.h"

namespace ui {
class DatePicker;
}
class wxTextCtrl;

class CEmpPlansAddPage : public CSheetPage
{
public:
    CEmpPlansAddPage();

    static wxString GetCaption();
    CEmpPlan& GetPlan() { return m_plan; }

    void OnInitDialog() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    // Saves the plan; false keeps the sheet open (a start day another plan has, a failed save).
    bool OnKillActive() override;

    // The ten edits to the rows (false) or from them (true).
    void ExchangeIntervals(bool fromControls);

private:
    wxTextCtrl* Edit(int id) const;

    CEmpPlan m_plan;
    ui::DatePicker* m_startDay = nullptr;
};
