#pragma once
// Message boxes in the form the program's logic asks its questions: the old style flags in, the old
// result ids out. No window header here, so that logic asking a question runs headless in tests.

#include <wx/string.h>

#include <optional>

namespace ui {

// Buttons (low four bits), icon (next four), default button (next four), as the old flags were.
enum MessageBoxStyle : long
{
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,

    MB_ICONERROR = 0x10,
    MB_ICONSTOP = MB_ICONERROR,
    MB_ICONHAND = MB_ICONERROR,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = MB_ICONWARNING,
    MB_ICONINFORMATION = 0x40,
    MB_ICONASTERISK = MB_ICONINFORMATION,

    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,

    MB_TYPEMASK = 0x00F,
    MB_ICONMASK = 0x0F0,
    MB_DEFMASK = 0xF00,
};

enum MessageBoxResult : int
{
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// The result ids of the buttons of a style, left to right. An unknown button set counts as OK.
int GetMessageBoxButtons(long style, int (&ids)[3]);

// The id of the button that Enter chooses; a default button beyond the last one falls back to
// the first, as the old message box did.
int GetMessageBoxDefault(long style);

// The id that Esc or the close box gives: Cancel where the box has it, No on a Yes/No box, OK on an
// OK-only box; 0 when the box cannot be dismissed that way (Abort/Retry/Ignore).
int GetMessageBoxEscape(long style);

// Asks through the installed host (the user's window, or a test's responder). An empty caption
// means the program's title (string 100).
int MessageBox(const wxString& text, const wxString& caption = wxString(), long style = MB_OK);

// Asks for one line of text, starting with `value`: the text entered after OK, or nothing after
// Cancel. An empty caption means the program's title, as for MessageBox. `masked` hides what is
// typed, for a password.
std::optional<wxString> InputBox(const wxString& prompt, const wxString& caption = wxString(),
                                 const wxString& value = wxString(), bool masked = false);

} // namespace ui
