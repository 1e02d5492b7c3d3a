#pragma once
// The employee card's page "Финансы" (dialog 169): the employee's payments in a list of their own,
// with buttons that give a sum, edit the chosen payment and delete it. Saving the employee writes
// nothing from here.

#include <memory>

#include "records/RecPage.h"

class CAutoRecListView;
class CRecordsetDoc;

class CEmpFinancePage : public CRecPage
{
public:
    CEmpFinancePage(wxWindow* parent, CRecordsetDoc* document);
    ~CEmpFinancePage() override;

    void LoadRecord(db::Recordset& recordset) override;

    void OnNewPayment();
    void OnEditPayment();
    void OnDeletePayment();

    CAutoRecListView* GetList() const { return m_list; }

private:
    // The payment chosen in the list; 0 when none.
    int GetChosenPayment() const;
    void RequeryList();

    std::unique_ptr<CRecordsetDoc> m_payments;
    CAutoRecListView* m_list = nullptr;
    int m_employeeId = -1;
};

// The payment sheet of an employee's payment: a new one of the employee, or the payment of that
// number; true when the user saved it.
bool RunNewPaymentSheet(wxWindow* parent, int employeeId);
bool RunEditPaymentSheet(wxWindow* parent, int paymentId);
// The salary of the period (bounds as Jet date literals): false, after saying so, when the
// employee has no salary row of exactly that period.
bool RunSalaryPaymentSheet(wxWindow* parent, int employeeId, const wxString& fromLiteral,
                           const wxString& toLiteral);
