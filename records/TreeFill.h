#pragma once
// Filling a tree from a query of (ID, ParentID, Name, Filter, Image) rows, parents before their
// children whatever order the rows come in; the tree itself is reached through a callback, so the
// order and the texts are checked without a window.

#include <functional>

#include <wx/string.h>

namespace db {
class Recordset;
}

struct CTreeRow
{
    int id = 0;
    int parentId = 0;
    wxString name;
    wxString filter;
    int image = 0;
};

// A tree item as the caller knows it (a wxTreeItemId's pointer); nullptr is the root level.
using CTreeItemHandle = void*;
using CTreeItemAdder = std::function<CTreeItemHandle(CTreeItemHandle parent, const CTreeRow& row)>;

// Adds every row of the open recordset once. With a filter format the filter text is the format
// filled with the ID; otherwise the Filter column. A ParentID of 0 or -1, or one that names no row,
// makes a root item. A row whose reading fails is reported ("app/errors/in-add-item-from-recordset-
// to-tree") and skipped.
void FillTreeFromRecordset(db::Recordset& recordset, const wxString& filterFormat,
                           const CTreeItemAdder& add);
