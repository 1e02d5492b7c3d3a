#pragma once
// The tree of product groups in the products window. Moving the current item (keyboard, a click
// beside a label, or the document asking for its current group) lists that group with all groups
// below it. A click on a label marks the group instead (Ctrl adds to the marks) and lists the
// marked groups with theirs; the marks are the tree's own, drawn highlighted, independent of the
// current item, since this toolkit ties a tree's selection to the focus.

#include <functional>
#include <set>
#include <vector>

#include <wx/treectrl.h>

#include "records/RecordsetDoc.h"

class CProductsDoc;
class wxImageList;

class CGoodsTreeView : public wxTreeCtrl, public CRecordsetDocListener
{
public:
    // images: the program's shared image list (not owned); null draws no pictures.
    CGoodsTreeView(wxWindow* parent, CProductsDoc* document, wxImageList* images);
    ~CGoodsTreeView() override;

    // The groups of [ProductGroupsQuery] under their parents; the marks are removed.
    void FillTree();
    // 0x40 refills the tree, 0x80 makes the document's current group the current item.
    void OnUpdate(long hint, void* hintObject) override;

    // Depth first from the first root item, children before siblings; invalid when absent.
    wxTreeItemId FindItemByID(int groupId) const;
    // Appends " (" (or " OR (") + the item's filter + ")" for the item and each group below it.
    void AppendGroupFilter(const wxTreeItemId& item, wxString& filter) const;

    bool IsMarked(const wxTreeItemId& item) const;
    void ClearMarks();
    // A click on the item's label: toggles its mark (others cleared unless adding) and lists the
    // marked groups. False when the user kept the unsaved record (nothing changed).
    bool ClickLabel(const wxTreeItemId& item, bool adding);
    // The marked items among those shown (expanded branches), from the top.
    std::vector<wxTreeItemId> GetShownMarked() const;
    // The group of the item, -1 without one.
    int GetGroupID(const wxTreeItemId& item) const;

private:
    void SetMark(const wxTreeItemId& item, bool marked);
    void ShowCurrentGroup();
    void ApplyItemFilter(const wxTreeItemId& item);
    void FreeItems();
    void FixImages(const wxTreeItemId& parent);
    void CollectShownMarked(const wxTreeItemId& parent, std::vector<wxTreeItemId>& items) const;
    wxTreeItemId FindBelow(const wxTreeItemId& parent, int groupId) const;

    void OnSelChanging(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    CProductsDoc* m_document = nullptr;
    std::set<int> m_marked; // group IDs
    bool m_filling = false;
};
