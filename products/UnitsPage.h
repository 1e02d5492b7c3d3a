#pragma once
// The product editor's page "Преобразование единиц" (dialog 193): the product's conversion rules
// in a list of their own with buttons that add, edit and delete one, and a test conversion of a
// quantity into the product's own unit. One rule is edited in CUnitRatePage (dialog 195), shown
// alone in a modal sheet; a rule that is refused or cannot be stored keeps the sheet open.

#include <memory>

#include "products/UnitRules.h"
#include "records/PageSheet.h"
#include "records/RecPage.h"

class CAutoRecListView;
class CDaoComboBox;
class wxComboBox;

class CUnitRatePage : public CSheetPage
{
public:
    CUnitRatePage();

    void SetProductID(int productId);
    void SetRuleID(int ruleId);
    bool IsNew() const { return m_rule.ruleId == 0; }

    void OnInitDialog() override;
    bool OnKillActive() override;

private:
    CDaoComboBox* Combo(const char* name) const;

    UnitRuleInput m_rule;
};

class CUnitsPage : public CRecPage
{
public:
    CUnitsPage(wxWindow* parent, CRecordsetDoc* document);
    ~CUnitsPage() override;

    void LoadRecord(db::Recordset& recordset) override;

    void OnAddRule();
    void OnEditRule();
    void OnDeleteRule();
    void OnConvert();
    void FillUnitCombo();

    CAutoRecListView* GetList() const { return m_list; }

private:
    // The rule chosen in the list; 0 when none.
    int GetChosenRule() const;
    bool RunRuleSheet(CUnitRatePage* page);
    void RequeryRules();

    std::unique_ptr<CRecordsetDoc> m_rules;
    CAutoRecListView* m_list = nullptr;
    wxComboBox* m_unit = nullptr;
    int m_productId = -1;
};
