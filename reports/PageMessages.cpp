/*
 * Passes script messages to the web view's event handlers through WebKitGTK's own signal.
 * ListenToPageMessages connects that signal to OnPageMessage, which repacks the text as a wx
 * event. The connection owns the Listener, and dropping the connection deletes it through
 * ForgetListener.
 */
#include "reports/PageMessages.h"

#include <webkit2/webkit2.h>

#include <wx/webview.h>

namespace {

struct Listener
{
    wxWebView* web;
    wxString handler;
};

extern "C" void OnPageMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    const auto* listener = static_cast<const Listener*>(data);
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    wxWebViewEvent event(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, listener->web->GetId(),
                         listener->web->GetCurrentURL(), wxString(), wxWEBVIEW_NAV_ACTION_NONE, listener->handler);
    // FromUTF8 makes a copy, so the engine's string can be freed before the event is handled.
    event.SetString(wxString::FromUTF8(text ? text : ""));
    event.SetEventObject(listener->web);
    g_free(text);
    listener->web->HandleWindowEvent(event);
}

extern "C" void ForgetListener(gpointer data, GClosure*)
{
    delete static_cast<Listener*>(data);
}

} // namespace

void ListenToPageMessages(wxWebView& web, const char* handlerName)
{
    auto* native = static_cast<GTypeInstance*>(web.GetNativeBackend());
    if (!native || !G_TYPE_CHECK_INSTANCE_TYPE(native, WEBKIT_TYPE_WEB_VIEW))
    {
        web.AddScriptMessageHandler(handlerName);
        return;
    }
    WebKitUserContentManager* contents =
        webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(native));
    auto* listener = new Listener{&web, wxString::FromUTF8(handlerName)};
    const wxString signal = wxString::Format("script-message-received::%s", handlerName);
    // Connected before the name is registered, so that no message arrives with nobody listening.
    // The signal's "::" detail limits it to this handler's name.
    g_signal_connect_data(contents, signal.utf8_str(), G_CALLBACK(OnPageMessage), listener, ForgetListener,
                          GConnectFlags(0));
    webkit_user_content_manager_register_script_message_handler(contents, handlerName);
    // A message the engine still delivers while the view goes finds no view.
    g_object_ref(contents);
    wxWebView* view = &web;
    web.Bind(wxEVT_DESTROY, [view, contents, listener](wxWindowDestroyEvent& event) {
        event.Skip();
        // Destroy events of child windows travel up to here too and must not end the listening.
        if (event.GetEventObject() != view)
            return;
        // This also deletes the listener, so nothing may use it afterwards. The reference taken
        // above keeps the manager valid until here.
        g_signal_handlers_disconnect_by_data(contents, listener);
        g_object_unref(contents);
    });
}
