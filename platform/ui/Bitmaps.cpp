#include "platform/ui/Bitmaps.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include "platform/ui/Xrc.h"

namespace ui {

namespace {

wxBitmap LoadPng(const wxString& name)
{
    const wxString path = GetResourceFolder() + "/bitmaps/" + name;
    if (!wxFileName::FileExists(path))
        return wxBitmap();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_PNG))
        return wxBitmap();
    return wxBitmap(image);
}

} // namespace

wxBitmap LoadBitmapResource(unsigned id)
{
    return LoadPng(wxString::Format("%u.png", id));
}

wxBitmap LoadIconResource(unsigned id)
{
    return LoadPng(wxString::Format("icon%u.png", id));
}

wxBitmap GetStripImage(const wxBitmap& strip, const wxSize& size, int index)
{
    if (!strip.IsOk() || index < 0 || (index + 1) * size.x > strip.GetWidth() ||
        size.y > strip.GetHeight())
        return wxBitmap();
    return strip.GetSubBitmap(wxRect(index * size.x, 0, size.x, size.y));
}

std::unique_ptr<wxImageList> LoadImageList(unsigned id, const wxSize& size)
{
    auto list = std::make_unique<wxImageList>(size.x, size.y, true, 5);
    const wxBitmap strip = LoadBitmapResource(id);
    for (int index = 0; strip.IsOk() && (index + 1) * size.x <= strip.GetWidth(); ++index)
        list->Add(GetStripImage(strip, size, index));
    return list;
}

wxBitmap MakeDisabledBitmap(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return bitmap;
    wxImage image = bitmap.ConvertToImage().ConvertToGreyscale();
    if (!image.HasAlpha())
        image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
    for (size_t i = 0; i < pixels; ++i)
        alpha[i] = static_cast<unsigned char>(alpha[i] * 35 / 100);
    return wxBitmap(image);
}

} // namespace ui
