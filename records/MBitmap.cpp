/*
 * Paints a picture into a child window and decodes picture files into bitmaps. A new bitmap, a new
 * mode or a resize leads to LayoutPicture, which stores the target rectangle that OnPaint later
 * stretches the picture into; mode 8 tiles instead. The window comes from the full constructor, or
 * from the default one followed by CreateFromStatic. The bitmap is read again through its pointer
 * at later paints and resizes, so it must outlive its display.
 */
#include "records/MBitmap.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/statbmp.h>

CMBitmap::CMBitmap(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                   long style)
    : wxWindow(parent, id, position, size, style)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CMBitmap::OnPaint, this);
    Bind(wxEVT_SIZE, &CMBitmap::OnSize, this);
}

bool CMBitmap::CreateFromStatic(wxWindow* staticControl)
{
    if (!staticControl || !staticControl->GetParent())
        return false;
    wxWindow* parent = staticControl->GetParent();
    // The object must be default-constructed, with no window yet; of the static's style only the
    // border bits carry over.
    if (!wxWindow::Create(parent, staticControl->GetId(), staticControl->GetPosition(),
                          staticControl->GetSize(), staticControl->GetWindowStyle() & wxBORDER_MASK,
                          staticControl->GetName()))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CMBitmap::OnPaint, this);
    Bind(wxEVT_SIZE, &CMBitmap::OnSize, this);
    SetLabel(staticControl->GetLabel());
    if (wxSizer* sizer = staticControl->GetContainingSizer())
        sizer->Replace(staticControl, this);
    if (auto* picture = dynamic_cast<wxStaticBitmap*>(staticControl))
    {
        // The static's bitmap dies with it; the picture keeps a copy of its own.
        m_staticBitmap = picture->GetBitmap();
        if (m_staticBitmap.IsOk())
        {
            m_mode = 6;
            m_bitmap = &m_staticBitmap;
        }
    }
    // Destroyed last, because its id, label, sizer place and bitmap are read above.
    staticControl->Destroy();
    LayoutPicture();
    return true;
}

bool CMBitmap::SetBitmap(const wxBitmap* bitmap)
{
    if (!bitmap || !bitmap->IsOk())
    {
        m_bitmap = nullptr;
        LayoutPicture();
        Refresh();
        return false;
    }
    m_bitmap = bitmap;
    LayoutPicture();
    Refresh();
    return true;
}

void CMBitmap::SetDisplayMode(int mode)
{
    // Normalized before the comparison, so a value that maps to the current mode causes no
    // repaint.
    mode = NormalizePictureMode(mode);
    if (mode == m_mode)
        return;
    m_mode = mode;
    LayoutPicture();
    Refresh();
}

void CMBitmap::LayoutPicture()
{
    const wxSize client = GetClientSize();
    const int width = m_bitmap ? m_bitmap->GetWidth() : 0;
    const int height = m_bitmap ? m_bitmap->GetHeight() : 0;
    m_target = ComputePictureTarget(m_mode, client.x, client.y, width, height, m_zoomX, m_zoomY);
}

void CMBitmap::OnSize(wxSizeEvent& event)
{
    LayoutPicture();
    Refresh();
    event.Skip();
}

void CMBitmap::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    if (!m_bitmap || !m_bitmap->IsOk() || !IsShown())
        return;
    // Tiles start at the top left corner: a bitmap 40 pixels wide in a client area of 100 is drawn
    // at x 0, 40 and 80, the last one cut at the edge.
    if (m_mode == 8)
    {
        for (int y = 0; y < client.y; y += m_bitmap->GetHeight())
            for (int x = 0; x < client.x; x += m_bitmap->GetWidth())
                dc.DrawBitmap(*m_bitmap, x, y);
        return;
    }
    if (m_target.IsEmpty())
        return;
    wxMemoryDC source(const_cast<wxBitmap&>(*m_bitmap));
    dc.StretchBlit(m_target.x, m_target.y, m_target.width, m_target.height, &source, 0, 0,
                   m_bitmap->GetWidth(), m_bitmap->GetHeight());
}

wxBitmap CMBitmap::LoadPicture(const wxString& path, const wxColour& background)
{
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
    switch (GetPictureKind(path))
    {
    case CPictureKind::Bitmap:
        type = wxBITMAP_TYPE_BMP;
        break;
    case CPictureKind::Icon:
        type = wxBITMAP_TYPE_ICO;
        break;
    case CPictureKind::Jpeg:
        type = wxBITMAP_TYPE_JPEG;
        break;
    case CPictureKind::Gif:
        type = wxBITMAP_TYPE_GIF;
        break;
    case CPictureKind::Unknown:
        return wxBitmap();
    }
    wxInitAllImageHandlers();
    wxImage image;
    {
        // Silences the log messages of wxWidgets while loading; a failure shows only in the
        // invalid bitmap returned.
        wxLogNull quiet;
        if (!wxFileExists(path) || !image.LoadFile(path, type))
            return wxBitmap();
    }
    if (background.IsOk() && (image.HasAlpha() || image.HasMask()))
    {
        wxBitmap rendered(image.GetWidth(), image.GetHeight());
        wxMemoryDC dc(rendered);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        dc.DrawBitmap(wxBitmap(image), 0, 0, true);
        // The bitmap must leave the DC before it is handed out, since a selected bitmap may not be
        // used elsewhere.
        dc.SelectObject(wxNullBitmap);
        return rendered;
    }
    return wxBitmap(image);
}
