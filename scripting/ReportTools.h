#pragma once
// The developer's tools for the report definitions.

namespace reporttools {

// Gives the report components the IDs 20, 40, 60, … in the order of their present IDs, in one
// transaction and in two steps (first out of the way, then to their places), so that no ID meets
// one still in use. False, with nothing changed, after a database failure (reported).
bool RenumberReportComponents();

} // namespace reporttools
