#pragma once
// The product editor's page "Набор" (dialog 170): the materials of the product's set in a list of
// their own, the markup of the norm, and the norm computed from the set. One entry is edited in
// CSetEntryPage (dialog 196, "Элемент набора"), shown alone in a modal sheet; an entry that is
// refused or cannot be stored keeps the sheet open.

#include <memory>

#include "products/ProductSets.h"
#include "records/PageSheet.h"
#include "records/RecPage.h"

class CAutoRecListView;
class CDaoComboBox;
class CRecSpinButton;

class CSetEntryPage : public CSheetPage
{
public:
    CSetEntryPage();

    void SetProductArticul(const wxString& articul);
    void SetEntryID(int entryId);
    bool IsNew() const { return m_entry.entryId == 0; }

    void OnInitDialog() override;
    bool OnKillActive() override;

private:
    SetEntryInput m_entry;
    CRecSpinButton* m_spin = nullptr;
};

class CSetPage : public CRecPage
{
public:
    CSetPage(wxWindow* parent, CRecordsetDoc* document);
    ~CSetPage() override;

    void LoadRecord(db::Recordset& recordset) override;
    void SaveRecord(db::Recordset& recordset) override;
    bool Validate(db::Recordset& recordset) override;

    void OnAddEntry();
    void OnEditEntry();
    void OnDeleteEntry();
    void OnCalcNorma();

    CAutoRecListView* GetList() const { return m_list; }

private:
    int GetChosenEntry() const;
    void RunEntrySheet(CSetEntryPage* page);
    void RequeryEntries();

    std::unique_ptr<CRecordsetDoc> m_entries;
    CAutoRecListView* m_list = nullptr;
    wxString m_articul;
};
