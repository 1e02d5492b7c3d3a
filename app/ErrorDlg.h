#pragma once
// The common error dialog: one tab for each text of a report and a summary tab, a help button
// (disabled: no report here carries a help topic) and a button that hands the summary to the
// user's mail program.

#include <wx/dialog.h>

#include "app/ErrorDlgContent.h"

#include <vector>

class wxNotebook;
class wxTextCtrl;
struct ErrorReportInfo;

class CExceptionDlg : public wxDialog
{
public:
    CExceptionDlg(const wxString& description, const wxString& errorCode,
                  const wxString& additional, const wxString& systemInfo,
                  wxWindow* parent = nullptr);

    // False when the dialog's resource could not be loaded.
    bool IsLoaded() const { return m_loaded; }
    const ErrorDlgContent& GetContent() const { return m_content; }
    // The text of the tab that is shown now.
    wxString GetEditText() const;

    enum
    {
        IDC_TAB = 1106,
        IDC_SEND_MAIL = 1322,
    };

private:
    void OnSendMail(wxCommandEvent& event);

    ErrorDlgContent m_content;
    wxNotebook* m_tabs = nullptr;
    std::vector<wxTextCtrl*> m_edits;  // one per tab, owned by the tabs
    bool m_loaded = false;
};

// Shows the dialog for a report, modally, over the main window, and returns when the user closed
// it. A report from another thread is shown by the user-interface thread when it gets there.
void ShowErrorDialog(const ErrorReportInfo& report);

// Makes ReportError and its kin show the dialog. The application calls it once its windows can be
// shown.
void InstallErrorDialogSink();
