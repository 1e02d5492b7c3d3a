#pragma once
// The one-row editors (a payment, a sales plan, a salary rule, …): one page of a dialog resource
// shown alone in a modal sheet with OK and Cancel and no Apply. The opener makes the page, tells it
// what to edit, adds it and runs the sheet; the page fills its controls when the sheet starts and
// saves on OK, and a page that answers false from its save keeps the sheet open with the input.

#include <wx/dialog.h>
#include <wx/panel.h>

class wxNotebook;

class CSheetPage : public wxPanel
{
public:
    // The page's window is made from the panel resource when the sheet adds it.
    explicit CSheetPage(const wxString& resourceName) : m_resourceName(resourceName) {}

    const wxString& GetResourceName() const { return m_resourceName; }
    bool CreatePage(wxWindow* parent);

    // The sheet starts: the page reads what it edits and fills its controls.
    virtual void OnInitDialog() { TransferDataToWindow(); }
    // The sheet's OK: the page checks and saves; false keeps the sheet open (the page said why).
    virtual bool OnKillActive() { return TransferDataFromWindow(); }

private:
    wxString m_resourceName;
};

class CPageSheet : public wxDialog
{
public:
    // The sheet is known to the modal host by the resource name of its first page.
    CPageSheet(wxWindow* parent, const wxString& caption);
    ~CPageSheet() override;

    // The sheet owns the page from here on (also when its window cannot be made).
    bool AddPage(CSheetPage* page, const wxString& title);
    wxNotebook* GetBook() const { return m_book; }

    // The pages start, then the sheet runs modally: true when it ended with OK.
    bool Run();

private:
    void OnOK(wxCommandEvent& event);

    wxNotebook* m_book = nullptr;
};

// The window that a modal sheet opened now belongs over: the active top-level window (the main
// window for one of its tabs).
wxWindow* GetSheetParent();
