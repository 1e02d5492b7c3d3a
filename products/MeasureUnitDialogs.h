#pragma once
// The "+" (1228) and "--" (1229) buttons beside the unit lists of the unit rule page and the set
// entry page: a new measure unit typed in, a unit chosen for deletion. Each page hands over its
// unit combo boxes (the rule page both, source first).

#include <vector>

class CDaoComboBox;
class wxWindow;

// Asks for the code ("dlg/measure-units-new"), adds it unless it exists, refills the combos and
// selects the code in each of them.
void RunAddMeasureUnit(wxWindow* parent, const std::vector<CDaoComboBox*>& combos);

// Lets the user choose a unit ("MeasureUnitsChoice", positioned on the unit chosen in `current`
// when it has one), deletes it unless a product counts in it, and refills the combos.
void RunDeleteMeasureUnit(wxWindow* parent, CDaoComboBox* current, const std::vector<CDaoComboBox*>& combos);
