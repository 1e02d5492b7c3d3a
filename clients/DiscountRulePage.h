#pragma once
// The page of one rule of a discount programme (dialog 239, "Правило скидки"), alone in a modal
// sheet: the discount in percent, to which product groups it applies and the listed groups. It
// saves when the sheet's OK leaves it; what it decides is CDiscountRule's.

#include "clients/DiscountRule.h"
#include "records/PageSheet.h"

class wxListBox;
class wxRadioButton;
class wxTextCtrl;

class CDiscountRulePage : public CSheetPage
{
public:
    CDiscountRulePage();

    void SetNewRecord(int programId) { m_rule.SetNewRecord(programId); }
    void SetEditRecord(int ruleId) { m_rule.SetEditRecord(ruleId); }
    const CDiscountRule& GetRule() const { return m_rule; }

    // CSheetPage
    void OnInitDialog() override;
    bool OnKillActive() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void ReadGroupUse();
    void FillGroupsList();
    void AddGroupItem(int id, const wxString& name);
    std::vector<int> ListedGroupIds() const;
    void OnAddGroups();
    void OnRemoveGroup();

    CDiscountRule m_rule;
    wxTextCtrl* m_percent = nullptr;
    wxRadioButton* m_groupUse[4] = {}; // none chosen, 1237, 1238, 1239
    wxListBox* m_groups = nullptr;
};

// The sheet of the report commands "DiscountsRuleNew" (a programme's ID) and "DiscountsRuleEdit"
// (a rule's ID): true when the user saved.
bool RunDiscountRuleSheet(bool isNew, int id);
