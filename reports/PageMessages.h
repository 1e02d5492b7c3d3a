#pragma once
// What a page's script posts to the program (window.webkit.messageHandlers.NAME.postMessage)
// reaches the web view as its wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED event. The toolkit's own
// registration also runs a script in the page and waits for its answer, which in a new view means
// waiting until the browser engine has started the view's page process: every report window took
// that long before the program took input again. Here the handler is registered with the engine
// alone; the page's scripts call it by the engine's name for it.

class wxWebView;

// Falls back on the toolkit's registration for a view that is not the engine's.
void ListenToPageMessages(wxWebView& web, const char* handlerName);
