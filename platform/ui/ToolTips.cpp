#include "platform/ui/ToolTips.h"

#include <vector>

#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "platform/ui/GtkCalls.h"

namespace ui {

namespace {

// The toolkit's item of the toolbar's tool, or null.
Gtk::Widget* FindToolItem(const wxToolBar& toolbar, int id)
{
    const Gtk& gtk = GetGtk();
    const int position = toolbar.GetToolPos(id);
    if (!gtk.HasToolTipCalls() || position == wxNOT_FOUND)
        return nullptr;
    // wx puts the toolkit's toolbar into a box of its own.
    Gtk::Widget* widget = toolbar.GetHandle();
    while (widget && !gtk.IsA(widget, "GtkToolbar"))
        widget = gtk.IsA(widget, "GtkBin") ? gtk.binGetChild(widget) : nullptr;
    return widget ? gtk.toolbarGetNthItem(widget, position) : nullptr;
}

// The item and the button inside it: the tip belongs to one of them.
std::vector<Gtk::Widget*> ToolWidgets(const wxToolBar& toolbar, int id)
{
    std::vector<Gtk::Widget*> widgets;
    if (Gtk::Widget* item = FindToolItem(toolbar, id))
    {
        widgets.push_back(item);
        if (Gtk::Widget* button = GetGtk().IsA(item, "GtkBin") ? GetGtk().binGetChild(item) : nullptr)
            widgets.push_back(button);
    }
    return widgets;
}

// The tool tips' windows on the screen.
std::vector<Gtk::Widget*> ShownTips()
{
    std::vector<Gtk::Widget*> tips;
    const Gtk& gtk = GetGtk();
    if (!gtk.HasToolTipCalls())
        return tips;
    Gtk::List* windows = gtk.windowListToplevels();
    for (Gtk::List* window = windows; window; window = window->next)
        if (gtk.IsA(window->data, "GtkTooltipWindow") && gtk.widgetGetMapped(window->data))
            tips.push_back(window->data);
    gtk.listFree(windows);
    return tips;
}

} // namespace

void HideToolTips()
{
    for (Gtk::Widget* tip : ShownTips())
        GetGtk().widgetHide(tip);
}

bool IsToolTipShown()
{
    return !ShownTips().empty();
}

wxRect GetToolScreenRect(const wxToolBar& toolbar, int id)
{
    Gtk::Widget* item = FindToolItem(toolbar, id);
    return item ? GetGtk().ScreenRect(item) : wxRect();
}

// The toolkit hides a tip at the click and shows it again a moment later while the pointer stays
// on the button: the clicked tool keeps its tip to itself until the pointer has left it.
class ToolTipHider::Watch : public wxEventFilter
{
public:
    Watch() { wxEvtHandler::AddFilter(this); }
    ~Watch() override
    {
        wxEvtHandler::RemoveFilter(this);
        Restore();
    }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_TOOL)
        {
            if (auto* toolbar = dynamic_cast<wxToolBar*>(event.GetEventObject()))
                Silence(*toolbar, event.GetId());
        }
        else if (type == wxEVT_TOOL_ENTER)
        {
            // Also when the toolkit only says so while the pointer stays where it was.
            if (m_toolbar && event.GetEventObject() == m_toolbar.get() &&
                !GetToolScreenRect(*m_toolbar, m_tool).Contains(wxGetMousePosition()))
                Restore();
        }
        else if (type == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown() &&
                 dynamic_cast<wxDialog*>(event.GetEventObject()))
        {
            HideToolTips();
        }
        return Event_Skip;
    }

private:
    void Silence(wxToolBar& toolbar, int tool)
    {
        Restore();
        HideToolTips();
        const Gtk& gtk = GetGtk();
        for (Gtk::Widget* widget : ToolWidgets(toolbar, tool))
            if (gtk.widgetGetHasTooltip(widget))
            {
                gtk.widgetSetHasTooltip(widget, 0);
                m_silenced.push_back(widget);
            }
        m_toolbar = &toolbar;
        m_tool = tool;
    }

    void Restore()
    {
        // Found again: the tool may have gone with its toolbar meanwhile.
        if (m_toolbar)
            for (Gtk::Widget* widget : ToolWidgets(*m_toolbar, m_tool))
                for (Gtk::Widget* silenced : m_silenced)
                    if (widget == silenced)
                        GetGtk().widgetSetHasTooltip(widget, 1);
        m_silenced.clear();
        m_toolbar = nullptr;
    }

    wxWeakRef<wxToolBar> m_toolbar;
    int m_tool = 0;
    std::vector<Gtk::Widget*> m_silenced;
};

ToolTipHider::ToolTipHider() : m_watch(std::make_unique<Watch>()) {}

ToolTipHider::~ToolTipHider() = default;

} // namespace ui
