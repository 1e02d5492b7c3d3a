#pragma once
// What the report window decides without a window: the script put into its pages, the form
// posts its pages send back, where the page it shows came from, where a window of a stored size
// goes, and which open report a booking change marks for a rerun.

#include <optional>

#include <wx/string.h>

#include "reports/ReportCommandExecuter.h"

class CReportEngine;

// The name of the script message handler through which a page's form reaches the window.
extern const char* const kReportFormMessageHandler;

// The script every page of a report window gets before its own scripts, in its top frame only: the
// old page idioms the shipped pages use (window.navigate, attachEvent, a window.open that stays in
// the program), and the hand-over to the window of the page's commands: command links the user
// follows, window.navigate and window.open of an "rc:" address, and forms whose action is one
// (with their fields encoded as a browser posts them). Each message carries the window's token,
// which a frame inside the page never sees.
wxString GetReportPageScript(const wxString& token);
// A token no page can guess, one per window.
wxString MakeReportPageToken();

// A message of the page script: a command link, or a posted form with its body.
struct ReportPageMessage
{
    bool posted = false;
    wxString action;  // the "rc:" address
    wxString body;
};
// False for a message without the window's token or with anything but an "rc:" address.
bool ParseReportPageMessage(const wxString& message, const wxString& token, ReportPageMessage& parsed);

// The command of an "rc:" address (the rest URL-decoded); false for any other address ("RC:"
// included: the scheme is compared with case).
bool GetLinkCommand(const wxString& address, wxString& command);

// Where the page at the address came from: a file the engine wrote in this run, the online
// booking service's page for its report (same scheme, host and port as bookingAddress), or
// anything else. A window the user filled through "Open report" counts as anything else.
ReportCommandSource ClassifyReportPage(const wxString& address, bool openedByUser, const wxString& bookingAddress);

// A rectangle in the coordinates of the area it must stay in.
struct ReportWindowBox
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The frame's rectangle for a page area of width × height: the frame keeps its top-left corner
// and its borders (extraWidth, extraHeight: the frame's size less its page area), then is moved
// up, left, down and right, in this order, to stay inside the area.
ReportWindowBox PlaceReportWindow(const ReportWindowBox& frame, const ReportWindowBox& area, int width, int height,
                                  int extraWidth, int extraHeight);

// The top-left corner of a pop-up of that size in the main window's client area.
void PlacePopupReport(int frameWidth, int frameHeight, int clientWidth, int clientHeight, int& left, int& top);

// Whether a booking change concerns the report: its SysName (without regard to case) and, when
// name1 is given, one of the up to three parameters holding its value.
bool IsReportToRefresh(const CReportEngine& engine, const wxString& sysName, const wxString& name1,
                       const wxString& value1, const wxString& name2, const wxString& value2, const wxString& name3,
                       const wxString& value3);

// The file a report page is saved to, chosen in the save dialog of that title starting from the
// suggested name. The page goes under the chosen name with ".htm" added unless it ends in ".htm" or
// ".html" (WithReportPageExtension), so whether to replace a file that exists is asked here, about
// that file, never by the dialog about the name as typed; No shows the dialog again. Nothing when
// the user cancelled.
std::optional<wxString> ChooseReportSavePath(const wxString& title, const wxString& suggestedName);
