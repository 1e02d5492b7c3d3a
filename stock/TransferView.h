#pragma once
// The header form of a transfer invoice (dialog 177) in the upper pane of its window: places,
// the responsible employee, date and time, the stocktaking, payment and draft flags, the incoming
// number, comments and the totals per currency. It keeps the document's source place, date and
// stocktaking flag in step, refuses a header without its people and places, and starts the fills
// of a stocktaking and of an order.

#include "records/MasterRecView.h"

namespace ui {
class DatePicker;
}
class CDaoComboBox;
class CRecSpinButton;
class CTransferDoc;
class wxCheckBox;
class wxTextCtrl;
class wxTimePickerCtrl;
class wxButton;

class CTransferView : public CMasterRecView
{
public:
    CTransferView(wxWindow* parent, CTransferDoc& document);

    void OnInitialUpdate() override;
    void LoadFromRecord(db::Recordset& master) override;
    void SaveToRecord(db::Recordset& master) override;
    void OnUpdate(long hintValue, void* hintObject) override;

    void ShowTotals();
    void OnFill();
    void OnOrder();

private:
    void FillDestinations(bool stocktaking);
    void UpdatePaymentFields();
    void SwitchStocktaking();
    void OnEmployeeChosen();

    CTransferDoc& m_transfer;
    wxTextCtrl* m_totals = nullptr;
    CDaoComboBox* m_destination = nullptr;
    CDaoComboBox* m_source = nullptr;
    CDaoComboBox* m_employee = nullptr;
    CRecSpinButton* m_employeeSpin = nullptr;
    wxTextCtrl* m_comments = nullptr;
    ui::DatePicker* m_date = nullptr;
    wxTextCtrl* m_employeeCode = nullptr;
    wxTextCtrl* m_number = nullptr;
    wxTimePickerCtrl* m_time = nullptr;
    wxCheckBox* m_stocktaking = nullptr;
    ui::DatePicker* m_payDate = nullptr;
    wxCheckBox* m_paid = nullptr;
    wxCheckBox* m_draft = nullptr;
    wxTextCtrl* m_incoming = nullptr;
    wxButton* m_fill = nullptr;
    wxButton* m_order = nullptr;
    wxWindow* m_sourceLabel = nullptr;
};
