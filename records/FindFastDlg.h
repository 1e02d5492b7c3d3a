#pragma once
// The record lists' small modeless quick-search box: every change of its text selects the first
// row, from the selected one on, whose cell in the chosen column begins with the text; a letter
// that matches no row is taken back. Closing it only hides it.

#include <wx/dialog.h>

class CListViewEx;
class wxTextCtrl;

class CFindFastDlg : public wxDialog
{
public:
    CFindFastDlg(wxWindow* parent, CListViewEx* list);

    void SetList(CListViewEx* list) { m_list = list; }
    // Chooses the column and empties the text.
    void SetColumn(int column);
    int GetColumn() const { return m_column; }
    // Puts the first typed text into the edit, focuses it, selects it all or puts the caret after
    // it, and searches.
    void Start(const wxString& text, bool selectAll);

    wxString GetText() const { return m_text; }
    wxTextCtrl* GetEdit() const { return m_edit; }

private:
    void OnTextChanged(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void Search();

    CListViewEx* m_list = nullptr;
    wxTextCtrl* m_edit = nullptr;
    int m_column = 0;
    wxString m_text;
};
