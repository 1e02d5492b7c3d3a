/*
 * Runs the dialogs that add or delete a measure unit, then brings the combo boxes of the calling
 * page up to date. Both functions ask first, leave on anything but OK and pass the code to the
 * table functions of MeasureUnits. The combos are refilled only when the table may have changed,
 * and null entries among them are skipped.
 */
#include "products/MeasureUnitDialogs.h"

#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/MessageText.h"
#include "platform/ui/ModalRun.h"
#include "products/MeasureUnits.h"
#include "records/AutoChoiceDlg.h"
#include "records/EnterDialog.h"

namespace {

void Refill(const std::vector<CDaoComboBox*>& combos)
{
    for (CDaoComboBox* combo : combos)
        if (combo)
            combo->Refill();
}

} // namespace

void RunAddMeasureUnit(wxWindow* parent, const std::vector<CDaoComboBox*>& combos)
{
    CEnterDialog dialog(GetMessageText("dlg/measure-units-new"), GetMessageText("dlg/measure-units-new-prompt"),
                        wxString(), parent);
    if (ui::RunModal(dialog) != wxID_OK)
        return;
    const wxString code = dialog.GetValue();
    // A failed insert is reported; the lists show what the table holds all the same.
    if (AddMeasureUnitCode(code) != MeasureUnitAdded::Existed)
        Refill(combos);
    // Reached for a code that already existed too, so typing a known unit simply selects it.
    for (CDaoComboBox* combo : combos)
        if (combo)
            combo->SelectByTextKey(code);
}

void RunDeleteMeasureUnit(wxWindow* parent, CDaoComboBox* current, const std::vector<CDaoComboBox*>& combos)
{
    CAutoChoiceDlg dialog("MeasureUnitsChoice", wxString(), parent);
    dialog.SetTitle(GetMessageText("dlg/choose-measure-units-delete"));
    const wxString selected = current ? current->GetSelectedTextKey() : wxString();
    if (!selected.empty())
        dialog.SetFindCriteria("Code=" + SqlTextLiteral(selected));
    if (ui::RunModal(dialog) != wxID_OK)
        return;
    const wxString code = dialog.GetSelectedKey();
    // An empty key ends here, before any query or delete runs.
    if (code.empty())
        return;
    if (DeleteMeasureUnitCode(code))
        Refill(combos);
}
