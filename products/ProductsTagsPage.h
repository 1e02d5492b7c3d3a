#pragma once
// The product editor's page "Метки" (dialog 115): the tags the product lacks at the left and has
// at the right, moved by the buttons or a double click and written at once (saving or cancelling
// the product changes nothing here).

#include "records/RecPage.h"

class wxListBox;

class CProductsTagsPage : public CRecPage
{
public:
    CProductsTagsPage(wxWindow* parent, CRecordsetDoc* document);

    void LoadRecord(db::Recordset& recordset) override;
    void LoadTags();
    void OnAssignTag();
    void OnUnassignTag();

private:
    void FillTagList(wxListBox* list, bool assigned);
    // The tag of the list's selected item; 0 when none is selected.
    static int SelectedTag(wxListBox* list);

    wxListBox* m_free = nullptr;
    wxListBox* m_assigned = nullptr;
    int m_productId = -1;
};
