/*
 * Shows a product's tags in two lists and moves a tag by writing the change and reading both lists
 * again. LoadRecord sets the product ID that the other methods depend on; while it is -1, the
 * lists stay empty and the moves do nothing. The items carry their tag IDs as client data.
 */
#include "products/ProductsTagsPage.h"

#include <wx/listbox.h>

#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "products/ProductTags.h"

CProductsTagsPage::CProductsTagsPage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_PRODUCTS_TAGS")
{
    m_free = dynamic_cast<wxListBox*>(FindWindow("1291"));
    m_assigned = dynamic_cast<wxListBox*>(FindWindow("1318"));
    FindWindow("1319")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAssignTag(); });
    FindWindow("1320")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUnassignTag(); });
    m_free->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnAssignTag(); });
    m_assigned->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnUnassignTag(); });
}

void CProductsTagsPage::LoadRecord(db::Recordset& recordset)
{
    try
    {
        CRecPage::LoadRecord(recordset);
    }
    catch (const CUserException&)
    {
        // The old product is dropped before the exception goes on. Otherwise the buttons would
        // still write tags to the product shown before.
        m_productId = -1;
        m_free->Clear();
        m_assigned->Clear();
        throw;
    }
    m_productId = GetFieldInt(recordset, "ID");
    LoadTags();
}

void CProductsTagsPage::LoadTags()
{
    FillTagList(m_free, false);
    FillTagList(m_assigned, true);
}

void CProductsTagsPage::FillTagList(wxListBox* list, bool assigned)
{
    list->Clear();
    if (m_productId < 0)
        return;
    // The ID itself is stored in the pointer value, with no memory behind it, so there is nothing
    // to free. SelectedTag reverses the same casts.
    for (const TagItem& item : GetProductTags(m_productId, assigned))
        list->Append(item.text, reinterpret_cast<void*>(static_cast<intptr_t>(item.id)));
}

int CProductsTagsPage::SelectedTag(wxListBox* list)
{
    const int selection = list->GetSelection();
    // Since 0 means no selection, a tag with the ID 0 could not be moved.
    if (selection == wxNOT_FOUND)
        return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(list->GetClientData(selection)));
}

void CProductsTagsPage::OnAssignTag()
{
    const int tag = SelectedTag(m_free);
    if (tag == 0 || m_productId < 0)
        return;
    AssignProductTag(m_productId, tag);
    // Both lists are read again because the tag leaves one and enters the other; this also clears
    // the selection.
    LoadTags();
}

void CProductsTagsPage::OnUnassignTag()
{
    const int tag = SelectedTag(m_assigned);
    if (tag == 0 || m_productId < 0)
        return;
    UnassignProductTag(m_productId, tag);
    LoadTags();
}
