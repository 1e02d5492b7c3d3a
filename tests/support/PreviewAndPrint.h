#pragma once
// What the GUI tests of printing look at: the report's print preview, answered through the test
// responder, and the file that the desktop's file printer wrote.

#include <cstddef>
#include <functional>

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace ui {
class TestResponder;
}

namespace testsupport {

// What the preview showed when the test answered it.
struct PreviewSeen
{
    int pages = 0;
    wxString pageNumber;
    wxSize wholePage;
    // After Page Down, End, Home and the next-page button; the width of the page at its width.
    int afterPageDown = -1;
    int afterEnd = -1;
    int afterHome = -1;
    int afterNextButton = -1;
    int pageWidthZoom = 0;
};

// Runs the command that opens the preview; the answer looks at the preview, turns its pages and
// zooms it when browse is set (and then closes it with Esc), and presses the button. A picture of
// it lands under pictureName when VELMORA_SCREENSHOT_DIR is set.
PreviewSeen RunPreview(ui::TestResponder& responder, int button, const std::function<void()>& runCommand,
                       bool browse = false, const wxString& pictureName = "report-preview");

// The file a print wrote: its pages, the first page's size in points and how many of its pixels
// are dark (the report on it, not a blank sheet).
struct PrintedFile
{
    wxString error; // why the file does not open; empty when it did
    int pages = 0;
    double width = 0;
    double height = 0;
    std::size_t darkPixels = 0;
};

PrintedFile ReadPrintedFile(const wxString& path);

} // namespace testsupport
