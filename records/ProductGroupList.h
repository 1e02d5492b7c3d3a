#pragma once
// The product groups a rule lists (a salary rule, a discount rule): the name a group is listed
// under, and the list after the groups chosen in the multiple choice were added to it.

#include <vector>

#include <wx/string.h>

// The name for lists of a product group.
wxString GetProductGroupName(int groupId);

// The groups list after the chosen ones were added: each not there yet goes at the end, once.
std::vector<int> AddGroups(std::vector<int> groups, const std::vector<int>& chosen);
