#include "platform/ui/MdiTabs.h"

#include <dlfcn.h>

#include <set>

#include <wx/mdi.h>
#include <wx/weakref.h>

namespace ui {

namespace {

// The few GTK 3 calls needed, found in the GTK the program already runs on (wx links it; the
// build has no GTK headers of its own). Widgets, events and windows are opaque pointers.
struct Gtk
{
    using Widget = void;
    using Callback = void (*)();
    struct Allocation
    {
        int x, y, width, height;
    };

    unsigned long (*signalConnectData)(void*, const char*, Callback, void*, void*, int) = nullptr;
    unsigned (*signalHandlersDisconnectMatched)(void*, int, unsigned, unsigned, void*, void*, void*) = nullptr;
    void (*objectSetData)(void*, const char*, void*) = nullptr;
    void* (*objectGetData)(void*, const char*) = nullptr;
    int (*notebookGetNPages)(Widget*) = nullptr;
    Widget* (*notebookGetNthPage)(Widget*, int) = nullptr;
    Widget* (*notebookGetTabLabel)(Widget*, Widget*) = nullptr;
    void (*notebookSetTabLabel)(Widget*, Widget*, Widget*) = nullptr;
    Widget* (*boxNew)(int, int) = nullptr;
    void (*boxPackStart)(Widget*, Widget*, int, int, unsigned) = nullptr;
    Widget* (*labelNew)(const char*) = nullptr;
    Widget* (*eventBoxNew)() = nullptr;
    void (*eventBoxSetVisibleWindow)(Widget*, int) = nullptr;
    void (*containerAdd)(Widget*, Widget*) = nullptr;
    Widget* (*buttonNewFromIconName)(const char*, int) = nullptr;
    void (*buttonSetRelief)(Widget*, int) = nullptr;
    void (*widgetSetFocusOnClick)(Widget*, int) = nullptr;
    void (*widgetSetTooltipText)(Widget*, const char*) = nullptr;
    void (*widgetShowAll)(Widget*) = nullptr;
    int (*widgetGetMapped)(Widget*) = nullptr;
    void (*widgetGetAllocation)(Widget*, Allocation*) = nullptr;
    void* (*widgetGetWindow)(Widget*) = nullptr;
    int (*windowGetOrigin)(void*, int*, int*) = nullptr;
    int (*eventGetButton)(const void*, unsigned*) = nullptr;
    unsigned long (*typeFromName)(const char*) = nullptr;
    int (*typeCheckInstanceIsA)(void*, unsigned long) = nullptr;

    Gtk()
    {
        Find(signalConnectData, "g_signal_connect_data");
        Find(signalHandlersDisconnectMatched, "g_signal_handlers_disconnect_matched");
        Find(objectSetData, "g_object_set_data");
        Find(objectGetData, "g_object_get_data");
        Find(notebookGetNPages, "gtk_notebook_get_n_pages");
        Find(notebookGetNthPage, "gtk_notebook_get_nth_page");
        Find(notebookGetTabLabel, "gtk_notebook_get_tab_label");
        Find(notebookSetTabLabel, "gtk_notebook_set_tab_label");
        Find(boxNew, "gtk_box_new");
        Find(boxPackStart, "gtk_box_pack_start");
        Find(labelNew, "gtk_label_new");
        Find(eventBoxNew, "gtk_event_box_new");
        Find(eventBoxSetVisibleWindow, "gtk_event_box_set_visible_window");
        Find(containerAdd, "gtk_container_add");
        Find(buttonNewFromIconName, "gtk_button_new_from_icon_name");
        Find(buttonSetRelief, "gtk_button_set_relief");
        Find(widgetSetFocusOnClick, "gtk_widget_set_focus_on_click");
        Find(widgetSetTooltipText, "gtk_widget_set_tooltip_text");
        Find(widgetShowAll, "gtk_widget_show_all");
        Find(widgetGetMapped, "gtk_widget_get_mapped");
        Find(widgetGetAllocation, "gtk_widget_get_allocation");
        Find(widgetGetWindow, "gtk_widget_get_window");
        Find(windowGetOrigin, "gdk_window_get_origin");
        Find(eventGetButton, "gdk_event_get_button");
        Find(typeFromName, "g_type_from_name");
        Find(typeCheckInstanceIsA, "g_type_check_instance_is_a");
    }

    bool Present() const
    {
        return signalConnectData && signalHandlersDisconnectMatched && objectSetData && objectGetData &&
               notebookGetNPages && notebookGetNthPage && notebookGetTabLabel && notebookSetTabLabel && boxNew &&
               boxPackStart && labelNew && eventBoxNew && eventBoxSetVisibleWindow && containerAdd &&
               buttonNewFromIconName && buttonSetRelief && widgetSetFocusOnClick && widgetSetTooltipText &&
               widgetShowAll && widgetGetMapped && widgetGetAllocation && widgetGetWindow && windowGetOrigin &&
               eventGetButton && typeFromName && typeCheckInstanceIsA;
    }

    // Whether the widget is a GTK notebook: the MDI area's own widget where wx runs on GTK.
    bool IsNotebook(Widget* widget) const
    {
        const unsigned long type = typeFromName("GtkNotebook");
        return widget && type && typeCheckInstanceIsA(widget, type);
    }

    unsigned long Connect(void* instance, const char* signal, Callback callback, void* data) const
    {
        return signalConnectData(instance, signal, callback, data, nullptr, 0);
    }

    // Every handler of the instance that was given this data.
    void DisconnectAll(void* instance, void* data) const
    {
        constexpr int kMatchData = 1 << 4;  // G_SIGNAL_MATCH_DATA
        signalHandlersDisconnectMatched(instance, kMatchData, 0, 0, nullptr, nullptr, data);
    }

    wxRect ScreenRect(Widget* widget) const
    {
        if (!widget || !widgetGetMapped(widget))
            return wxRect();
        Allocation allocation{};
        widgetGetAllocation(widget, &allocation);
        int x = 0;
        int y = 0;
        void* window = widgetGetWindow(widget);
        if (!window)
            return wxRect();
        windowGetOrigin(window, &x, &y);
        return wxRect(x + allocation.x, y + allocation.y, allocation.width, allocation.height);
    }

    template <typename Function>
    static void Find(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
    }
};

const Gtk& GetGtk()
{
    static const Gtk gtk;
    return gtk;
}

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

} // namespace ui
