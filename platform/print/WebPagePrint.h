#pragma once
// A web view's page on paper, through the browser engine's own printing: laid out on the sheets
// of a page set-up, either to a PDF file (what the print preview shows) or to a printer the user
// chooses in the desktop's print dialog. The printer chosen last is kept in the user's profile,
// section "Print".

#include <wx/string.h>

class wxWebView;
class wxWindow;

namespace ui {
class Profile;
}

namespace print {

struct PageSetup;

// Writes the page as it prints on the set-up's sheets to the PDF file. The engine works on its
// own; meanwhile the program's windows take no input and wait, a page still loading first. False
// with the reason in error.
bool PrintWebPageToPdf(wxWebView& web, const PageSetup& setup, const wxString& pdfPath, wxString& error);

enum class PrintResult
{
    Printed,
    Cancelled,
    Failed,
};

// The print dialog (the toolkit dialog "Print", which a test's host may answer in its place: then
// the page goes to the printer the profile names) on the set-up's sheets, then the page to the
// chosen printer; the printer chosen is kept in the profile. Failed with the reason in error.
PrintResult PrintWebPage(wxWebView& web, const PageSetup& setup, ui::Profile& profile, wxWindow* parent,
                         wxString& error);

// The desktop's printer that writes a file instead of paper (its name follows the desktop's
// language).
wxString GetFilePrinterName();

} // namespace print
