#pragma once
// The one balloon tip of the program: a short text pointing at a screen point, which closes when
// it is clicked, after its seconds are over, when another balloon replaces it or when the main
// window changes its layout.

#include <wx/string.h>

class wxWindow;

// title and number have no effect (the one caller passes an empty text and 0). False when the
// balloon could not be made.
bool ShowBalloonTip(const wxString& title, const wxString& text, int number, int seconds, int x,
                    int y, wxWindow* parent);
void HideBalloonTip();
// The balloon's window while one is shown (tests).
wxWindow* GetBalloonTipWindow();
