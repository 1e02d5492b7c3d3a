#pragma once
// The employee card's page "Служебная" (dialog 166): the position (required; positions are added
// and deleted right here), the qualification, the hiring day and the dismissal day.

#include "records/RecPage.h"
#include "staff/CheckedDate.h"

class CDaoComboBox;
namespace ui {
class DatePicker;
}

class CEmpWorkPage : public CRecPage
{
public:
    CEmpWorkPage(wxWindow* parent, CRecordsetDoc* document);

    void LoadRecord(db::Recordset& recordset) override;
    bool Validate(db::Recordset& recordset) override;
    void SaveRecord(db::Recordset& recordset) override;

    void FillJobs();
    void OnAddJob();
    void OnDeleteJob();

private:
    CDaoComboBox* m_jobs = nullptr;
    CDaoComboBox* m_qualifications = nullptr;
    ui::DatePicker* m_hireDate = nullptr;
    CCheckedDate m_dismissDate;
};
