#pragma once
// The list of measure units ([Units]: Code as users type it, ID ordering every list) as the unit
// rule page and the set entry page add to it and delete from it.

#include <wx/string.h>

enum class MeasureUnitAdded
{
    Added,    // the code is new and now in the list
    Existed,  // the code was there already (the user was told)
    Failed,   // the insert failed (reported)
};

// Adds the code unless [Units] has it ("common/name-already-exists"). An empty code reaches the
// table as Null, which the table refuses.
MeasureUnitAdded AddMeasureUnitCode(const wxString& code);

// Deletes the code from [Units] unless a product counts in it, which is refused with
// "products/cannot-delete-measure-units-linked" (rules, set entries and invoice lines that name
// it do not keep it). True when deleted.
bool DeleteMeasureUnitCode(const wxString& code);
