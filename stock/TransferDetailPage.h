#pragma once
// A line of a transfer invoice (dialog 178): the product by articul, by the spin through the
// catalogue, through the product choice or by a scanned barcode; the price by kind (purchase,
// selling, or the average cost at the source place) with its currency; the quantity in any unit
// of the product, converted into its own; the line's total and the product's stock at the source.
// The invoice's form shows one page that adds lines and, beside it, one that edits the current
// line.

#include "records/RecPage.h"
#include "records/RecSpinListener.h"

class CDaoComboBox;
class CRecSpinButton;
class CTransferDoc;
class wxChoice;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

class CTransferDetailPage : public CRecPage, public CRecSpinListener
{
public:
    // adding: the page that adds lines; otherwise the page that edits the current line.
    CTransferDetailPage(wxWindow* parent, CTransferDoc* document, bool adding);
    ~CTransferDetailPage() override;

    void LoadRecord(db::Recordset& recordset) override;
    void SaveRecord(db::Recordset& recordset) override;
    void ResetDetail() override;
    void OnRecSpinChanged(CRecSpinCtrl* control) override;
    // A code the scanner read: a product's barcode adds it, the same product once more adds 1.
    void OnBarcode(const wxString& code);

    wxString GetCaption() const;

    // The controls, for the form and its tests.
    wxTextCtrl* GetArticulCtrl() const { return m_articul; }
    wxTextCtrl* GetQuantityCtrl() const { return m_quantity; }
    wxTextCtrl* GetPriceCtrl() const { return m_price; }
    wxTextCtrl* GetTotalCtrl() const { return m_total; }
    CDaoComboBox* GetCurrencyCtrl() const { return m_currency; }
    wxChoice* GetPriceKindCtrl() const { return m_priceKind; }
    // The articul typed in has been left: the product is found and its unit, stock and total shown.
    void OnArticulLeft();

private:
    CTransferDoc* Transfer() const;
    // initial: the page's first list, without the obsolete products and those of type 30.
    void OpenProducts(int priceKind, bool initial);
    void OnPriceKindChanged();
    void RecomputeTotal(bool silent);
    void ShowStock();
    void MarkModified();
    float ReadQuantity() const;

    wxTextCtrl* m_stock = nullptr;
    CDaoComboBox* m_unit = nullptr;
    wxChoice* m_priceKind = nullptr;
    wxSpinButton* m_quantitySpin = nullptr;
    CDaoComboBox* m_currency = nullptr;
    CRecSpinButton* m_productSpin = nullptr;
    wxTextCtrl* m_articul = nullptr;
    wxTextCtrl* m_price = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_group = nullptr;
    wxTextCtrl* m_quantity = nullptr;
    wxTextCtrl* m_total = nullptr;

    bool m_adding = false;
    wxString m_productUnit;
    float m_convertedQuantity = 0;
    bool m_loading = true;
};
