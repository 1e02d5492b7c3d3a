#include "platform/ui/MdiTabs.h"

#include <set>

#include <wx/mdi.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include "platform/ui/GtkCalls.h"

namespace ui {

namespace {

constexpr int kOrientationHorizontal = 0;  // GTK_ORIENTATION_HORIZONTAL
constexpr int kIconSizeMenu = 1;           // GTK_ICON_SIZE_MENU
constexpr int kReliefNone = 2;             // GTK_RELIEF_NONE
constexpr unsigned kMiddleButton = 2;

// A tab label of ours carries the page it belongs to and its close button.
const char* const kTabPage = "velmora-tab-page";
const char* const kTabButton = "velmora-tab-close-button";
// A page whose tab label changes is watched once.
const char* const kPageWatched = "velmora-tab-watched";

// The closers alive: a call of the toolkit reaches only one of them.
std::set<MdiTabCloser*>& Alive()
{
    static std::set<MdiTabCloser*> closers;
    return closers;
}

MdiTabCloser* Living(void* data)
{
    auto* closer = static_cast<MdiTabCloser*>(data);
    return Alive().count(closer) ? closer : nullptr;
}

extern "C" void PageAdded(void* /*notebook*/, void* page, unsigned /*number*/, void* data)
{
    if (MdiTabCloser* closer = Living(data))
        closer->OnPageAdded(page);
}

extern "C" void WorkspacePagesChanged(void* /*notebook*/, void* /*page*/, unsigned /*number*/, void* data)
{
    static_cast<MdiWorkspace*>(data)->OnPagesChanged();
}

extern "C" void TabLabelChanged(void* page, void* /*property*/, void* data)
{
    if (MdiTabCloser* closer = Living(data))
        closer->OnTabLabelChanged(page);
}

extern "C" void CloseClicked(void* button, void* data)
{
    if (MdiTabCloser* closer = Living(data))
        closer->OnCloseClicked(GetGtk().objectGetData(button, kTabPage));
}

extern "C" int TabReleased(void* tab, const void* event, void* data)
{
    unsigned button = 0;
    MdiTabCloser* closer = Living(data);
    if (!closer || !GetGtk().eventGetButton(event, &button) || button != kMiddleButton)
        return 0;
    closer->OnCloseClicked(GetGtk().objectGetData(tab, kTabPage));
    return 1;
}

} // namespace

MdiTabCloser::MdiTabCloser(wxMDIParentFrame& frame, std::function<void(wxMDIChildFrame&)> close, const wxString& tip)
    : m_frame(frame), m_close(std::move(close)), m_tip(tip)
{
    const Gtk& gtk = GetGtk();
    wxWindow* area = frame.GetClientWindow();
    if (!gtk.Present() || !area || !gtk.IsNotebook(area->GetHandle()))
        return;
    m_notebook = area->GetHandle();
    Alive().insert(this);
    m_pageAddedHandler = gtk.Connect(m_notebook, "page-added", reinterpret_cast<Gtk::Callback>(&PageAdded), this);
    for (int page = 0; page < gtk.notebookGetNPages(m_notebook); ++page)
        OnPageAdded(gtk.notebookGetNthPage(m_notebook, page));
}

MdiTabCloser::~MdiTabCloser()
{
    if (!m_notebook)
        return;
    Alive().erase(this);
    // The notebook and its pages outlive the closer: none of them may call it any more.
    const Gtk& gtk = GetGtk();
    gtk.DisconnectAll(m_notebook, this);
    for (int index = 0; index < gtk.notebookGetNPages(m_notebook); ++index)
    {
        Gtk::Widget* page = gtk.notebookGetNthPage(m_notebook, index);
        gtk.DisconnectAll(page, this);
        gtk.objectSetData(page, kPageWatched, nullptr);
        if (Gtk::Widget* tab = gtk.notebookGetTabLabel(m_notebook, page); tab && gtk.objectGetData(tab, kTabPage))
        {
            gtk.DisconnectAll(tab, this);
            if (void* button = gtk.objectGetData(tab, kTabButton))
                gtk.DisconnectAll(button, this);
        }
    }
}

void MdiTabCloser::OnPageAdded(void* page)
{
    const Gtk& gtk = GetGtk();
    if (!page)
        return;
    if (!gtk.objectGetData(page, kPageWatched))
    {
        gtk.objectSetData(page, kPageWatched, this);
        gtk.Connect(page, "child-notify::tab-label", reinterpret_cast<Gtk::Callback>(&TabLabelChanged), this);
    }
    DecoratePage(page);
}

void MdiTabCloser::OnTabLabelChanged(void* page)
{
    DecoratePage(page);
}

void MdiTabCloser::DecoratePage(void* page)
{
    const Gtk& gtk = GetGtk();
    Gtk::Widget* current = gtk.notebookGetTabLabel(m_notebook, page);
    // Ours already; setting it below comes back here too.
    if (current && gtk.objectGetData(current, kTabPage))
        return;
    const wxMDIChildFrame* child = FindChild(page);
    const wxString title = child ? child->GetTitle() : wxString();

    Gtk::Widget* box = gtk.boxNew(kOrientationHorizontal, 4);
    gtk.boxPackStart(box, gtk.labelNew(title.utf8_str()), 1, 1, 0);
    Gtk::Widget* button = gtk.buttonNewFromIconName("window-close-symbolic", kIconSizeMenu);
    gtk.buttonSetRelief(button, kReliefNone);
    gtk.widgetSetFocusOnClick(button, 0);
    gtk.widgetSetTooltipText(button, m_tip.utf8_str());
    gtk.objectSetData(button, kTabPage, page);
    gtk.Connect(button, "clicked", reinterpret_cast<Gtk::Callback>(&CloseClicked), this);
    gtk.boxPackStart(box, button, 0, 0, 0);

    // Without a window of its own the box lets the notebook's clicks through; the event box
    // gives the tab the middle click.
    Gtk::Widget* tab = gtk.eventBoxNew();
    gtk.eventBoxSetVisibleWindow(tab, 0);
    gtk.containerAdd(tab, box);
    gtk.objectSetData(tab, kTabPage, page);
    gtk.objectSetData(tab, kTabButton, button);
    gtk.Connect(tab, "button-release-event", reinterpret_cast<Gtk::Callback>(&TabReleased), this);
    gtk.widgetShowAll(tab);
    gtk.notebookSetTabLabel(m_notebook, page, tab);
}

void MdiTabCloser::OnCloseClicked(void* page)
{
    // The click's own handling ends first: closing may ask a question and takes the tab away.
    wxWeakRef<wxMDIChildFrame> child(FindChild(page));
    if (!child)
        return;
    m_frame.CallAfter([this, child] {
        if (child)
            m_close(*child);
    });
}

wxMDIChildFrame* MdiTabCloser::FindChild(void* page) const
{
    wxWindow* area = m_frame.GetClientWindow();
    if (!area || !page)
        return nullptr;
    for (wxWindow* window : area->GetChildren())
        if (auto* child = dynamic_cast<wxMDIChildFrame*>(window); child && child->GetHandle() == page)
            return child;
    return nullptr;
}

void* MdiTabCloser::FindTab(const wxMDIChildFrame& child) const
{
    if (!m_notebook)
        return nullptr;
    const Gtk& gtk = GetGtk();
    Gtk::Widget* tab = gtk.notebookGetTabLabel(m_notebook, child.GetHandle());
    return tab && gtk.objectGetData(tab, kTabPage) ? tab : nullptr;
}

wxRect MdiTabCloser::GetTabScreenRect(const wxMDIChildFrame& child) const
{
    return GetGtk().ScreenRect(FindTab(child));
}

wxRect MdiTabCloser::GetCloseButtonScreenRect(const wxMDIChildFrame& child) const
{
    void* tab = FindTab(child);
    return tab ? GetGtk().ScreenRect(GetGtk().objectGetData(tab, kTabButton)) : wxRect();
}

MdiWorkspace::MdiWorkspace(wxMDIParentFrame& frame) : m_frame(frame)
{
    const Gtk& gtk = GetGtk();
    wxWindow* area = frame.GetClientWindow();
    if (!gtk.Present() || !area || !gtk.IsNotebook(area->GetHandle()))
        return;
    m_notebook = area->GetHandle();
    for (const char* signal : {"page-added", "page-removed"})
        gtk.Connect(m_notebook, signal, reinterpret_cast<Gtk::Callback>(&WorkspacePagesChanged), this);
    OnPagesChanged();
}

MdiWorkspace::~MdiWorkspace()
{
    if (m_notebook)
        GetGtk().DisconnectAll(m_notebook, this);
}

wxColour MdiWorkspace::GetEmptyColour()
{
    const wxColour workspace = wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE);
    return workspace != wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)
               ? workspace
               : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
}

void MdiWorkspace::OnPagesChanged()
{
    wxWindow* area = m_frame.GetClientWindow();
    if (!area)
        return;
    const bool empty = GetGtk().notebookGetNPages(m_notebook) == 0;
    // Own, not inherited: the windows of the tabs keep the theme's colours.
    area->SetOwnBackgroundColour(empty ? GetEmptyColour() : wxNullColour);
    area->Refresh();
}

} // namespace ui
