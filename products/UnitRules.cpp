/*
 * Checks, stores and loads one conversion rule of a product. CheckUnitRule only judges the input
 * and shows nothing, so the caller displays the text and must call it before StoreUnitRule, which
 * writes whatever it is given. A rule ID of 0 runs through all of this as the mark of a rule that
 * has no row yet.
 */
#include "products/UnitRules.h"

#include <algorithm>
#include <vector>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "products/Units.h"

UnitRuleCheck CheckUnitRule(const UnitRuleInput& rule)
{
    UnitRuleCheck check;
    auto refuse = [&check](UnitRuleFault fault, const wxString& text) {
        check.fault = fault;
        check.text = text;
        return check;
    };
    // The first fault found is the one reported, so later checks can count on non-zero rates and
    // named units.
    if (rule.sourceRate == 0)
        return refuse(UnitRuleFault::ZeroSourceRate, GetMessageText("products/units/zero-rate"));
    if (rule.destRate == 0)
        return refuse(UnitRuleFault::ZeroDestRate, GetMessageText("products/units/zero-rate"));
    if (rule.sourceUnit.empty())
        return refuse(UnitRuleFault::MissingSourceUnit, GetMessageText("products/units/missing-unit"));
    if (rule.destUnit.empty())
        return refuse(UnitRuleFault::MissingDestUnit, GetMessageText("products/units/missing-unit"));
    // An edited rule is checked against the product's other rules: its rate may change.
    std::vector<wxString> units;
    // With rule ID 0 nothing is left out.
    GetProductUnits(rule.productId, units, rule.ruleId);
    wxString list;
    for (const wxString& unit : units)
        list += (list.empty() ? "" : ", ") + unit;
    const bool source = std::find(units.begin(), units.end(), rule.sourceUnit) != units.end();
    const bool dest = std::find(units.begin(), units.end(), rule.destUnit) != units.end();
    // With own unit "pcs" and a rule box = 12 pcs, "pallet = 40 box" passes because only box is
    // known, while "crate = 3 sack" is refused here.
    if (!source && !dest)
        return refuse(UnitRuleFault::NeitherReachable, FormatMessageText("product/units/not-exists-both", list));
    // A second rule between box and pcs ends here, as it would give two ways to convert. Naming
    // one unit on both sides makes the two flags equal, so that is refused too.
    if (source && dest)
        return refuse(UnitRuleFault::BothReachable, GetMessageText("product/units/exists-both"));
    return check;
}

bool StoreUnitRule(const UnitRuleInput& rule)
{
    const wxString values[] = {IntToText(rule.productId), DoubleToText(rule.sourceRate), SqlTextLiteral(rule.sourceUnit),
                               DoubleToText(rule.destRate), SqlTextLiteral(rule.destUnit)};
    if (rule.ruleId == 0)
        return ExecSql("INSERT INTO UnitsRates ([ProductID], [SourceRate], [SourceUnit], [DestRate], [DestUnit]) "
                       "VALUES ({0}, {1}, {2}, {3}, {4})",
                       values[0], values[1], values[2], values[3], values[4]);
    // The product ID is rewritten as well, so an edited rule must carry it; LoadUnitRule fills it
    // in.
    return ExecSql("UPDATE UnitsRates SET [ProductID]={0}, [SourceRate]={1}, [SourceUnit]={2}, [DestRate]={3}, "
                   "[DestUnit]={4} WHERE ID={5}",
                   values[0], values[1], values[2], values[3], values[4], IntToText(rule.ruleId));
}

bool LoadUnitRule(int ruleId, UnitRuleInput& rule)
{
    const wxString id = IntToText(ruleId);
    // A missing row leaves the caller's rule untouched.
    if (!QueryExists("SELECT ID FROM UnitsRates WHERE ID={0}", id))
        return false;
    rule.ruleId = ruleId;
    rule.productId = QueryInt("SELECT ProductID FROM UnitsRates WHERE ID={0}", id);
    rule.sourceRate = QueryDouble("SELECT SourceRate FROM UnitsRates WHERE ID={0}", id);
    rule.sourceUnit = QueryString("SELECT SourceUnit FROM UnitsRates WHERE ID={0}", id);
    rule.destRate = QueryDouble("SELECT DestRate FROM UnitsRates WHERE ID={0}", id);
    rule.destUnit = QueryString("SELECT DestUnit FROM UnitsRates WHERE ID={0}", id);
    return true;
}
