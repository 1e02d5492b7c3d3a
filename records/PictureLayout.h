#pragma once
// Where the picture control draws its bitmap in each display mode, and which kind of picture a
// file holds by its name; kept apart from the window so both are checked without a display.

#include <wx/string.h>

struct CPictureRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const CPictureRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// A display mode outside 1 … 8 counts as 2 (the bitmap's own size).
int NormalizePictureMode(int mode);

// The target rectangle in a client area of that size. Modes 4 to 7 store the factor they compute
// into both zooms; mode 1 reads them. Mode 8 (tiles) covers the whole client area.
CPictureRect ComputePictureTarget(int mode, int clientWidth, int clientHeight, int bitmapWidth,
                                  int bitmapHeight, double& zoomX, double& zoomY);

enum class CPictureKind
{
    Unknown,
    Bitmap,
    Icon,
    Jpeg,
    Gif,
};

// By the upper-cased path: ".BMP" after its first character first, then ".ICO", ".JPG" or
// ".JPEG", ".GIF".
CPictureKind GetPictureKind(const wxString& path);
