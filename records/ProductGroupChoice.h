#pragma once
// The group list of a rule's page (a salary rule, a discount rule): choosing product groups to add
// and removing the selected one.

#include <vector>

class wxListBox;
class wxWindow;

// The product groups chosen in the multiple choice "ProductGroupChoice", in the order it gives
// them; none when it was cancelled.
std::vector<int> ChooseProductGroups(wxWindow* parent);

// Removes the selected item and selects the one now in its place, or the new last one; with none
// selected, says so ("qualifications/select-salary-rule-group-to-delete") and gives -1. The
// removed item's index otherwise.
int RemoveSelectedGroup(wxListBox& list);
