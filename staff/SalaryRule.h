#pragma once
// A salary rule of a qualification ([SalaryRules] with its product groups in [SalaryRulesGroups]):
// an algorithm and the parameters that algorithm takes (a percentage, an amount, a stock place,
// product groups with their use, an interval set). The rule page edits one rule; what it reads,
// checks and writes is decided here, without a window.

#include <utility>
#include <vector>

#include <wx/string.h>

// Which parameters an algorithm of [SalaryAlgorithms] takes, and the text describing it.
struct SalaryAlgorithm
{
    bool isPercent = false;
    bool isAmount = false;
    bool isPlace = false;
    bool isGroup = false;
    bool isIntervals = false;
    wxString formula;
};

// The algorithm of that number; nothing taken and no text for -1 or an unknown number.
SalaryAlgorithm ReadSalaryAlgorithm(int algorithmId);

// How a rule uses its product groups ([SalaryRules].GroupUse).
enum SalaryGroupUse
{
    kAllGroups = 0,
    kOnlyChosenGroups = 1,
    kAllButChosenGroups = 2,
};

class CSalaryRule
{
public:
    enum class Check
    {
        Ok,
        MissingAlgorithm,   // "qualifications/missing-alg"
        MissingIntervalSet, // the algorithm takes intervals and no set is chosen
    };

    void SetNewRule(int qualificationId);
    void SetEditRule(int ruleId);
    bool IsNewRule() const { return m_new; }
    // The rule to edit, or the qualification a new rule is for, is there; false, after telling the
    // user, when another workstation deleted it since the page was shown.
    bool CheckStillThere() const;
    int GetRuleId() const { return m_ruleId; }
    int GetQualificationId() const { return m_qualificationId; }

    // An existing rule's row into the members (the percentage shown in percent); false when it
    // cannot be read (the failure was reported), and the members keep their defaults then.
    bool Load();
    // The interval set an existing rule stores; 0 for a new rule or none.
    int GetStoredIntervalSet() const;

    Check Validate(const SalaryAlgorithm& taken) const;
    // The rule with what its algorithm takes (Null for the rest), then its product groups written
    // afresh when it works by chosen groups; one transaction. False after a reported failure (the
    // rule or its qualification gone meanwhile included), and nothing was written then. A new rule
    // gets its number here.
    bool Save(const SalaryAlgorithm& taken);

    int algorithm = -1;
    double percent = 0; // in percent, as shown
    double amount = 0;
    int placeId = -1;   // -1: none chosen
    int groupUse = kAllGroups;
    int intervalSet = -1; // -1: none chosen
    std::vector<int> groups; // the chosen product groups, in list order

private:
    int m_ruleId = 0;
    int m_qualificationId = 0;
    bool m_new = true;
};

// The product groups of the rule: the group's number and its name for lists; throws db::Exception.
std::vector<std::pair<int, wxString>> ReadSalaryRuleGroups(int ruleId);

// A percentage or amount as the page shows it: at most three decimals, without trailing zeros
// (0.123 stored shows as 12.3 percent).
wxString FormatRuleNumber(double value);

// The percentage as stored: a fraction with three decimals (12.5 gives 0.125, 12.3456 gives 0.123).
double PercentToStored(double percent);
