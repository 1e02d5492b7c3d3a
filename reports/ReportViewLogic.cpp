#include "reports/ReportViewLogic.h"

#include <algorithm>
#include <random>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/uri.h>

#include "app/MessageText.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/MessageBox.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPage.h"

const char* const kReportFormMessageHandler = "velmoraForm";

namespace {

// Runs in every page before its own scripts. A form posted to an "rc:" address goes to the
// window as "action\nbody", since the browser engine would post nothing to such an address.
const char* const kPageScript = R"js((function () {
  if (window.__velmoraPage) return;
  window.__velmoraPage = true;
  // Commands come from the page itself: a frame inside it (another site's, as like as not) gets
  // none of this, and the window's token never reaches it.
  if (window.top !== window) return;
  var token = "%TOKEN%";
  function post(kind, action, body) {
    window.webkit.messageHandlers.%HANDLER%.postMessage(token + "\n" + kind + "\n" + action + "\n" + body);
  }
  function isCommand(address) { return String(address || "").indexOf("rc:") == 0; }
  window.navigate = function (address) {
    if (isCommand(address)) post("link", String(address), "");
    else window.location.href = address;
  };
  // A command link the page did not handle itself goes to the window.
  window.addEventListener("click", function (event) {
    var link = event.target && event.target.closest ? event.target.closest("a[href]") : null;
    if (event.defaultPrevented || !link || !isCommand(link.getAttribute("href"))) return;
    event.preventDefault();
    post("link", link.getAttribute("href"), "");
  }, false);
  function attach(target) {
    if (!target || target.attachEvent) return;
    target.attachEvent = function (name, handler) {
      this.addEventListener(String(name).replace(/^on/, ""), handler, false);
      return true;
    };
    target.detachEvent = function (name, handler) {
      this.removeEventListener(String(name).replace(/^on/, ""), handler, false);
    };
  }
  attach(window);
  attach(Document.prototype);
  attach(Element.prototype);
  // A new browser window is not part of the program: a command runs here, anything else opens
  // as a link to a new window, which the report window shows in one of its own.
  window.open = function (address) {
    address = String(address || "");
    if (isCommand(address)) { post("link", address, ""); return null; }
    var link = document.createElement("a");
    link.href = address;
    link.target = "_blank";
    link.style.display = "none";
    (document.body || document.documentElement).appendChild(link);
    link.click();
    link.parentNode.removeChild(link);
    return null;
  };
  function isCommandForm(form) { return isCommand(form.getAttribute("action")); }
  function send(form) {
    post("form", form.getAttribute("action"), new URLSearchParams(new FormData(form)).toString());
  }
  document.addEventListener("submit", function (event) {
    var form = event.target;
    if (event.defaultPrevented || !form || !isCommandForm(form)) return;
    event.preventDefault();
    send(form);
  }, false);
  var submit = HTMLFormElement.prototype.submit;
  HTMLFormElement.prototype.submit = function () {
    if (isCommandForm(this)) send(this);
    else submit.call(this);
  };
})();)js";

wxString Origin(const wxString& address)
{
    const wxURI uri(address);
    if (!uri.HasScheme() || !uri.HasServer())
        return wxString();
    return (uri.GetScheme() + "://" + uri.GetServer() + ":" + uri.GetPort()).Lower();
}

bool IsWebAddress(const wxString& address)
{
    const wxString lower = address.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

} // namespace

wxString GetReportPageScript(const wxString& token)
{
    wxString script = wxString::FromUTF8(kPageScript);
    script.Replace("%HANDLER%", kReportFormMessageHandler);
    script.Replace("%TOKEN%", token);
    return script;
}

wxString MakeReportPageToken()
{
    std::random_device random;
    wxString token;
    for (int i = 0; i < 4; ++i)
        token += wxString::Format("%08x", static_cast<unsigned>(random()));
    return token;
}

bool ParseReportPageMessage(const wxString& message, const wxString& token, ReportPageMessage& parsed)
{
    const wxArrayString lines = wxSplit(message, '\n', '\0');
    if (token.empty() || lines.size() < 4 || lines[0] != token || (lines[1] != "link" && lines[1] != "form"))
        return false;
    parsed.posted = lines[1] == "form";
    parsed.action = lines[2];
    // The body is the rest: a posted body holds no line feed, but nothing of it is lost if it did.
    parsed.body = message.Mid(lines[0].length() + lines[1].length() + lines[2].length() + 3);
    return parsed.action.StartsWith("rc:");
}

bool GetLinkCommand(const wxString& address, wxString& command)
{
    if (!address.StartsWith("rc:"))
        return false;
    command = UrlDecode(address.Mid(3));
    return true;
}

ReportCommandSource ClassifyReportPage(const wxString& address, bool openedByUser, const wxString& bookingAddress)
{
    if (openedByUser)
        return ReportCommandSource::OtherPage;
    if (address.Lower().StartsWith("file:"))
    {
        // A jump inside the page leaves it the page it was.
        const wxFileName file = wxFileName::URLToFileName(address.BeforeFirst('#').BeforeFirst('?'));
        return IsReportPageRegistered(file.GetFullPath()) ? ReportCommandSource::EnginePage
                                                          : ReportCommandSource::OtherPage;
    }
    if (!bookingAddress.empty() && IsWebAddress(address) && IsWebAddress(bookingAddress) &&
        !Origin(address).empty() && Origin(address) == Origin(bookingAddress))
        return ReportCommandSource::BookingPage;
    return ReportCommandSource::OtherPage;
}

ReportWindowBox PlaceReportWindow(const ReportWindowBox& frame, const ReportWindowBox& area, int width, int height,
                                  int extraWidth, int extraHeight)
{
    ReportWindowBox box{frame.left, frame.top, width + extraWidth, height + extraHeight};
    const int areaRight = area.left + area.width;
    const int areaBottom = area.top + area.height;
    if (box.top + box.height > areaBottom)
        box.top -= box.top + box.height - areaBottom;
    if (box.left + box.width > areaRight)
        box.left -= box.left + box.width - areaRight;
    if (box.top < area.top)
        box.top = area.top;
    if (box.left < area.left)
        box.left = area.left;
    return box;
}

void PlacePopupReport(int frameWidth, int frameHeight, int clientWidth, int clientHeight, int& left, int& top)
{
    left = clientWidth - frameWidth - 15;
    top = clientHeight - frameHeight - 55;
}

bool IsReportToRefresh(const CReportEngine& engine, const wxString& sysName, const wxString& name1,
                       const wxString& value1, const wxString& name2, const wxString& value2, const wxString& name3,
                       const wxString& value3)
{
    if (!engine.GetSysName().IsSameAs(sysName, false))
        return false;
    return name1.empty() || engine.HasParamValue(name1, value1) ||
           (!name2.empty() && engine.HasParamValue(name2, value2)) ||
           (!name3.empty() && engine.HasParamValue(name3, value3));
}

std::optional<wxString> ChooseReportSavePath(const wxString& title, const wxString& suggestedName)
{
    ui::FileChoice choice;
    choice.open = false;
    choice.title = title;
    choice.fileName = suggestedName;
    choice.filter = GetMessageText("file-templates/html");
    choice.askOverwrite = false;
    for (;;)
    {
        const std::optional<wxString> chosen = ui::ChooseFile(choice);
        if (!chosen)
            return std::nullopt;
        const wxString path = WithReportPageExtension(*chosen);
        if (!wxFileExists(path) ||
            ui::MessageBox(FormatMessageText("common/confirm-replace-file", path), title,
                           ui::MB_YESNO | ui::MB_ICONEXCLAMATION | ui::MB_DEFBUTTON2) == ui::IDYES)
            return path;
        choice.fileName = path;
    }
}
