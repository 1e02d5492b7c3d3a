/*
 * Treats a product's rules as links between units and searches them from a starting unit:
 * GetProductUnits collects what the own unit reaches, ConvertUnits carries a quantity along until
 * the target turns up. Both read the rules afresh through ReadRules and sweep them repeatedly,
 * marking a rule used once either of its units is known. Nothing is kept between calls, so a
 * stored edit counts from the next call on. An exception from ReadRules is reported in both, and
 * the search then ends with what it has: the own unit alone, or a failed conversion.
 */
#include "products/Units.h"

#include <algorithm>
#include <map>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"

namespace {

struct UnitRule
{
    wxString sourceUnit;
    float sourceRate = 0.0f;
    wxString destUnit;
    float destRate = 0.0f;
    // Set during a search so that a rule is applied at most once.
    bool used = false;
};

// The product's rules in the order the table gives them; rates narrowed to single precision.
std::vector<UnitRule> ReadRules(int productId, int exceptRuleId = 0)
{
    std::vector<UnitRule> rules;
    db::Database* database = GetAppDatabase();
    // Thrown as a db::Exception so that the callers' one catch block covers this case too.
    if (!database)
        throw db::Exception(0, "No database is open.");
    db::Recordset rows(*database);
    // The order by ID matters: it decides which chain wins when several lead to the same unit.
    rows.Open(db::Recordset::OpenType::Snapshot,
              "SELECT [SourceUnit], [SourceRate], [DestUnit], [DestRate] FROM UnitsRates WHERE ProductID=" +
                  IntToText(productId) +
                  (exceptRuleId != 0 ? " AND ID<>" + IntToText(exceptRuleId) : wxString()) + " ORDER BY [ID]",
              db::ReadOnly | db::ForwardOnlyOption);
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        UnitRule rule;
        rule.sourceUnit = VariantToText(rows.GetFieldValue(0));
        rule.sourceRate = static_cast<float>(VariantToDouble(rows.GetFieldValue(1)));
        rule.destUnit = VariantToText(rows.GetFieldValue(2));
        rule.destRate = static_cast<float>(VariantToDouble(rows.GetFieldValue(3)));
        rules.push_back(rule);
    }
    return rules;
}

wxString ReadArticul(int productId)
{
    return QueryString("SELECT [Articul] FROM Products WHERE ID={0}", IntToText(productId));
}

wxString ReadOwnUnit(int productId)
{
    return QueryString("SELECT [MeasureUnit] FROM Products WHERE ID={0}", IntToText(productId));
}

} // namespace

void GetProductUnits(int productId, std::vector<wxString>& units, int exceptRuleId)
{
    // The own unit is in the list from the start, so the result has an entry even when the rules
    // cannot be read.
    std::vector<wxString> known{ReadOwnUnit(productId)};
    const auto isKnown = [&](const wxString& unit) {
        return std::find(known.begin(), known.end(), unit) != known.end();
    };
    std::vector<UnitRule> rules;
    try
    {
        rules = ReadRules(productId, exceptRuleId);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/in-convert-unit", error.GetSql(), __FILE__, __LINE__);
    }
    const size_t count = rules.size();
    size_t usedCount = 0;
    // One sweep may not be enough. With own unit pcs and the rules pallet = 40 box, then box = 12
    // pcs, the first sweep passes over the pallet rule and adds box; the second adds pallet. Rules
    // cut off from the own unit are never used, so the sweep limit is what ends the loop for them.
    for (size_t sweep = 0; sweep <= count && usedCount < count; ++sweep)
    {
        for (UnitRule& rule : rules)
        {
            if (!rule.used)
            {
                const bool source = isKnown(rule.sourceUnit);
                const bool dest = isKnown(rule.destUnit);
                if (source && !dest)
                    known.push_back(rule.destUnit);
                else if (dest && !source)
                    known.push_back(rule.sourceUnit);
                // A rule whose units are both known adds nothing but still counts as used,
                // otherwise the loop would keep coming back to it.
                if (source || dest)
                {
                    rule.used = true;
                    ++usedCount;
                }
            }
            if (usedCount >= count)
                break;
        }
    }
    // Appended, so entries the caller already had stay in front.
    units.insert(units.end(), known.begin(), known.end());
}

double ConvertUnits(int productId, float quantity, const wxString& fromUnit, wxString& toUnit, bool* ok,
                    bool silent)
{
    // This must come before the comparison below, so that a quantity already in the own unit is
    // returned unchanged.
    if (toUnit.empty())
        toUnit = ReadOwnUnit(productId);
    if (!silent && toUnit.empty())
    {
        ui::MessageBox(FormatMessageText("products/missing-unit-for-articul", ReadArticul(productId)), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        if (ok)
            *ok = false;
        return 0.0;
    }
    // Equal units need no rule, so this works for a product without rules as well.
    if (fromUnit == toUnit)
    {
        if (ok)
            *ok = true;
        return quantity;
    }

    bool converted = false;
    float result = 0.0f;
    try
    {
        std::vector<UnitRule> rules = ReadRules(productId);
        // The units reached so far with the quantity in each; the target is never one of them,
        // since reaching it ends the search.
        std::map<wxString, float> known{{fromUnit, quantity}};
        const size_t count = rules.size();
        size_t usedCount = 0;
        bool stop = count == 0;
        for (size_t sweep = 0; sweep <= count && !stop; ++sweep)
        {
            for (UnitRule& rule : rules)
            {
                if (!rule.used)
                {
                    const auto source = known.find(rule.sourceUnit);
                    const auto dest = known.find(rule.destUnit);
                    const bool sourceKnown = source != known.end();
                    const bool destKnown = dest != known.end();
                    // Exactly one side must be known. When both are, the quantity found first
                    // stays and is not overwritten by another chain.
                    if (sourceKnown != destKnown)
                    {
                        // For the rule 1 box = 12 pcs, 3 box give 3 * 12 / 1 = 36 pcs, and 24 pcs
                        // give 24 * 1 / 12 = 2 box.
                        const float reached = sourceKnown ? source->second * rule.destRate / rule.sourceRate
                                                          : dest->second * rule.sourceRate / rule.destRate;
                        const wxString& unit = sourceKnown ? rule.destUnit : rule.sourceUnit;
                        if (unit == toUnit)
                        {
                            result = reached;
                            converted = true;
                            // The break leaves only the inner loop; this flag ends the sweeps.
                            stop = true;
                            break;
                        }
                        // Kept as a stepping stone: 2 pallet become 80 box here, from which a
                        // later rule can reach 960 pcs.
                        known[unit] = reached;
                    }
                    if (sourceKnown || destKnown)
                    {
                        rule.used = true;
                        ++usedCount;
                    }
                }
                if (usedCount >= count)
                {
                    stop = true;
                    break;
                }
            }
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/in-convert-unit", error.GetSql(), __FILE__, __LINE__);
    }

    if (!converted && !silent)
    {
        std::vector<wxString> units;
        // The message lists the units reachable from the own unit, not those reachable from
        // fromUnit.
        GetProductUnits(productId, units);
        wxString list;
        for (const wxString& unit : units)
            list += (list.empty() ? "" : ", ") + unit;
        ui::MessageBox(FormatMessageText("app/cannot-convert-unit", fromUnit, toUnit, ReadArticul(productId), list),
                       wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    }
    if (ok)
        *ok = converted;
    return converted ? static_cast<double>(result) : 0.0;
}
