#pragma once
// A product's measure units: its own unit ([Products].MeasureUnit), in which stock is counted, and
// its conversion rules ([UnitsRates]: SourceRate of SourceUnit equal DestRate of DestUnit, used
// both ways). Unit codes compare exactly, case included. Conversions run in single precision, as
// the quantities and rates typed on the editor pages are single-precision numbers.

#include <vector>

#include <wx/string.h>

// The product's own unit (even when empty) and every unit its rules reach from it, in no
// particular order. A rule being edited is left out by its ID (exceptRuleId), so that the edit is
// checked against the product's other rules.
void GetProductUnits(int productId, std::vector<wxString>& units, int exceptRuleId = 0);

// The quantity of the product in fromUnit converted into toUnit by the first chain of rules that
// reaches it, sweeping the rules in their order. An empty toUnit is first set to the product's own
// unit (the caller gets it back). *ok tells whether it worked; a failure gives 0. Unless silent, a
// failure is explained in a message box; a database failure is reported in any case.
double ConvertUnits(int productId, float quantity, const wxString& fromUnit, wxString& toUnit, bool* ok,
                    bool silent);
