#pragma once
// The report windows of the program: the two "Html" document templates (the ordinary report
// window, a tab of the main window, and the small one, a frame of its own for pop-ups), the two
// ways to open a window on a page, the run-time command popup, and the mark that reruns an open
// booking journal when it is next activated.

#include <memory>
#include <vector>

#include <wx/string.h>

class CHtmlViewEx;
class CReportEngine;
class wxDocManager;
class wxDocTemplate;
class wxWindow;

// Registers the two templates on the manager (in this order), makes report pages show in their
// windows (the report list, the reports menu, the command "Report") and gives the executor its
// windows. The manager outlives the windows.
void InstallReportWindows(wxDocManager& manager);
wxDocTemplate* GetHtmlTemplate();
wxDocTemplate* GetSmallHtmlTemplate();

// A new window on a temporary page or a web address (it never enters the recent-file list); null
// when no window could be made.
CHtmlViewEx* OpenReportWindow(const wxString& pathOrAddress);
// A new window on a page file (it enters the recent-file list); an empty window for no path.
CHtmlViewEx* OpenHtmlView(const wxString& path);
// A new small window on the page, placed over the main window's lower right corner with a page
// area of that size, which closes itself after that many seconds.
CHtmlViewEx* OpenPopupReport(const wxString& path, int width, int height, int seconds);
// The window for a report the engine made: its web address when it shows one, else its page; the
// window keeps the engine and takes the report's stored size.
CHtmlViewEx* ShowReportInNewWindow(std::unique_ptr<CReportEngine> engine, const wxString& path);

// Marks the first open report window of the report for a rerun on its next activation; see
// IsReportToRefresh. False when none matched.
bool MarkOpenReportForRefresh(const wxString& sysName, const wxString& name1, const wxString& value1,
                              const wxString& name2, const wxString& value2, const wxString& name3,
                              const wxString& value3);

// Marks every open window of the report (by SysName) for a rerun on its next activation; the
// number marked.
int MarkOpenReportWindowsForRefresh(const wxString& sysName);

// The run-time command popup at the mouse, over the owner: one item per command (a separator for
// an empty one); the chosen item's command runs with no window. A test's host answers it as the
// dialog "CommandMenu" with the item's id (45000, 45001, …) or Cancel.
void ShowCommandMenu(wxWindow* owner, const std::vector<wxString>& labels, const std::vector<wxString>& commands);
// The command popup's range handler: runs the command of the item with that id, if there is one.
void OnCommandMenuItem(int id);
