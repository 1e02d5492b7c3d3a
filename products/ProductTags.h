#pragma once
// The tags of a product ([TagsAssign] rows of the table "Products"): the tags it lacks and has,
// in the order of the tag list, a level-1 tag indented by two blanks, and the moves between them,
// which are written at once.

#include <vector>

#include <wx/string.h>

struct TagItem
{
    int id = 0;
    wxString text;
};

std::vector<TagItem> GetProductTags(int productId, bool assigned);
bool AssignProductTag(int productId, int tagId);
bool UnassignProductTag(int productId, int tagId);
