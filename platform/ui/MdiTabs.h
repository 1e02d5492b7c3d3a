#pragma once
// The tabs of a main window's MDI area as the user of a tabbed program expects them: each tab has
// a close button beside its title, and a middle click on a tab closes it too. On GTK the MDI
// children are the pages of a native notebook whose tab labels wx makes, and makes again with
// every title change; the button goes into each label as it comes. Elsewhere the toolkit has its
// own window frames and nothing is added.

#include <functional>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxMDIParentFrame;
class wxMDIChildFrame;

namespace ui {

class MdiTabCloser
{
public:
    // close is what the button and the middle click of a child's tab ask for; it runs after the
    // click's own handling has ended. The tip is the button's tool tip.
    MdiTabCloser(wxMDIParentFrame& frame, std::function<void(wxMDIChildFrame&)> close, const wxString& tip);
    ~MdiTabCloser();
    MdiTabCloser(const MdiTabCloser&) = delete;
    MdiTabCloser& operator=(const MdiTabCloser&) = delete;

    // False where the tabs get no buttons (no GTK notebook under the MDI area).
    bool IsActive() const { return m_notebook != nullptr; }

    // Where on the screen the child's tab and its close button are; empty while they are not
    // shown.
    wxRect GetTabScreenRect(const wxMDIChildFrame& child) const;
    wxRect GetCloseButtonScreenRect(const wxMDIChildFrame& child) const;

    // The toolkit's calls, with the widgets as opaque pointers.
    void OnPageAdded(void* page);
    void OnTabLabelChanged(void* page);
    void OnCloseClicked(void* page);

private:
    void DecoratePage(void* page);
    wxMDIChildFrame* FindChild(void* page) const;
    void* FindTab(const wxMDIChildFrame& child) const;

    wxMDIParentFrame& m_frame;
    std::function<void(wxMDIChildFrame&)> m_close;
    wxString m_tip;
    void* m_notebook = nullptr;
    unsigned long m_pageAddedHandler = 0;
};

// The MDI area with no window open shows an application's empty workspace, as an MDI area always
// did, where GTK would show the white of a blank page; with a window open, its tabs show as the
// theme draws them.
class MdiWorkspace
{
public:
    explicit MdiWorkspace(wxMDIParentFrame& frame);
    ~MdiWorkspace();
    MdiWorkspace(const MdiWorkspace&) = delete;
    MdiWorkspace& operator=(const MdiWorkspace&) = delete;

    bool IsActive() const { return m_notebook != nullptr; }
    // The colour of the empty workspace: the toolkit's own where it has one; GTK answers with a
    // page's white, and the theme's shadow grey stands in.
    static wxColour GetEmptyColour();

    // The toolkit's call when a window's page comes or goes.
    void OnPagesChanged();

private:
    wxMDIParentFrame& m_frame;
    void* m_notebook = nullptr;
};

} // namespace ui
