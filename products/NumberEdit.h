#pragma once
// The number typed into an edit of the products window's pages and sheets: an empty edit is 0;
// anything else that is not a number is refused with "common/enter-number", and the edit gets the
// focus with its text selected.

class wxTextCtrl;

bool ReadNumberEdit(wxTextCtrl* edit, double& value);
