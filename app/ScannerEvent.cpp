#include "app/ScannerEvent.h"

wxDEFINE_EVENT(EVT_SCANNER_CODE_READ, wxCommandEvent);
