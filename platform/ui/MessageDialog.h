#pragma once
// The window behind ui::MessageBox: the old message box's buttons, icon and default button, with
// its keyboard rules (Esc and the close box give Cancel when there is one, No on a Yes/No box, OK
// on an OK-only box, and nothing on Abort/Retry/Ignore boxes).

#include <wx/dialog.h>

namespace ui {

// The caption given, or the program's title when it is empty.
wxString CaptionOrProgramName(const wxString& caption);

// The message box's Russian labels on the standard buttons (OK, Cancel, Yes, No, ...) of a
// dialog whose buttons the toolkit made in the language of its own.
void LabelStandardButtons(wxWindow& dialog);

class MessageDialog : public wxDialog
{
public:
    MessageDialog(wxWindow* parent, const wxString& text, const wxString& caption, long style);

    // Runs the box and gives the old result id (IDOK, IDYES, ...).
    int Run();

    static int ToWindowId(int resultId);
    static int FromWindowId(int windowId);

private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    int m_escapeResult;
};

} // namespace ui
