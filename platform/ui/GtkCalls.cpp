#include "platform/ui/GtkCalls.h"

#include <dlfcn.h>

namespace ui {

namespace {

template <typename Function>
void Find(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

} // namespace

Gtk::Gtk()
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
    Find(windowListToplevels, "gtk_window_list_toplevels");
    Find(listFree, "g_list_free");
    Find(widgetHide, "gtk_widget_hide");
    Find(binGetChild, "gtk_bin_get_child");
    Find(toolbarGetNthItem, "gtk_toolbar_get_nth_item");
    Find(widgetGetHasTooltip, "gtk_widget_get_has_tooltip");
    Find(widgetSetHasTooltip, "gtk_widget_set_has_tooltip");
}

bool Gtk::Present() const
{
    return signalConnectData && signalHandlersDisconnectMatched && objectSetData && objectGetData &&
           notebookGetNPages && notebookGetNthPage && notebookGetTabLabel && notebookSetTabLabel && boxNew &&
           boxPackStart && labelNew && eventBoxNew && eventBoxSetVisibleWindow && containerAdd &&
           buttonNewFromIconName && buttonSetRelief && widgetSetFocusOnClick && widgetSetTooltipText &&
           widgetShowAll && widgetGetMapped && widgetGetAllocation && widgetGetWindow && windowGetOrigin &&
           eventGetButton && typeFromName && typeCheckInstanceIsA;
}

bool Gtk::HasToolTipCalls() const
{
    return windowListToplevels && listFree && widgetHide && widgetGetMapped && binGetChild && toolbarGetNthItem &&
           widgetGetHasTooltip && widgetSetHasTooltip && widgetGetAllocation && widgetGetWindow && windowGetOrigin &&
           typeFromName && typeCheckInstanceIsA;
}

bool Gtk::IsA(void* instance, const char* typeName) const
{
    const unsigned long type = typeFromName(typeName);
    return instance && type && typeCheckInstanceIsA(instance, type);
}

bool Gtk::IsNotebook(Widget* widget) const
{
    return IsA(widget, "GtkNotebook");
}

unsigned long Gtk::Connect(void* instance, const char* signal, Callback callback, void* data) const
{
    return signalConnectData(instance, signal, callback, data, nullptr, 0);
}

void Gtk::DisconnectAll(void* instance, void* data) const
{
    constexpr int kMatchData = 1 << 4;  // G_SIGNAL_MATCH_DATA
    signalHandlersDisconnectMatched(instance, kMatchData, 0, 0, nullptr, nullptr, data);
}

wxRect Gtk::ScreenRect(Widget* widget) const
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

const Gtk& GetGtk()
{
    static const Gtk gtk;
    return gtk;
}

} // namespace ui
