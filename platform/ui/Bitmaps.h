#pragma once
// The program's pictures: PNG strips in resources/bitmaps next to the program, named by their
// resource id ("182.png", the main toolbar's buttons side by side).

#include <memory>

#include <wx/bitmap.h>
#include <wx/string.h>

class wxImageList;

namespace ui {

// The picture of the id; not Ok when the file is missing or unreadable.
wxBitmap LoadBitmapResource(unsigned id);

// The icon of the id ("icon182.png": icons and bitmaps number apart); not Ok when missing.
wxBitmap LoadIconResource(unsigned id);

// The strip of the id cut into images of the size, left to right; an empty list when the picture
// is missing.
std::unique_ptr<wxImageList> LoadImageList(unsigned id, const wxSize& size);

// Image k of the strip (an empty bitmap when the strip is shorter).
wxBitmap GetStripImage(const wxBitmap& strip, const wxSize& size, int index);

// How a tool or command that cannot be used now looks: grey and faint, so that it never passes
// for one that works.
wxBitmap MakeDisabledBitmap(const wxBitmap& bitmap);

} // namespace ui
