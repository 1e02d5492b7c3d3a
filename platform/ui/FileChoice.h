#pragma once
// The system's dialog for choosing a file to open or save, asked through the installed host, so
// that logic choosing a file runs headless and a test answers it with a path.

#include <wx/string.h>

#include <optional>

namespace ui {

struct FileChoice
{
    bool open = true;          // an open dialog (the file must exist), else a save dialog
    wxString title;            // empty: "Открыть" or "Сохранить как", as the system names them
    wxString defaultExtension; // without the point; added to a name chosen without an extension
    wxString fileName;         // the name to start from, possibly with its folder
    // Pairs of description and pattern, each part ended by "|" and the list by "||", as in
    // "Сценарии (*.vb)|*.vb|Все файлы (*.*)|*.*||"; several patterns of a pair go with ";".
    wxString filter;
    bool askOverwrite = true;  // a save dialog asks before an existing file is replaced
};

// The filter in the form a wx file dialog takes: the closing "||" and empty patterns dropped,
// a description without its pattern left out.
wxString FilterToWildcard(const wxString& filter);

// What the dialog shows: the title of the choice or the system's own for its kind, and the
// filter in wx's form or, without one, all files.
wxString GetFileChoiceTitle(const FileChoice& choice);
wxString GetFileChoiceWildcard(const FileChoice& choice);

// The chosen file's full path (with the default extension added where the name had none), or
// nothing when the user cancelled.
std::optional<wxString> ChooseFile(const FileChoice& choice);

} // namespace ui
