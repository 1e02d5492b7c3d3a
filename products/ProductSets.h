#pragma once
// A product's set as its pages compute and store it: the norm from the norms of the set's
// materials with the product's markup, and one set entry with its quantity converted into the
// material's own unit. Nothing here asks the user anything but the unit conversion's failure.

#include <wx/string.h>

struct SetNormaResult
{
    wxString refusalKey;   // a message key when the norm cannot be computed
    bool abstract = false; // the average, not the sum, of the entries
    double markup = 0;     // the product's NormaExtra, a fraction
    double norma = 0;
    wxString currency;     // empty for a set without entries
};

// The norm of the product of that articul: (1 + markup) × the sum of the entries' norm sums (the
// average for an abstract product), refused when an entry has no norm currency or the entries'
// currencies differ.
SetNormaResult ComputeSetNorma(const wxString& articul);
// Writes Norma and NormaCurrency of the product; false after the failure was reported.
bool WriteSetNorma(const wxString& articul, double norma, const wxString& currency);

struct SetEntryInput
{
    int entryId = 0; // 0: a new entry
    wxString productArticul;
    wxString entryArticul;
    wxString unit;   // the unit the quantity is typed in
    double quantity = 0;
};

enum class SetEntryFault
{
    None,
    MissingArticul,
    ZeroQuantity,
    NotConverted, // the conversion told the user why
};

// Checks the entry and stores it with its quantity converted into the material's own unit (full
// precision). A statement that fails is reported and gives NotConverted's sibling: false in stored.
SetEntryFault StoreSetEntry(const SetEntryInput& entry, bool& stored);
bool LoadSetEntry(int entryId, SetEntryInput& entry);
