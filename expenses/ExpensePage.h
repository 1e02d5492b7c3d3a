#pragma once
// The page "Запись дополнительных расходов" (dialog 181): an expense's day, description (earlier
// descriptions are offered), amount and group, which must be one of the list.

#include "records/RecPage.h"

class CDaoComboBox;
namespace ui {
class DatePicker;
}
class wxDocManager;
class wxTextCtrl;

class CExpensePage : public CRecPage
{
public:
    CExpensePage(wxWindow* parent, CRecordsetDoc* document);

    void LoadRecord(db::Recordset& recordset) override;
    bool Validate(db::Recordset& recordset) override;
    void SaveRecord(db::Recordset& recordset) override;

private:
    ui::DatePicker* m_day = nullptr;
    CDaoComboBox* m_description = nullptr;
    wxTextCtrl* m_value = nullptr;
    CDaoComboBox* m_group = nullptr;
};

// The expenses journal's document template (the form opener finds it by the type name "Expenses").
void RegisterExpensesTemplates(wxDocManager& manager);
