#pragma once
// The barcode scanner's "code read" event (event 1 of its control, id 50003). The scanner sends it
// to the main window, whose routing hands it to the active view and its document first: a document
// takes the code (its string) or lets the event go on, and the main frame, last, arms the scanner
// for the next code.

#include <wx/event.h>

constexpr int kScannerControlId = 50003;

wxDECLARE_EVENT(EVT_SCANNER_CODE_READ, wxCommandEvent);
