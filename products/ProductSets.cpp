/*
 * Computes the norm of a set from its entries, and loads and stores the entries. ComputeSetNorma
 * writes nothing: it returns either a refusal key or the figures, and the caller passes these to
 * WriteSetNorma. An entry holds its quantity twice, as typed with the typed unit and converted
 * into the material's own unit. StoreSetEntry derives the second from the first, and LoadSetEntry
 * gives back the first for editing.
 */
#include "products/ProductSets.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "products/Units.h"

SetNormaResult ComputeSetNorma(const wxString& articul)
{
    SetNormaResult result;
    const wxString product = SqlTextLiteral(articul);
    int currencies = 0;
    try
    {
        db::Database* database = GetAppDatabase();
        if (!database)
            throw db::Exception(0, "No database is open.");
        db::Recordset rows(*database);
        rows.Open(db::Recordset::OpenType::Snapshot,
                  MakeSql("SELECT DISTINCT [EntryNormaCurrency] FROM [SetEntriesQuery] WHERE [ProductArticul]={0}", product),
                  db::ReadOnly);
        // DISTINCT leaves one row per currency, so the row count is the number of different
        // currencies: RUR, RUR and USD give 2 and are refused below. A Null refuses at once, even
        // when the currencies differ as well.
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            const ole::Variant currency = rows.GetFieldValue(0);
            if (currency.IsNull())
            {
                result.refusalKey = "products/cannot-calc-null-norma";
                return result;
            }
            if (currencies++ == 0)
                result.currency = VariantToText(currency);
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("products/errors/in-calc-norma-find-curr"), error.GetSql(), __FILE__,
                           __LINE__);
        // A read that broke off is reported, not taken for a difference of currencies.
        currencies = 0;
    }
    if (currencies > 1)
    {
        result.refusalKey = "products/cannot-calc-norma-diff-curr";
        return result;
    }
    result.markup = float(QueryDouble("SELECT [NormaExtra] FROM [Products] WHERE [Articul]={0}", product));
    result.abstract = QueryBool("SELECT [IsAbstract] FROM [Products] WHERE [Articul]={0}", product);
    const double base =
        QueryDouble(result.abstract ? "SELECT Avg([EntryNormaSum]) FROM [SetEntriesQuery] WHERE [ProductArticul]={0}"
                                    : "SELECT Sum([EntryNormaSum]) FROM [SetEntriesQuery] WHERE [ProductArticul]={0}",
                    product);
    // With a markup of 0.25 and entry sums of 100 and 50, an ordinary set gives 1.25 × 150 = 187.5
    // and an abstract one 1.25 × 75 = 93.75.
    result.norma = (1.0 + result.markup) * base;
    return result;
}

bool WriteSetNorma(const wxString& articul, double norma, const wxString& currency)
{
    return ExecSql("UPDATE [Products] SET [Norma]={0}, [NormaCurrency]={1} WHERE [Articul]={2}", DoubleToText(norma),
                   SqlTextLiteral(currency), SqlTextLiteral(articul));
}

SetEntryFault StoreSetEntry(const SetEntryInput& entry, bool& stored)
{
    stored = false;
    if (entry.entryArticul.empty())
        return SetEntryFault::MissingArticul;
    if (entry.quantity == 0)
        return SetEntryFault::ZeroQuantity;
    const int material = QueryInt("SELECT [ID] FROM [Products] WHERE [Articul]={0}", SqlTextLiteral(entry.entryArticul));
    wxString ownUnit;
    bool converted = false;
    // Converted in single precision: written with the digits a float holds.
    const double quantity = ConvertUnits(material, float(entry.quantity), entry.unit, ownUnit, &converted, false);
    if (!converted)
        return SetEntryFault::NotConverted;
    // 500 typed in g for a material kept in kg is stored as UnitQuantity 500, PosUnit g, Quantity
    // 0.5 and ProductUnit kg.
    const wxString values[] = {SqlTextLiteral(entry.productArticul), SqlTextLiteral(entry.entryArticul),
                               FormatNumberText("%.8g", quantity), SqlTextLiteral(entry.unit), DoubleToText(entry.quantity),
                               SqlTextLiteral(ownUnit)};
    if (entry.entryId == 0)
        stored = ExecSql("INSERT INTO SetEntries ([ProductArticul], [EntryArticul], [Quantity], [PosUnit], "
                         "[UnitQuantity], [ProductUnit]) VALUES ({0}, {1}, {2}, {3}, {4}, {5})",
                         values[0], values[1], values[2], values[3], values[4], values[5]);
    else
        stored = ExecSql("UPDATE SetEntries SET [ProductArticul]={0}, [EntryArticul]={1}, [Quantity]={2}, "
                         "[PosUnit]={3}, [UnitQuantity]={4}, [ProductUnit]={5} WHERE ID={6}",
                         values[0], values[1], values[2], values[3], values[4], values[5], IntToText(entry.entryId));
    // None says that the entry passed the checks. Whether the statement succeeded is in stored, so
    // a caller needs both.
    return SetEntryFault::None;
}

bool LoadSetEntry(int entryId, SetEntryInput& entry)
{
    const wxString id = IntToText(entryId);
    // Tells a missing entry from one with empty fields; entry is left untouched when there is no
    // such row.
    if (!QueryExists("SELECT ID FROM SetEntries WHERE ID={0}", id))
        return false;
    entry.entryId = entryId;
    entry.productArticul = QueryString("SELECT ProductArticul FROM SetEntries WHERE ID={0}", id);
    entry.entryArticul = QueryString("SELECT EntryArticul FROM SetEntries WHERE ID={0}", id);
    // UnitQuantity belongs with PosUnit. Loading Quantity instead would convert it a second time
    // at the next store, turning 0.5 kg into 0.5 g.
    entry.quantity = QueryDouble("SELECT UnitQuantity FROM SetEntries WHERE ID={0}", id);
    entry.unit = QueryString("SELECT PosUnit FROM SetEntries WHERE ID={0}", id);
    return true;
}
