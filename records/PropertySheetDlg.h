#pragma once
// The modal sheet of the one-row editors: one or more property pages in a book, OK and Cancel, no
// Apply. OK asks the shown page whether it may be left (a page that saves there answers false to
// stay), then every page to apply; the first page that answers false keeps the sheet open, with
// everything the user typed.

#include <vector>

#include <wx/dialog.h>

class wxNotebook;

// A page of the sheet: a window made with the sheet's book as its parent.
class CSheetPage
{
public:
    virtual ~CSheetPage() = default;
    virtual wxWindow* GetPageWindow() = 0;
    // Once, when the sheet is about to show (the page's controls are made by then).
    virtual void OnInitPage() {}
    virtual bool OnKillActive() { return true; }
    virtual bool OnApply() { return true; }
};

class CPropertySheetDlg : public wxDialog
{
public:
    // The name is what a test's responder knows the sheet by.
    CPropertySheetDlg(wxWindow* parent, const wxString& caption, const wxString& name);
    ~CPropertySheetDlg() override;

    // The parent of the pages.
    wxWindow* GetBook() const;
    // The sheet takes the page's window; the page's tab shows the caption.
    void AddPage(CSheetPage* page, const wxString& caption);

    // Initialises the pages, then runs the sheet modally: true when it ended with OK.
    bool RunModal();
    // Ends the sheet with OK as its OK button does, checks included (a double click that chooses).
    void PressOK();

private:
    void OnOK(wxCommandEvent& event);

    wxNotebook* m_book = nullptr;
    std::vector<CSheetPage*> m_pages;
};

// The window that a modal sheet opened now belongs over: the active top-level window.
wxWindow* GetSheetParent();
