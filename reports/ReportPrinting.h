#pragma once
// The printing of a report window's page: "Печать" (the print dialog, then the printer chosen) and
// "Предварительный просмотр" (the page laid out as it will print, in the preview window, whose
// Print prints it the same way), both on the page set-up the user's profile keeps. A failure is
// told to the user here.

class wxWebView;
class wxWindow;

void PrintReportPage(wxWebView& web, wxWindow* parent);
void PreviewReportPage(wxWebView& web, wxWindow* parent);
