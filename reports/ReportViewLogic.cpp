#include "reports/ReportViewLogic.h"

#include <algorithm>

#include <wx/filename.h>
#include <wx/uri.h>

#include "reports/ReportEngine.h"
#include "reports/ReportPage.h"

const char* const kReportFormMessageHandler = "velmoraForm";

namespace {

// Runs in every page before its own scripts. A form posted to an "rc:" address goes to the
// window as "action\nbody", since the browser engine would post nothing to such an address.
const char* const kPageScript = R"js((function () {
  if (window.__velmoraPage) return;
  window.__velmoraPage = true;
  if (!window.navigate)
    window.navigate = function (address) { window.location.href = address; };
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
    if (address.indexOf("rc:") == 0) { window.location.href = address; return null; }
    var link = document.createElement("a");
    link.href = address;
    link.target = "_blank";
    link.style.display = "none";
    (document.body || document.documentElement).appendChild(link);
    link.click();
    link.parentNode.removeChild(link);
    return null;
  };
  function isCommandForm(form) {
    return String(form.getAttribute("action") || "").indexOf("rc:") == 0;
  }
  function send(form) {
    var body = new URLSearchParams(new FormData(form)).toString();
    window.webkit.messageHandlers.%HANDLER%.postMessage(form.getAttribute("action") + "\n" + body);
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

wxString GetReportPageScript()
{
    wxString script = wxString::FromUTF8(kPageScript);
    script.Replace("%HANDLER%", kReportFormMessageHandler);
    return script;
}

bool ParseReportFormMessage(const wxString& message, wxString& action, wxString& body)
{
    const int lineFeed = message.Find('\n');
    if (lineFeed == wxNOT_FOUND)
        return false;
    action = message.Left(lineFeed);
    body = message.Mid(lineFeed + 1);
    return action.StartsWith("rc:");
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
