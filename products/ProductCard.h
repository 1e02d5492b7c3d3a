#pragma once
// What the product card decides without a window: which types are services, the checks before a
// product is saved (in the order the card shows them), the type flags that other parts of the
// program read, and the duration key "hh:mm" of the duration list.

#include <wx/string.h>

#include "platform/db/Recordset.h"
#include "platform/ole/DateTime.h"

// Types 20, 30 and 40 are services; 30 is a kind of booked service.
bool IsServiceType(int typeId);
bool IsBookedServiceKind(int typeId);

// The card's input as the checks see it.
struct ProductCardInput
{
    wxString articul;
    wxString name;
    int typeId = -1;           // -1: none chosen
    int groupId = -1;          // -1: the group text names no group
    bool normaCurrencyKnown = true; // the norm currency's text is one of its list's items
    wxString durationKey;      // empty: no duration
    bool adding = false;
    wxString storedArticul;    // the row's articul before the edit
};

enum class ProductCardField
{
    None,
    Articul,
    Name,
    Group,
    NormaCurrency,
    Duration,
};

struct ProductCardRefusal
{
    wxString text;             // empty: the product may be saved
    ProductCardField focus = ProductCardField::None;
    bool selectText = false;
    explicit operator bool() const { return !text.empty(); }
};

// Whether sales, invoices (archived ones included), balances or sets name the articul.
bool IsArticulInUse(const wxString& articul);

// The refusal ("products/articul-in-use") of an edited product's articul changed while sales,
// invoices, balances or sets still name the stored one; empty otherwise. The card's save repeats it
// inside its transaction.
wxString ArticulInUseRefusal(const ProductCardInput& input);

// The first check that fails, reading the groups and the other products on the application's
// database.
ProductCardRefusal CheckProductCard(const ProductCardInput& input);

// IsService, IsAbstract, IsOrderType and IsAbonement by the type: 10 goods, 20 a service, 30 a
// kind of booked service, 40 a subscription, 50 a correction line (IsService Null); others none.
void WriteProductTypeFlags(db::Recordset& recordset, int typeId);
// Whether the type makes a subscription (IsAbonement True).
bool IsSubscriptionType(int typeId);

// "hh:mm" of a duration, whatever the locale; empty for Null.
wxString FormatDurationKey(const ole::DateTime& duration);
// The time of day the key stands for (no date part); Null when the key is not "h:mm".
ole::DateTime ParseDurationKey(const wxString& key);
