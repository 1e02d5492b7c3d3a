#pragma once
// The page "Правило вычисления зарплаты" (dialog 187): one salary rule of a qualification in a
// sheet of its own, opened by the report commands "SalaryRuleNew" and "SalaryRuleEdit". The chosen
// algorithm decides which parameters are entered (the others rest disabled); the interval set's
// rows show in a list of their own. The rule's reading, checks and saving are CSalaryRule's.

#include <memory>

#include "records/PageSheet.h"
#include "staff/SalaryRule.h"

class CAutoRecListView;
class CDaoComboBox;
class CRecordsetDoc;
class wxListBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CSalaryRulePage : public CSheetPage
{
public:
    CSalaryRulePage();
    ~CSalaryRulePage() override;

    static wxString GetCaption();
    void SetNewRule(int qualificationId) { m_rule.SetNewRule(qualificationId); }
    void SetEditRule(int ruleId) { m_rule.SetEditRule(ruleId); }
    bool IsNewRule() const { return m_rule.IsNewRule(); }
    const CSalaryRule& GetRule() const { return m_rule; }
    const SalaryAlgorithm& GetAlgorithm() const { return m_taken; }

    void OnInitDialog() override;
    // Members to controls, with the enabled states of what the algorithm takes.
    bool TransferDataToWindow() override;
    // Controls to members; false (after saying so) when a percentage or amount is not a number.
    bool TransferDataFromWindow() override;
    bool OnKillActive() override;

    void OnAlgorithmChange();
    void OnIntervalSetChange();
    void OnAddGroups();
    void OnRemoveGroup();
    void OnGroupUseClicked();
    void FillGroupsList();

private:
    void ShowIntervalSet(int set);
    void KeepTypedNumbers();
    bool ReadNumber(wxTextCtrl* edit, double& value);

    CSalaryRule m_rule;
    SalaryAlgorithm m_taken;
    std::unique_ptr<CRecordsetDoc> m_intervals;
    CAutoRecListView* m_intervalList = nullptr;
    CDaoComboBox* m_algorithm = nullptr;
    wxStaticText* m_formula = nullptr;
    wxTextCtrl* m_percent = nullptr;
    wxTextCtrl* m_amount = nullptr;
    CDaoComboBox* m_place = nullptr;
    wxRadioButton* m_groupUse[3] = {nullptr, nullptr, nullptr};
    wxListBox* m_groups = nullptr;
    CDaoComboBox* m_intervalSet = nullptr;
};

// The rule sheets the report commands open: true when the user saved the rule.
bool RunNewSalaryRuleSheet(wxWindow* parent, int qualificationId);
bool RunEditSalaryRuleSheet(wxWindow* parent, int ruleId);
