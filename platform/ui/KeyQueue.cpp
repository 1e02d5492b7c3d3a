#include "platform/ui/KeyQueue.h"

#include <dlfcn.h>

#include <vector>

namespace ui {

namespace {

// The few GDK 3 calls needed, found in the GTK the program already runs on (wx links it; the
// build has no GTK headers of its own). Every one takes or gives opaque pointers.
struct Gdk
{
    using Display = void;
    using Event = void;
    Display* (*displayGetDefault)() = nullptr;
    Event* (*displayGetEvent)(Display*) = nullptr;
    void (*displayPutEvent)(Display*, const Event*) = nullptr;
    void (*eventFree)(Event*) = nullptr;
    int (*eventGetEventType)(const Event*) = nullptr;
    int (*eventGetKeyval)(const Event*, unsigned* keyval) = nullptr;

    Gdk()
    {
        Find(displayGetDefault, "gdk_display_get_default");
        Find(displayGetEvent, "gdk_display_get_event");
        Find(displayPutEvent, "gdk_display_put_event");
        Find(eventFree, "gdk_event_free");
        Find(eventGetEventType, "gdk_event_get_event_type");
        Find(eventGetKeyval, "gdk_event_get_keyval");
    }

    bool Present() const
    {
        return displayGetDefault && displayGetEvent && displayPutEvent && eventFree && eventGetEventType &&
               eventGetKeyval;
    }

    template <typename Function>
    static void Find(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
    }
};

constexpr int kKeyPress = 8;             // GDK_KEY_PRESS
constexpr unsigned kEscapeKeyval = 0xff1b; // GDK_KEY_Escape

} // namespace

bool TakeQueuedEscape()
{
    static const Gdk gdk;
    if (!gdk.Present())
        return false;
    Gdk::Display* display = gdk.displayGetDefault();
    if (!display)
        return false;
    // Getting an event also reads what the display server has sent meanwhile into the queue.
    bool escape = false;
    std::vector<Gdk::Event*> kept;
    while (Gdk::Event* event = gdk.displayGetEvent(display))
    {
        unsigned keyval = 0;
        if (gdk.eventGetEventType(event) == kKeyPress && gdk.eventGetKeyval(event, &keyval) &&
            keyval == kEscapeKeyval)
        {
            escape = true;
            gdk.eventFree(event);
        }
        else
            kept.push_back(event);
    }
    for (Gdk::Event* event : kept)
    {
        gdk.displayPutEvent(display, event);
        gdk.eventFree(event);
    }
    return escape;
}

} // namespace ui
