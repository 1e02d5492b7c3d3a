#pragma once
// The developer dialog (Ctrl+D): a script console whose text runs in a script host of its own
// and is opened from and saved to ".vb" files, and the buttons of the data tools.

#include <wx/dialog.h>

#include "scripting/Scripter.h"

class wxTextCtrl;

class CDialog1 : public wxDialog
{
public:
    explicit CDialog1(wxWindow* parent);
    ~CDialog1() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The state the console works with: the full path of the file last opened or saved, and the
    // modified flag (1 from the start and after every change of the text, 0 after an open or a
    // save).
    const wxString& GetFileName() const { return m_fileName; }
    int GetModifiedFlag() const { return m_modified; }

private:
    void OnRun(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnScriptChanged(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    // Writes the text to the file (asking for a name when there is none); whether it was written.
    bool SaveScript();
    // Whether the dialog may close: asks to save unsaved changes.
    bool AskSaveScript();

    CScripter m_host;
    wxString m_script;
    wxString m_fileName;
    int m_modified = 1;
    // Esc pressed while the script ran reaches the dialog only afterwards: it asked the script
    // to stop, it does not close the console.
    bool m_escapeAfterRun = false;
    wxTextCtrl* m_scriptEdit = nullptr;
    wxTextCtrl* m_fileNameEdit = nullptr;
};

// The developer dialog for the command 32777 (Ctrl+D): administrators only ("access/not-enough-priv"
// for anyone else), since its console runs any statement and its tools rewrite the database.
void RunDeveloperDialog(wxWindow* parent);
