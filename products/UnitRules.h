#pragma once
// A product's conversion rule as its page checks and stores it: both quantities non-zero, both
// units named, and exactly one of the two units already reachable from the product's own unit
// through its other rules (so the rules stay a tree grown from that unit).

#include <wx/string.h>

struct UnitRuleInput
{
    int productId = 0;
    int ruleId = 0; // 0: a new rule
    double sourceRate = 0;
    wxString sourceUnit;
    double destRate = 0;
    wxString destUnit;
};

enum class UnitRuleFault
{
    None,
    ZeroSourceRate,
    ZeroDestRate,
    MissingSourceUnit,
    MissingDestUnit,
    NeitherReachable,
    BothReachable,
};

struct UnitRuleCheck
{
    UnitRuleFault fault = UnitRuleFault::None;
    wxString text; // the message shown for the fault
};

UnitRuleCheck CheckUnitRule(const UnitRuleInput& rule);

// Inserts or updates the row with the rates at full precision; false after the failure was
// reported.
bool StoreUnitRule(const UnitRuleInput& rule);

// The rule of that ID; false when there is none.
bool LoadUnitRule(int ruleId, UnitRuleInput& rule);
