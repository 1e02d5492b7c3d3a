#pragma once
// The start-up choice while the database still holds the demonstration data: keep it, delete it,
// or take the data over from another database file.

#include <wx/dialog.h>

class wxListBox;
class wxFocusEvent;

class CStartupDlg : public wxDialog
{
public:
    enum
    {
        IDC_KEEP_DEMO = 1246,
        IDC_DELETE_DEMO = 1248,
        IDC_FILES = 1249,
        IDC_IMPORT = 1250,
    };

    // The folder defaults to the current one and the database to the application's open one.
    explicit CStartupDlg(wxWindow* parent = nullptr, const wxString& folder = wxString(),
                         const wxString& databasePath = wxString());

    bool IsLoaded() const { return m_loaded; }

private:
    void OnFilesFocus(wxFocusEvent& event);
    void OnOK(wxCommandEvent& event);
    bool IsChecked(int id) const;

    wxString m_folder;
    wxListBox* m_files = nullptr;
    bool m_loaded = false;
};
