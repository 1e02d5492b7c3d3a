#pragma once
// Modal runs that a test can answer: the installed host either lets the user answer (the program)
// or gives an answer (a test's responder), which fills the dialog's controls and presses a button
// inside the real modal run, so the dialog's own checks and data transfer run as for the user.

#include <functional>

#include <wx/string.h>

class wxDialog;

namespace ui {

// Runs the dialog modally and gives the id it ended with (wxID_OK, wxID_CANCEL, ...). The host is
// asked with the dialog's name (wxWindow::GetName, the XRC object name); while the dialog refuses
// the answers it is asked again, and a dialog that refuses ten answers ends as cancelled.
int RunModal(wxDialog& dialog);

// A dialog of the toolkit itself (page set-up, printing, choosing a file) has no controls a test
// could fill: the host is asked with the name, and an answer is taken as the dialog's result
// without showing it; otherwise show runs it for the user and gives its result.
int RunToolkitModal(const wxString& name, const std::function<int()>& show);

// Presses the button with that id as the user would: nothing when the button is disabled; when the
// dialog has no such button the click goes to the dialog itself (wxID_OK and wxID_CANCEL then act
// as the dialog's standard buttons).
void PressButton(wxDialog& dialog, int id);

} // namespace ui
