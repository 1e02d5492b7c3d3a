#pragma once
// Dialog 214, "Архив старых документов...": shows which months of documents are in work and which
// in the archive, and moves them by one of eight choices ("Применить"); "Закрыть" ends it. What it
// shows and does is CDocArchive's; the dialog moves it into its controls and back.

#include <wx/dialog.h>

#include "maintenance/DocArchive.h"

class wxChoice;
class wxTextCtrl;

class CDocArchiveDlg : public wxDialog
{
public:
    // The Apply button's id.
    static int GetApplyId();

    explicit CDocArchiveDlg(wxWindow* parent);

    // Reads the periods again and shows them.
    void RefreshPeriods();
    const CDocArchive& GetArchive() const { return m_archive; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void OnApply(wxCommandEvent& event);
    void UpdateApply();

    CDocArchive m_archive;
    int m_chosen = -1;
    wxChoice* m_list = nullptr;
    wxTextCtrl* m_workFrom = nullptr;
    wxTextCtrl* m_workTo = nullptr;
    wxTextCtrl* m_archiveFrom = nullptr;
    wxTextCtrl* m_archiveTo = nullptr;
};

// The command 32997: administrators only; a safety copy first, and without one no dialog.
void RunDocumentArchive(wxWindow* parent);
