#include "records/FindFastDlg.h"

#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "records/DialogLogic.h"
#include "records/ListViewEx.h"

CFindFastDlg::CFindFastDlg(wxWindow* parent, CListViewEx* list) : m_list(list)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "IDD_FIND_FAST");
    m_edit = XRCCTRL(*this, "IDC_FIND_TEXT", wxTextCtrl);
    m_edit->Bind(wxEVT_TEXT, &CFindFastDlg::OnTextChanged, this);
    Bind(wxEVT_CLOSE_WINDOW, &CFindFastDlg::OnClose, this);
    Fit();
}

void CFindFastDlg::SetColumn(int column)
{
    m_column = column;
    m_text.clear();
    m_edit->ChangeValue(wxString());
}

void CFindFastDlg::Start(const wxString& text, bool selectAll)
{
    m_edit->ChangeValue(text);
    m_edit->SetFocus();
    if (selectAll)
        m_edit->SelectAll();
    else
        m_edit->SetInsertionPointEnd();
    m_edit->ShowPosition(m_edit->GetLastPosition());
    Search();
}

void CFindFastDlg::OnTextChanged(wxCommandEvent&)
{
    Search();
}

void CFindFastDlg::Search()
{
    const wxString previous = m_text;
    m_text = m_edit->GetValue();
    if (!m_list)
        return;
    wxBusyCursor wait;
    const std::vector<long> selected = m_list->GetSelectedRows();
    const long last = selected.empty() ? -1 : selected.back();
    const CFindFastStep step =
        FindFastStep(previous, m_text, last, [&](long start, const wxString& prefix) {
            return m_list->FindItemByPrefix(start, m_column, prefix);
        });
    if (step.restored)
    {
        m_text = step.text;
        m_edit->ChangeValue(m_text);
        m_edit->SetInsertionPointEnd();
    }
    m_list->SelectOnly(step.row);
}

void CFindFastDlg::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto())
    {
        event.Veto();
        Hide();
        return;
    }
    event.Skip();
}
