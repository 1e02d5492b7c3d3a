#pragma once
// The product card (dialog 154, "Товар/услуга"): the first page of the product editor and the
// only page of the new-product sheet. The type decides which fields apply; the checks of
// products/ProductCard.h run before a product is saved; a barcode read by the scanner while the
// card is shown replaces the product's barcode.

#include <vector>

#include "products/ProductsDoc.h"
#include "records/RecPage.h"

class CDaoComboBox;
class wxStaticText;
class wxTextCtrl;
class wxCheckBox;

class CProductPage : public CRecPage, public CProductCardScanTarget
{
public:
    CProductPage(wxWindow* parent, CRecordsetDoc* document);

    void LoadRecord(db::Recordset& recordset) override;
    bool Validate(db::Recordset& recordset) override;
    void SaveRecord(db::Recordset& recordset) override;
    // A changed articul is refused again when, by the write, something names the stored one.
    wxString RecheckInsideWrite(db::Recordset& recordset) override;
    void OnScannedCode(const wxString& code) override;

    // The chosen type's key, -1 when none.
    int GetTypeID() const;
    void OnTypeChanged();

private:
    wxTextCtrl* Text(const char* name) const;
    CDaoComboBox* Combo(const char* name) const;
    // The norm label and the fields that apply to the chosen type.
    void ShowTypeLayout();
    void ClearFields();
    // The chosen duration's key; a stored duration the list does not offer stays as it was.
    wxString GetDurationKey() const;
    void OnAddUnit();
    void OnDeleteUnit();

    CDaoComboBox* m_types = nullptr;
    CDaoComboBox* m_groups = nullptr;
    CDaoComboBox* m_units = nullptr;
    CDaoComboBox* m_currencies = nullptr;
    CDaoComboBox* m_durations = nullptr;
    wxCheckBox* m_obsolete = nullptr;
    bool m_showNorma = true;
    bool m_subscription = false;
    wxString m_storedArticul;
    wxString m_storedUnit;
    wxString m_storedDuration;
};
