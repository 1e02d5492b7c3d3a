#pragma once
// The few GTK 3 calls the layer makes where wx has no word for what it needs (the tabs of the MDI
// area, the tool tips), found in the GTK the program already runs on: wx links it, and the build
// has no GTK headers of its own. Widgets, events and windows are opaque pointers. Where the
// program does not run on GTK the calls are not found, and Present() says so.

#include <wx/gdicmn.h>

namespace ui {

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
    struct List
    {
        void* data;
        List* next;
        List* previous;
    };
    List* (*windowListToplevels)() = nullptr;
    void (*listFree)(List*) = nullptr;
    void (*widgetHide)(Widget*) = nullptr;
    Widget* (*binGetChild)(Widget*) = nullptr;
    Widget* (*toolbarGetNthItem)(Widget*, int) = nullptr;
    int (*widgetGetHasTooltip)(Widget*) = nullptr;
    void (*widgetSetHasTooltip)(Widget*, int) = nullptr;

    Gtk();

    // The calls of the MDI area's tabs are all there.
    bool Present() const;
    // The calls that find and hide tool tips are all there.
    bool HasToolTipCalls() const;

    // Whether the widget is a GTK notebook: the MDI area's own widget where wx runs on GTK.
    bool IsNotebook(Widget* widget) const;
    // Whether the instance is of the GTK type with that name (or derived from it).
    bool IsA(void* instance, const char* typeName) const;

    unsigned long Connect(void* instance, const char* signal, Callback callback, void* data) const;

    // Every handler of the instance that was given this data.
    void DisconnectAll(void* instance, void* data) const;

    // Where the widget is on the screen; empty while it is not shown.
    wxRect ScreenRect(Widget* widget) const;
};

const Gtk& GetGtk();

} // namespace ui
