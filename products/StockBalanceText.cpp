/*
 * Builds the balance line from fresh queries: the product's type decides whether there is a line
 * at all, then two sums and the unit are formatted.
 */
#include "products/StockBalanceText.h"

#include <algorithm>

#include "app/Conversions.h"
#include "app/DbFunctions.h"

namespace {

const int kGoods = 10;

wxString FormatQuantity(double value, int decimals, const wxString& unit)
{
    // FromCDouble writes a decimal point whatever the locale: 2.5 with one decimal and "кг" gives
    // "2.5 кг.".
    return wxString::FromCDouble(value, decimals) + " " + unit + ".";
}

} // namespace

StockBalanceText MakeStockBalanceText(const wxString& articul, int placeId, int decimals)
{
    StockBalanceText result;
    if (articul.empty() || placeId <= 0)
        return result;
    const wxString product = SqlTextLiteral(articul);
    if (QueryInt("SELECT TypeID FROM Products WHERE Articul={0}", product) != kGoods)
        return result;
    const double total = QueryDouble("SELECT Sum(InStock) FROM StockBalance WHERE ProductArticul={0}", product);
    const double here = QueryDouble("SELECT Sum(InStock) FROM StockBalance WHERE ProductArticul={0} AND PlaceID={1}",
                                    product, IntToText(placeId));
    const wxString unit = QueryString("SELECT MeasureUnit FROM Products WHERE Articul={0} ", product);
    // A negative count becomes 0, since FromCDouble takes -1 as its default format, not as a
    // number of decimals.
    decimals = std::max(decimals, 0);
    const wxString first = FormatQuantity(here, decimals, unit);
    result.text = first + "(" + FormatQuantity(total, decimals, unit) + ")";
    // "3 шт." has 5 characters, so 4 are emphasised.
    result.emphasised = first.length() - 1;
    result.inStock = here > 0;
    return result;
}
