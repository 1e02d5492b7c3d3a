#pragma once
// The product choice (dialog 149, "Выберите товар (услугу)..."): the rows of a recordset the
// caller prepared, in its order; OK gives the articul of the topmost selected row (empty when
// none is selected). The caller opens, positions and closes the recordset.

#include <wx/dialog.h>

#include "platform/db/Recordset.h"

class wxListCtrl;

class CProductChoiceDlg : public wxDialog
{
public:
    CProductChoiceDlg(db::Recordset& recordset, wxWindow* parent);

    // wxID_OK or wxID_CANCEL.
    int DoModal();
    wxString GetArticul() const { return m_articul; }
    wxListCtrl* GetList() const { return m_list; }

private:
    void OnOK(wxCommandEvent& event);

    wxListCtrl* m_list = nullptr;
    wxString m_articul;
};
