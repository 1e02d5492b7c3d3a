#pragma once
// The employee card's page "План продаж" (dialog 253): the employee's sales plans, one list row a
// plan (start day, then up to five bounds with their percentages), newest first, with buttons that
// add, edit and delete a plan. Saving the employee writes nothing from here.

#include "records/RecPage.h"
#include "staff/EmpPlans.h"

class wxListCtrl;

class CEmpPlansPage : public CRecPage
{
public:
    CEmpPlansPage(wxWindow* parent, CRecordsetDoc* document);

    void LoadRecord(db::Recordset& recordset) override;

    void FillPlansList();
    void OpenPlan(bool isNew);
    void OnDeletePlan();

    wxListCtrl* GetList() const { return m_list; }

private:
    // The plan of the selected row; 0 when none is selected.
    int GetSelectedPlan() const;

    CEmpPlansList m_plans;
    wxListCtrl* m_list = nullptr;
    int m_employeeId = -1;
};
