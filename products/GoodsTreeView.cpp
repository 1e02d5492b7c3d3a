#include "products/GoodsTreeView.h"

#include <wx/settings.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "products/ProductsDoc.h"
#include "records/TreeItemData.h"

CGoodsTreeView::CGoodsTreeView(wxWindow* parent, CProductsDoc* document, wxImageList* images)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_NONE),
      m_document(document)
{
    if (images)
        SetImageList(images);
    if (m_document)
        m_document->AddListener(this);
    Bind(wxEVT_TREE_SEL_CHANGING, &CGoodsTreeView::OnSelChanging, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &CGoodsTreeView::OnSelChanged, this);
    Bind(wxEVT_LEFT_DOWN, &CGoodsTreeView::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CGoodsTreeView::OnLeftDown, this);
    FillTree();
}

CGoodsTreeView::~CGoodsTreeView()
{
    if (m_document)
        m_document->RemoveListener(this);
    FreeItems();
}

void CGoodsTreeView::FreeItems()
{
    m_filling = true;
    const wxTreeItemId root = GetRootItem();
    if (root.IsOk())
        DeleteTreeItemData(*this, root, false);
    DeleteAllItems();
    m_marked.clear();
    m_filling = false;
}

void CGoodsTreeView::FillTree()
{
    FreeItems();
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    m_filling = true;
    FillTreeFromQuery(*this, *database, "SELECT [ID], [Name], [ParentID], [Image] FROM ProductGroupsQuery",
                      "[GroupID]=%s");
    m_filling = false;
    FixImages(GetRootItem());
}

void CGoodsTreeView::FixImages(const wxTreeItemId& parent)
{
    // A picture the list does not hold (a group of another version's images) is drawn as a folder.
    wxImageList* images = GetImageList();
    if (!images || !parent.IsOk())
        return;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
    {
        if (GetItemImage(child, wxTreeItemIcon_Selected) >= images->GetImageCount())
        {
            SetItemImage(child, 0, wxTreeItemIcon_Normal);
            SetItemImage(child, 1, wxTreeItemIcon_Selected);
        }
        FixImages(child);
    }
}

void CGoodsTreeView::OnUpdate(long hint, void*)
{
    if (hint & products_hint::kTreeRefill)
        FillTree();
    if (hint & products_hint::kGroupChanged)
        ShowCurrentGroup();
}

int CGoodsTreeView::GetGroupID(const wxTreeItemId& item) const
{
    auto* data = item.IsOk() ? dynamic_cast<CSelectTreeItemData*>(GetItemData(item)) : nullptr;
    return data ? data->GetID() : -1;
}

wxTreeItemId CGoodsTreeView::FindBelow(const wxTreeItemId& parent, int groupId) const
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
    {
        if (GetGroupID(child) == groupId)
            return child;
        const wxTreeItemId found = FindBelow(child, groupId);
        if (found.IsOk())
            return found;
    }
    return wxTreeItemId();
}

wxTreeItemId CGoodsTreeView::FindItemByID(int groupId) const
{
    const wxTreeItemId root = GetRootItem();
    return root.IsOk() ? FindBelow(root, groupId) : wxTreeItemId();
}

void CGoodsTreeView::AppendGroupFilter(const wxTreeItemId& item, wxString& filter) const
{
    if (auto* data = dynamic_cast<CSelectTreeItemData*>(GetItemData(item)))
        filter << (filter.empty() ? " (" : " OR (") << data->GetFilter() << ")";
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        AppendGroupFilter(child, filter);
}

bool CGoodsTreeView::IsMarked(const wxTreeItemId& item) const
{
    return m_marked.count(GetGroupID(item)) > 0;
}

void CGoodsTreeView::SetMark(const wxTreeItemId& item, bool marked)
{
    const int group = GetGroupID(item);
    if (group == -1)
        return;
    if (marked)
    {
        m_marked.insert(group);
        SetItemBackgroundColour(item, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        SetItemTextColour(item, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    }
    else
    {
        m_marked.erase(group);
        SetItemBackgroundColour(item, wxNullColour);
        SetItemTextColour(item, wxNullColour);
    }
}

void CGoodsTreeView::ClearMarks()
{
    const std::set<int> marked = m_marked;
    for (const int group : marked)
    {
        const wxTreeItemId item = FindItemByID(group);
        if (item.IsOk())
            SetMark(item, false);
    }
    m_marked.clear();
}

void CGoodsTreeView::CollectShownMarked(const wxTreeItemId& parent, std::vector<wxTreeItemId>& items) const
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
    {
        if (IsMarked(child))
            items.push_back(child);
        if (IsExpanded(child))
            CollectShownMarked(child, items);
    }
}

std::vector<wxTreeItemId> CGoodsTreeView::GetShownMarked() const
{
    std::vector<wxTreeItemId> items;
    const wxTreeItemId root = GetRootItem();
    if (root.IsOk())
        CollectShownMarked(root, items);
    return items;
}

bool CGoodsTreeView::ClickLabel(const wxTreeItemId& item, bool adding)
{
    if (!m_document || !m_document->ConfirmEndEdit())
        return false;
    m_document->SetCurrentGroup(-1);
    const bool mark = !IsMarked(item);
    if (!adding)
        ClearMarks();
    SetMark(item, mark);
    wxString filter;
    for (const wxTreeItemId& marked : GetShownMarked())
    {
        m_document->SetCurrentGroup(GetGroupID(marked));
        AppendGroupFilter(marked, filter);
    }
    m_document->SetFilter(filter);
    return true;
}

void CGoodsTreeView::ApplyItemFilter(const wxTreeItemId& item)
{
    if (!m_document || !item.IsOk() || !GetItemData(item))
        return;
    wxString filter;
    AppendGroupFilter(item, filter);
    m_document->SetCurrentGroup(GetGroupID(item));
    m_document->SetFilter(filter);
}

void CGoodsTreeView::ShowCurrentGroup()
{
    if (!m_document)
        return;
    if (!CProductsDoc::IsGroup(m_document->GetCurrentGroup()))
        m_document->SetCurrentGroup(QueryInt("SELECT TOP 1 ID FROM ProductGroups WHERE IsNull(ParentID)"));
    const wxTreeItemId item = FindItemByID(m_document->GetCurrentGroup());
    if (!item.IsOk())
        return;
    EnsureVisible(item);
    if (GetSelection() == item)
        ApplyItemFilter(item);
    else
        SelectItem(item);
}

void CGoodsTreeView::OnSelChanging(wxTreeEvent& event)
{
    if (m_filling || !m_document)
        return;
    if (!m_document->ConfirmEndEdit())
        event.Veto();
}

void CGoodsTreeView::OnSelChanged(wxTreeEvent& event)
{
    if (m_filling || !m_document)
        return;
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk())
    {
        m_document->SetCurrentGroup(-1);
        return;
    }
    ApplyItemFilter(item);
}

void CGoodsTreeView::OnLeftDown(wxMouseEvent& event)
{
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (!item.IsOk() || !(flags & wxTREE_HITTEST_ONITEMLABEL))
    {
        if (event.GetEventType() == wxEVT_LEFT_DOWN)
            ClearMarks();
        event.Skip();
        return;
    }
    SetFocus();
    // A double click is a second click on the label: it toggles the mark back.
    ClickLabel(item, event.ControlDown());
}
