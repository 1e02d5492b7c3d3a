/*
 * Decides whether a product card may be saved, and translates the type and the duration between
 * the card and the table. CheckProductCard runs its checks in a fixed order and returns the first
 * refusal together with the field to focus. For an edited product storedArticul must hold the
 * articul from before the edit, since the last two checks compare it with the typed one.
 */
#include "products/ProductCard.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "app/TextUtils.h"

bool IsServiceType(int typeId)
{
    return typeId == 20 || typeId == 30 || typeId == 40;
}

bool IsBookedServiceKind(int typeId)
{
    return typeId == 30;
}

bool IsSubscriptionType(int typeId)
{
    return typeId == 40;
}

namespace {

ProductCardRefusal Refusal(const wxString& text, ProductCardField focus, bool selectText)
{
    ProductCardRefusal refusal;
    refusal.text = text;
    refusal.focus = focus;
    refusal.selectText = selectText;
    return refusal;
}

} // namespace

// Runs one existence query for each table and column pair and stops at the first hit. SetEntries
// is listed twice because it holds articuls in two columns. Another table that names products by
// articul has to be added here, or a rename would leave the old text in it.
bool IsArticulInUse(const wxString& articul)
{
    const wxString literal = SqlTextLiteral(articul);
    const struct
    {
        const char* table;
        const char* column;
    } uses[] = {
        {"Sales", "ProductArticul"},          {"ArcSales", "ProductArticul"},
        {"TransfersDetails", "ProductArticul"}, {"ArcTransfersDetails", "ProductArticul"},
        {"StockBalance", "ProductArticul"},   {"SetEntries", "ProductArticul"},
        {"SetEntries", "EntryArticul"},
    };
    for (const auto& use : uses)
    {
        // Format fills in the identifiers and leaves {0} for QueryExists to replace with the
        // literal.
        if (QueryExists(wxString::Format("SELECT [%s] FROM [%s] WHERE [%s]={0}", use.column, use.table, use.column),
                        literal))
            return true;
    }
    return false;
}

wxString ArticulInUseRefusal(const ProductCardInput& input)
{
    // The stored articul is looked up, not the typed one, because existing references carry the
    // old text. Adding a product or leaving its articul unchanged breaks no reference, so both
    // skip the queries.
    if (!input.adding && input.storedArticul != input.articul && IsArticulInUse(input.storedArticul))
        return GetMessageText("products/articul-in-use");
    return wxString();
}

ProductCardRefusal CheckProductCard(const ProductCardInput& input)
{
    if (input.articul.empty())
        return Refusal(GetMessageText("products/missing-articul"), ProductCardField::Articul, true);
    if (ContainsForbiddenChars(input.articul))
        return Refusal(wxString::FromUTF8("В артикуле товара содержатся неверные символы."), ProductCardField::Articul,
                       true);
    if (input.name.empty())
        return Refusal(GetMessageText("products/missing-name"), ProductCardField::Name, true);
    // Has to come before the group queries below, which need the ID of a real group.
    if (input.groupId == -1)
        return Refusal(GetMessageText("products/missing-group"), ProductCardField::Group, false);
    const wxString group = IntToText(input.groupId);
    const bool service = IsServiceType(input.typeId);
    // The two flags shut out opposite kinds: ProductsOnly refuses types 20, 30 and 40,
    // ServicesOnly refuses every other value, including -1 for no type chosen.
    if (service && QueryBool("SELECT [ProductsOnly] FROM [ProductGroups] WHERE [ID]={0}", group))
        return Refusal(GetMessageText("products/services-to-goods"), ProductCardField::None, false);
    if (!service && QueryBool("SELECT [ServicesOnly] FROM [ProductGroups] WHERE [ID]={0}", group))
        return Refusal(GetMessageText("products/goods-to-services"), ProductCardField::None, false);
    if (!input.normaCurrencyKnown)
        return Refusal(GetMessageText("products/missing-norma-currency"), ProductCardField::NormaCurrency, false);
    if (IsBookedServiceKind(input.typeId) && input.durationKey.empty())
        return Refusal(GetMessageText("products/missing-durarion"), ProductCardField::Duration, false);
    // The database compares without case: an articul changed only in case counts as taken.
    const int same = QueryInt("SELECT Count(*) FROM [Products] WHERE [Articul]={0}", SqlTextLiteral(input.articul));
    // An edited product with an unchanged articul finds its own row, so that match is let through.
    if (same > 0 && (input.adding || input.storedArticul != input.articul))
        return Refusal(GetMessageText("products/articul-repeat"), ProductCardField::Articul, true);
    // Sales, invoices, balances and sets name the product by its articul: a product already named
    // there keeps it, so that what was sold and moved stays the product it was.
    if (const wxString inUse = ArticulInUseRefusal(input); !inUse.empty())
        return Refusal(inUse, ProductCardField::Articul, true);
    return ProductCardRefusal();
}

void WriteProductTypeFlags(db::Recordset& recordset, int typeId)
{
    // All four flags are cleared first, so that a changed type leaves no flag of the old one
    // behind. The switch then touches one flag at most, and a type it does not list keeps all four
    // False.
    SetFieldBool(recordset, "IsService", false);
    SetFieldBool(recordset, "IsAbstract", false);
    SetFieldBool(recordset, "IsOrderType", false);
    SetFieldBool(recordset, "IsAbonement", false);
    switch (typeId)
    {
    case 10: SetFieldBool(recordset, "IsService", false); break;
    case 20: SetFieldBool(recordset, "IsService", true); break;
    case 30: SetFieldBool(recordset, "IsOrderType", true); break;
    case 40: SetFieldBool(recordset, "IsAbonement", true); break;
    case 50: SetFieldNull(recordset, "IsService"); break;
    default: break;
    }
}

wxString FormatDurationKey(const ole::DateTime& duration)
{
    if (!duration.IsValid())
        return wxString();
    return duration.Format("%H:%M");
}

// "01:30" becomes 90 / 1440 = 0.0625 of a day. "24:00" gives Null, because the hours end at 23.
ole::DateTime ParseDurationKey(const wxString& key)
{
    long hours = 0;
    long minutes = 0;
    const wxString hoursText = key.BeforeFirst(':');
    const wxString minutesText = key.AfterFirst(':');
    // BeforeFirst returns the whole text when there is no colon, so the colon is tested
    // separately. ToLong fails on empty or partly numeric text, so ":30" and "1:30:00" give Null
    // as well.
    if (!key.Contains(":") || !hoursText.ToLong(&hours) || !minutesText.ToLong(&minutes) || hours < 0 || hours > 23 ||
        minutes < 0 || minutes > 59)
        return ole::DateTime::Null();
    // A time alone: day zero of the calendar plus the fraction of the day.
    return ole::DateTime((hours * 60 + minutes) / (24.0 * 60.0));
}
