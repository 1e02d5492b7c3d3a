#pragma once
// The line page of a service card (dialog 186 "Услуга"): the new-line page adds its contents to
// the card as a new line, the edit page shows and saves the card's current line. What a line
// decides is CReservLine's; this page moves it to and from the controls in the order of their
// events. It reaches its card only through IReservCard.

#include "records/RecPage.h"
#include "records/RecSpinListener.h"
#include "service/ReservLine.h"

class CDaoComboBox;
class CRecSpinButton;
class wxButton;
class wxCheckBox;
class wxSpinButton;
class wxSpinEvent;
class wxStaticBitmap;
class wxTextCtrl;

class CReservDetailPage : public CRecPage, public CRecSpinListener
{
public:
    // detailPage: the new-line page ("Добавить"); otherwise the edit page ("Сохранить").
    CReservDetailPage(wxWindow* parent, IReservCard& card, bool detailPage);
    ~CReservDetailPage() override;

    wxString GetTitle() const { return m_title; }
    CReservLine& GetLine() { return m_line; }
    CRecSpinButton* GetArticulSpin() const { return m_articulSpin; }

    // A code the scanner read, on the active page of the card's sheet.
    void OnScannedCode(const wxString& code);

    void OnSetActive() override;
    void OnDetailRefresh() override;
    void ResetDetail() override;
    void LoadRecord(db::Recordset& recordset) override;
    void SaveRecord(db::Recordset& recordset) override;
    bool PrepareWrite() override;
    wxString RecheckInsideWrite(db::Recordset& recordset) override;
    void OnRecSpinChanged(CRecSpinCtrl* control) override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    void OnAddLine();
    void OnSaveLine();
    void AddDetailFromCommand() override;

private:
    void OnInitDialog();
    void MarkModified();
    void UpdateLineControls();
    void ShowStockBalance();
    void OnArticulKillFocus();
    void OnMaterialClick();
    // Reads the controls, recalculates, marks the card modified and writes the controls back.
    void Recalculate(bool silent);
    void FocusArticul();
    // The steps before a line is added or saved, by the line's own button or by the card's save:
    // its certificate operation, the stock and its parent line. False stops the add or the save
    // after its message; forgetRefused (the line's own buttons) drops a line the stock refused or
    // whose certificate was given up from the card's edits.
    bool PrepareLine(bool forgetRefused = true);
    // A line the stock refused or whose certificate the user gave up leaves the card's modified
    // state as the card's own edits make it.
    void ForgetRefusedLine();
    bool ReadNumber(wxTextCtrl* edit, float& value);

    CReservLine m_line;
    bool m_loading = true;
    // The edit page shows a line it must not change (taken by an invoice, or the discount-sum
    // line): the page is empty and disabled, and the card's save writes nothing from it.
    bool m_readOnlyLine = false;
    bool m_lineWritten = false;
    // The message about a number that is none is up.
    bool m_complaining = false;
    wxString m_title;

    wxTextCtrl* m_articul = nullptr;
    CRecSpinButton* m_articulSpin = nullptr;
    wxButton* m_certificateCard = nullptr;
    wxCheckBox* m_materialCheck = nullptr;
    wxTextCtrl* m_stock = nullptr;
    wxTextCtrl* m_quantity = nullptr;
    wxSpinButton* m_quantitySpin = nullptr;
    CDaoComboBox* m_unit = nullptr;
    wxCheckBox* m_discountCheck = nullptr;
    wxTextCtrl* m_discountPercent = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxStaticBitmap* m_icon = nullptr;
    wxCheckBox* m_payCheck = nullptr;
    wxCheckBox* m_includeCheck = nullptr;
    wxCheckBox* m_abonementCheck = nullptr;
    wxTextCtrl* m_certificateNumber = nullptr;
    wxButton* m_chooseCertificate = nullptr;
    wxTextCtrl* m_group = nullptr;
    wxTextCtrl* m_total = nullptr;
    wxTextCtrl* m_price = nullptr;
    wxButton* m_add = nullptr;
    wxButton* m_save = nullptr;
};
