#pragma once
// What tree controls keep per item: the record's ID, and for selection trees a filter text; and
// the functions that fill a tree from a query and free the item data of a subtree.

#include <wx/treectrl.h>

namespace db {
class Database;
}

class CTreeItemData : public wxTreeItemData
{
public:
    CTreeItemData() = default;
    explicit CTreeItemData(int id) : m_id(id) {}
    int GetID() const { return m_id; }
    void SetID(int id) { m_id = id; }

private:
    int m_id = 0;
};

class CSelectTreeItemData : public CTreeItemData
{
public:
    CSelectTreeItemData(int id, const wxString& filter) : CTreeItemData(id), m_filter(filter) {}
    wxString GetFilter() const { return m_filter; }
    void SetFilter(const wxString& filter) { m_filter = filter; }

private:
    wxString m_filter;
};

// One item per row of the (ID, ParentID, Name, Filter, Image) query, parents before children; the
// selected image is Image + 1. With a filter format the filter is the format filled with the ID.
// Root rows go under the tree's root item, which is made (empty) when the tree has none.
void FillTreeFromQuery(wxTreeCtrl& tree, db::Database& database, const wxString& sql,
                       const wxString& filterFormat = wxString());

// Deletes the data of the item and its descendants (and, when asked, of its following siblings
// and theirs) and leaves their item data empty.
void DeleteTreeItemData(wxTreeCtrl& tree, const wxTreeItemId& item, bool withSiblings);
