#pragma once
// The product groups a rule lists (a salary rule, a discount rule): reading them, the name a group
// is listed under, and the list after the groups chosen in the multiple choice were added to it.

#include <utility>
#include <vector>

#include <wx/string.h>

// Appends the groups listed for the rule in the table of a rule's groups (its RuleID and GroupID),
// in the order of their rows: each group's number and its name for lists. A group deleted since
// keeps its number (and has no name), so that saving the rule does not change it. Throws
// db::Exception; the groups read until then stay appended.
void ReadRuleGroups(const wxString& table, int ruleId, std::vector<std::pair<int, wxString>>& groups);

// The name for lists of a product group.
wxString GetProductGroupName(int groupId);

// The groups list after the chosen ones were added: each not there yet goes at the end, once.
std::vector<int> AddGroups(std::vector<int> groups, const std::vector<int>& chosen);
