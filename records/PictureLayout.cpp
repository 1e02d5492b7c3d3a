#include "records/PictureLayout.h"

#include <algorithm>

int NormalizePictureMode(int mode)
{
    return mode < 1 || mode > 8 ? 2 : mode;
}

CPictureRect ComputePictureTarget(int mode, int clientWidth, int clientHeight, int bitmapWidth,
                                  int bitmapHeight, double& zoomX, double& zoomY)
{
    mode = NormalizePictureMode(mode);
    CPictureRect target;
    const CPictureRect client{0, 0, clientWidth, clientHeight};
    if (mode == 8)
        return client;
    if (client.IsEmpty() || bitmapWidth <= 0 || bitmapHeight <= 0)
        return target;

    const double byWidth = double(clientWidth) / bitmapWidth;
    const double byHeight = double(clientHeight) / bitmapHeight;
    double factor = 1.0;
    switch (mode)
    {
    case 1:
        target.width = static_cast<int>(bitmapWidth * zoomX);
        target.height = static_cast<int>(bitmapHeight * zoomY);
        return target;
    case 3:
        return client;
    case 4:
        factor = byWidth;
        break;
    case 5:
        factor = byHeight;
        break;
    case 6:
        factor = std::min(byWidth, byHeight);
        break;
    case 7:
        factor = std::max(byWidth, byHeight);
        break;
    default:
        target.width = bitmapWidth;
        target.height = bitmapHeight;
        return target;
    }
    zoomX = zoomY = factor;
    target.width = static_cast<int>(bitmapWidth * factor);
    target.height = static_cast<int>(bitmapHeight * factor);
    return target;
}

CPictureKind GetPictureKind(const wxString& path)
{
    const wxString upper = path.Upper();
    if (upper.find(".BMP", 1) != wxString::npos)
        return CPictureKind::Bitmap;
    if (upper.find(".ICO") != wxString::npos)
        return CPictureKind::Icon;
    if (upper.find(".JPG") != wxString::npos || upper.find(".JPEG") != wxString::npos)
        return CPictureKind::Jpeg;
    if (upper.find(".GIF") != wxString::npos)
        return CPictureKind::Gif;
    return CPictureKind::Unknown;
}
