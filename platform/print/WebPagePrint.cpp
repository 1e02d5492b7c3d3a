#include "platform/print/WebPagePrint.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <functional>

#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "platform/print/PageSetup.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Profile.h"

namespace print {

namespace {

const char* const kPrintSection = "Print";
// What the profile keeps of the print dialog's choices: the printer, and where a printer that
// writes a file writes it.
const char* const kKeptSettings[] = {GTK_PRINT_SETTINGS_PRINTER, GTK_PRINT_SETTINGS_OUTPUT_URI,
                                     GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT};
// Longer than any page takes; a browser engine that never answers does not hold the program for ever.
constexpr long kWaitLimitMs = 120000;

template <typename T>
struct GObjectRef
{
    explicit GObjectRef(T* object) : object(object) {}
    ~GObjectRef()
    {
        if (object)
            g_object_unref(object);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    T* object;
};

// How a print operation ended.
struct Outcome
{
    bool done = false;
    wxString error;
};

void OnFinished(WebKitPrintOperation*, gpointer data)
{
    static_cast<Outcome*>(data)->done = true;
}

void OnFailed(WebKitPrintOperation*, GError* failure, gpointer data)
{
    auto* outcome = static_cast<Outcome*>(data);
    outcome->error = failure ? wxString::FromUTF8(failure->message) : wxString("?");
    // "finished" follows; a failure is the end all the same.
    outcome->done = true;
}

// Runs the main loop's work until the condition holds or the limit passed: the browser engine
// answers through it. The program's windows take no input meanwhile.
bool WaitUntil(const std::function<bool()>& condition)
{
    if (condition())
        return true;
    wxWindowDisabler disabled;
    wxBusyCursor busy;
    // Wakes the loop now and then, so that the limit is looked at even when nothing happens.
    const guint tick = g_timeout_add(50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    wxStopWatch clock;
    while (!condition() && clock.Time() < kWaitLimitMs)
        g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    return condition();
}

GtkPageSetup* MakePageSetup(const PageSetup& setup)
{
    GtkPageSetup* page = gtk_page_setup_new();
    GtkPaperSize* paper = gtk_paper_size_new(FindPaper(setup.paper).name);
    gtk_page_setup_set_paper_size(page, paper);
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(page, setup.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                         : GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(page, setup.topMargin, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(page, setup.bottomMargin, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(page, setup.leftMargin, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(page, setup.rightMargin, GTK_UNIT_MM);
    return page;
}

WebKitWebView* NativeView(wxWebView& web)
{
    return WEBKIT_WEB_VIEW(web.GetNativeBackend());
}

// The engine lays the page out in pages to print it and leaves the gaps of the page breaks in the
// page on screen after it: the page is laid out again as a whole, where it was scrolled to and with
// the field that had the focus. It runs apart from the page's own scripts.
void LayOutForScreen(WebKitWebView* view)
{
    static const char script[] =
        "(function () {"
        " var root = document.documentElement; if (!root) return;"
        " var x = window.scrollX, y = window.scrollY, focused = document.activeElement, display = root.style.display;"
        " root.style.display = 'none'; void root.offsetHeight; root.style.display = display;"
        " if (focused && focused !== document.body && focused.focus) focused.focus({preventScroll: true});"
        " window.scrollTo(x, y);"
        "})();";
    webkit_web_view_evaluate_javascript(view, script, -1, "velmora-print", nullptr, nullptr, nullptr, nullptr);
}

// Prints the view's page with the operation's settings and sheet, and waits for the engine's word:
// the reason it failed, or nothing.
wxString PrintAndWait(WebKitWebView* view, WebKitPrintOperation* operation)
{
    Outcome outcome;
    const gulong finished = g_signal_connect(operation, "finished", G_CALLBACK(OnFinished), &outcome);
    const gulong failed = g_signal_connect(operation, "failed", G_CALLBACK(OnFailed), &outcome);
    webkit_print_operation_print(operation);
    if (!WaitUntil([&outcome] { return outcome.done; }) && outcome.error.empty())
        outcome.error = "timeout";
    g_signal_handler_disconnect(operation, finished);
    g_signal_handler_disconnect(operation, failed);
    LayOutForScreen(view);
    return outcome.error;
}

// The page the view was last asked for is there. A new view's engine, still starting its page
// process, loads the blank page the view began with before the one asked for since: neither is
// loading in between, but the page shown is not yet the one asked for. A move to an anchor of the
// page shown is no other page.
bool IsPageLoaded(wxWebView& web)
{
    WebKitWebView* view = NativeView(web);
    if (web.IsBusy() || webkit_web_view_is_loading(view))
        return false;
    const auto withoutAnchor = [](const char* address) {
        return wxString::FromUTF8(address ? address : "").BeforeFirst('#');
    };
    const char* asked = webkit_web_view_get_uri(view);
    WebKitWebResource* shown = webkit_web_view_get_main_resource(view);
    return !asked || (shown && withoutAnchor(webkit_web_resource_get_uri(shown)) == withoutAnchor(asked));
}

bool WaitForPage(wxWebView& web, wxString& error)
{
    if (WaitUntil([&web] { return IsPageLoaded(web); }))
        return true;
    error = "timeout";
    return false;
}

// The desktop's print dialog as the browser engine shows its own, on the settings and the sheet
// given; on Print, what the user chose (new references).
bool RunPrintDialog(GtkWindow* owner, GtkPrintSettings* settings, GtkPageSetup* page, GtkPrintSettings*& chosenSettings,
                    GtkPageSetup*& chosenPage)
{
    GtkWidget* widget = gtk_print_unix_dialog_new(nullptr, owner);
    GtkPrintUnixDialog* dialog = GTK_PRINT_UNIX_DIALOG(widget);
    // What the engine does itself when it prints; it writes PDF.
    gtk_print_unix_dialog_set_manual_capabilities(
        dialog, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                                     GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                                     GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                     GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_GENERATE_PDF));
    gtk_print_unix_dialog_set_settings(dialog, settings);
    gtk_print_unix_dialog_set_page_setup(dialog, page);
    gtk_print_unix_dialog_set_embed_page_setup(dialog, TRUE);
    const bool print = gtk_dialog_run(GTK_DIALOG(widget)) == GTK_RESPONSE_OK;
    if (print)
    {
        chosenSettings = gtk_print_unix_dialog_get_settings(dialog);
        chosenPage = GTK_PAGE_SETUP(g_object_ref(gtk_print_unix_dialog_get_page_setup(dialog)));
    }
    gtk_widget_destroy(widget);
    return print;
}

} // namespace

wxString GetFilePrinterName()
{
    static wxString name;
    if (!name.empty())
        return name;
    gtk_enumerate_printers(
        [](GtkPrinter* printer, gpointer data) -> gboolean {
            GtkPrintBackend* backend = gtk_printer_get_backend(printer);
            if (!backend || !g_str_equal(G_OBJECT_TYPE_NAME(backend), "GtkPrintBackendFile"))
                return FALSE;
            *static_cast<wxString*>(data) = wxString::FromUTF8(gtk_printer_get_name(printer));
            return TRUE;
        },
        &name, nullptr, TRUE);
    // The desktop lists none: its own name for it, in its language.
    if (name.empty())
        name = wxString::FromUTF8(g_dgettext("gtk30", "Print to File"));
    return name;
}

bool PrintWebPageToPdf(wxWebView& web, const PageSetup& setup, const wxString& pdfPath, wxString& error)
{
    error.clear();
    if (!WaitForPage(web, error))
        return false;
    GError* failure = nullptr;
    gchar* uri = g_filename_to_uri(pdfPath.fn_str(), nullptr, &failure);
    if (!uri)
    {
        error = failure ? wxString::FromUTF8(failure->message) : pdfPath;
        if (failure)
            g_error_free(failure);
        return false;
    }
    GObjectRef<GtkPrintSettings> settings(gtk_print_settings_new());
    gtk_print_settings_set_printer(settings.object, GetFilePrinterName().utf8_str());
    gtk_print_settings_set(settings.object, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings.object, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set_scale(settings.object, setup.scale);
    g_free(uri);
    GObjectRef<GtkPageSetup> page(MakePageSetup(setup));
    GObjectRef<WebKitPrintOperation> operation(webkit_print_operation_new(NativeView(web)));
    webkit_print_operation_set_print_settings(operation.object, settings.object);
    webkit_print_operation_set_page_setup(operation.object, page.object);
    error = PrintAndWait(NativeView(web), operation.object);
    return error.empty();
}

PrintResult PrintWebPage(wxWebView& web, const PageSetup& setup, ui::Profile& profile, wxWindow* parent,
                         wxString& error)
{
    error.clear();
    if (!WaitForPage(web, error))
        return PrintResult::Failed;
    GObjectRef<GtkPrintSettings> settings(gtk_print_settings_new());
    for (const char* key : kKeptSettings)
    {
        const wxString value = profile.GetString(kPrintSection, key);
        if (!value.empty())
            gtk_print_settings_set(settings.object, key, value.utf8_str());
    }
    gtk_print_settings_set_scale(settings.object, setup.scale);
    GObjectRef<GtkPageSetup> page(MakePageSetup(setup));

    wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
    GtkWindow* owner = top ? GTK_WINDOW(top->GetHandle()) : nullptr;
    const int answer = ui::RunToolkitModal("Print", [&] {
        GtkPrintSettings* chosenSettings = nullptr;
        GtkPageSetup* chosenPage = nullptr;
        if (!RunPrintDialog(owner, settings.object, page.object, chosenSettings, chosenPage))
            return wxID_CANCEL;
        g_object_unref(settings.object);
        settings.object = chosenSettings;
        g_object_unref(page.object);
        page.object = chosenPage;
        return wxID_OK;
    });
    if (answer != wxID_OK)
        return PrintResult::Cancelled;
    for (const char* key : kKeptSettings)
    {
        const char* value = gtk_print_settings_get(settings.object, key);
        profile.SetString(kPrintSection, key, value ? wxString::FromUTF8(value) : wxString());
    }
    // The dialog leaves the format of a printer that writes a file unsaid, and the engine then
    // writes a turned sheet blank: the engine makes PDF only.
    if (!gtk_print_settings_get(settings.object, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT) &&
        wxString::FromUTF8(gtk_print_settings_get_printer(settings.object)) == GetFilePrinterName())
        gtk_print_settings_set(settings.object, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");

    GObjectRef<WebKitPrintOperation> operation(webkit_print_operation_new(NativeView(web)));
    webkit_print_operation_set_print_settings(operation.object, settings.object);
    webkit_print_operation_set_page_setup(operation.object, page.object);
    error = PrintAndWait(NativeView(web), operation.object);
    return error.empty() ? PrintResult::Printed : PrintResult::Failed;
}

} // namespace print
