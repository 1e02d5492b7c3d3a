/*
 * Computes a new value for one price column of each given product and writes it to Products. The
 * column names are checked against fixed lists first, because they are placed in the SQL as
 * identifiers; then the products are read, calculated, rounded and updated one at a time. With
 * deltaType 2 the value comes from the product's set entries, both names are ignored and the
 * column written is Norma.
 */
#include "products/PriceFormation.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"

namespace {

// The columns that may be written. PriceRUR and NormaRUR stand only in the list of bases below, so
// they can be read but not set.
const char* const kPriceColumns[] = {"Price", "InnerPrice", "Norma", "ToSalary", "InnerToSalary"};
const char* const kBaseColumns[] = {"Price", "PriceRUR", "InnerPrice", "ToSalary", "InnerToSalary", "Norma", "NormaRUR"};

// N is deduced from the array, so a name added to either list needs no count changed.
template <size_t N>
bool IsOneOf(const wxString& name, const char* const (&names)[N])
{
    for (const char* known : names)
        if (name == known)
            return true;
    return false;
}

} // namespace

bool IsPriceFormationColumn(const wxString& column)
{
    return IsOneOf(column, kPriceColumns);
}

bool IsPriceFormationBase(const wxString& column)
{
    return IsOneOf(column, kBaseColumns);
}

bool RunPriceFormation(const PriceFormationParams& params, const std::vector<int>& productIds)
{
    const bool fromSet = params.deltaType == 2;
    if (!IsPriceFormationColumn(params.priceType) && !fromSet)
    {
        ui::MessageBox(FormatMessageText("products/price-formation/unknown-column", params.priceType), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    if (!IsPriceFormationBase(params.basePrice) && !fromSet)
    {
        ui::MessageBox(FormatMessageText("products/price-formation/unknown-base", params.basePrice), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    for (const int id : productIds)
    {
        const wxString product = IntToText(id);
        wxString column = params.priceType;
        float value = 0;
        if (fromSet)
        {
            float sum = float(QueryDouble("SELECT Sum(EntryNormaSumRUR) FROM SetEntriesQueryRUR WHERE ProductID = {0}",
                                          product));
            const wxString articul = QueryString("SELECT Articul FROM Products WHERE ID={0}", product);
            // A zero sum leaves the stored value as it is, without a message.
            if (sum == 0)
                continue;
            // A sum of 200 with deltaValue 15 becomes 230; the division by the rate below then
            // gives 4.6 for a rate of 50.
            sum = float(sum * (1.0 + params.deltaValue / 100.0));
            const float rate = float(
                QueryDouble("SELECT DISTINCT ProductNormaRate FROM SetEntriesQueryRUR WHERE ProductID = {0}", product));
            // The rate is a divisor below, so a zero must be caught here; the loop goes on with
            // the next product.
            if (rate == 0)
            {
                ui::MessageBox(wxString::Format(wxString::FromUTF8("Не найден курс валюты для расчета нормы! Арт.:%s"),
                                                articul),
                               wxString(), ui::MB_OK | ui::MB_ICONERROR);
                continue;
            }
            value = sum / rate;
            column = "Norma";
        }
        else
        {
            const float base =
                float(QueryDouble("SELECT [{1}] FROM ProductsQueryNormaRUR WHERE ID={0}", product, params.basePrice));
            // A base of 80 with deltaValue 25 gives 100 for deltaType 0 and 105 otherwise.
            // Dividing by 100.0 keeps the fraction that an integer division would drop.
            value = params.deltaType == 0 ? float(base * (1.0 + params.deltaValue / 100.0))
                                          : float(base + double(params.deltaValue));
        }
        value = RoundToStep(value, params.roundType, 0.5f);
        // Written with the digits a float holds: 1234567 stays 1234567.
        AppExecuteSql(wxString::Format("UPDATE [Products] SET [%s]=%s WHERE ID=%d ", column,
                                       FormatNumberText("%.8g", value), id));
    }
    return true;
}
