#pragma once
// What the common error dialog shows and what its e-mail button sends, composed without a window
// so that the report's contents can be checked headless.

#include <vector>

#include <wx/string.h>

struct ErrorReportInfo;

struct ErrorDlgTab
{
    wxString title;
    wxString text;
};

struct ErrorDlgContent
{
    std::vector<ErrorDlgTab> tabs;  // left to right; the summary is always the last
    wxString summary;
};

// Tabs for the texts that are not empty, in the order description, error code, system
// information, additional text, then the summary of them all. The hint that asks the user to send
// the report follows the description, or the error code when there is no description.
ErrorDlgContent ComposeErrorDlgContent(const wxString& description, const wxString& errorCode,
                                       const wxString& additional, const wxString& systemInfo);
ErrorDlgContent ComposeErrorDlgContent(const ErrorReportInfo& report);

// The "mailto:" address (not yet percent-encoded) of a report to the support mailbox. Every "&"
// of the body becomes "<AMP>", so that nothing in the report can end the body early; lines end
// with CR LF, as mail bodies do.
wxString ComposeErrorMailAddress(const wxString& summary, const wxString& supportAddress);

// The developers' support mailbox: the profile's "Settings"/"SupportMail", with a default.
wxString GetSupportMailAddress();
