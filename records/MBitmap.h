#pragma once
// A window that shows one bitmap in one of eight display modes (records/PictureLayout.h), in place
// of a static control of a dialog resource; it loads BMP, ICO, JPEG and GIF files. It never owns
// the bitmap it shows: the caller keeps it.

#include <wx/bitmap.h>
#include <wx/window.h>

#include "records/PictureLayout.h"

class wxStaticBitmap;

class CMBitmap : public wxWindow
{
public:
    CMBitmap() = default;
    CMBitmap(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0);

    // Takes the place of the static control: its rectangle, id and name; a bitmap it showed is
    // shown in mode 6. False when the control or its parent is missing.
    bool CreateFromStatic(wxWindow* staticControl);

    // Shows the bitmap (not owned); an invalid one shows nothing and gives false.
    bool SetBitmap(const wxBitmap* bitmap);
    void SetDisplayMode(int mode);
    int GetDisplayMode() const { return m_mode; }
    CPictureRect GetTargetRect() const { return m_target; }

    // A new bitmap made from the file (the caller owns it), rendered over the background colour
    // (an invalid colour leaves transparent parts as they are); an invalid bitmap when the file
    // cannot be read or its kind is unknown.
    static wxBitmap LoadPicture(const wxString& path, const wxColour& background);

private:
    void LayoutPicture();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    const wxBitmap* m_bitmap = nullptr;
    wxBitmap m_staticBitmap;
    int m_mode = 2;
    double m_zoomX = 1.0;
    double m_zoomY = 1.0;
    CPictureRect m_target;
};
