// The viewer's dialogs, toolbar and pictures, built into the program.
#pragma once

#include <wx/icon.h>

// Safe to call more than once.
void LoadKelvaneResources();
wxIcon KelvaneIcon();
