#pragma once
// The product groups as their editor reads and writes them: one row of [ProductGroups], the
// check that a group is not put below itself, and the insert and update of a group. Database
// failures come out as db::Exception for the caller to report.

#include <wx/string.h>

struct ProductGroupRow
{
    wxString name;
    int parentId = 0;          // 0 or -1: a root group
    bool productsOnly = false;
    bool servicesOnly = false;
};

// False when the group is not found.
bool LoadProductGroup(int groupId, ProductGroupRow& row);

// Whether parentId may become the parent of groupId: false when the walk up from parentId meets
// groupId. A cycle already stored among the ancestors ends the walk as a refusal.
bool IsGroupParentAllowed(int groupId, int parentId);

// The new group's ID (the inserted row's own).
int InsertProductGroup(const ProductGroupRow& row);
void UpdateProductGroup(int groupId, const ProductGroupRow& row);
