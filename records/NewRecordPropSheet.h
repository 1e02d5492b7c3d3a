#pragma once
// The modal sheet in which a new record is filled in: the document's pages in a book, OK and
// Cancel, no Apply. OK asks every page to check its input first; the first page that refuses
// keeps the sheet open, otherwise every page writes itself into the new record.

#include <wx/dialog.h>

#include "records/RecordsetDoc.h"

class wxNotebook;

class CNewRecordPropSheet : public wxDialog, public CNewRecordSheetBase
{
public:
    CNewRecordPropSheet(CRecordsetDoc& document, const wxString& caption, wxWindow* parent);
    ~CNewRecordPropSheet() override;

    wxBookCtrlBase* GetPageBook() override;
    bool RunModal() override;

    CRecordsetDoc& GetDocument() { return m_document; }

private:
    void OnOK(wxCommandEvent& event);

    CRecordsetDoc& m_document;
    wxNotebook* m_book = nullptr;
    bool m_shown = false;
};

// Installs the windows' side of the record documents: the focus hooks and this new-record sheet.
// Keeps the hooks others installed.
void InstallRecordViewHooks();
