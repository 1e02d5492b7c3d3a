#pragma once
// One rule of a discount programme as its page edits it, without a window: the discount (shown in
// percent, stored as a fraction with three decimals), the product groups it applies to (all, only
// the listed ones, all but the listed ones, or none chosen) and the listed groups.

#include <utility>
#include <vector>

#include <wx/string.h>

// The rule's group use.
enum DiscountGroupUse
{
    kGroupUseNone = -1, // saved with none of the three chosen
    kGroupUseAll = 0,
    kGroupUseListed = 1,
    kGroupUseAllButListed = 2,
};

class CDiscountRule
{
public:
    // A new rule of the programme; its ID is known once it is saved.
    void SetNewRecord(int programId);
    void SetEditRecord(int ruleId);

    // An edited rule's programme, group use and discount from its row (a failure is reported and
    // the rule keeps discount 0 and no group use).
    void Load();
    // The groups listed for the rule (number and name for lists), in the order of their rows; one
    // deleted since keeps its number. A failure is reported with
    // "qualifications/errors/in-fill-groups-combo" and the groups read so far come back.
    std::vector<std::pair<int, wxString>> ReadGroups() const;

    // Writes the rule and, in the same transaction and only after its own row was written, its
    // group rows under its own ID: the listed groups for group use 1 and 2, none otherwise. A new
    // rule then becomes the saved one. False after a reported failure, or when the rule (or a new
    // rule's programme) was deleted meanwhile, which the user is told: nothing was written.
    bool Save(const std::vector<int>& listedGroupIds);

    // The discount as stored: the percent as a fraction, rounded to three decimals.
    static wxString FormatDiscount(float percent);

    int GetRuleId() const { return m_ruleId; }
    int GetProgramId() const { return m_programId; }
    bool IsNew() const { return m_isNew; }

    float m_percent = 0;
    int m_groupUse = kGroupUseNone;

private:
    int m_ruleId = 0;
    int m_programId = 0;
    bool m_isNew = false;
};
