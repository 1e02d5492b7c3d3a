#pragma once
// The print preview of a report page: the pages as they will print, one at a time, with the page
// number and count, the way to the first, previous, next and last page (also Home, Page Up, Page
// Down and End), the zoom (the whole page, the page width, percentages of the real size), Print
// and Close (also Esc). The dialog ends with wxID_PRINT when the user asks to print.

#include <wx/dialog.h>

namespace print {
class PdfDocument;
}

class CPrintPreviewCanvas;
class wxChoice;
class wxStaticText;

class CPrintPreviewDlg : public wxDialog
{
public:
    // Shows the document's first page whole, over the parent's window.
    CPrintPreviewDlg(wxWindow* parent, const print::PdfDocument& document);

    int GetPageCount() const;
    // From 0.
    int GetPage() const { return m_page; }
    void ShowPage(int page);
    // An index into the zooms of print::GetPreviewZooms, which the list shows in that order.
    void SetZoom(size_t index);
    // The drawing of the page shown, in pixels.
    wxSize GetPageImageSize() const;

private:
    void Redraw();
    void UpdateControls();
    void OnCharHook(wxKeyEvent& event);

    const print::PdfDocument& m_document;
    CPrintPreviewCanvas* m_canvas = nullptr;
    wxStaticText* m_pageNumber = nullptr;
    wxChoice* m_zoomList = nullptr;
    int m_page = 0;
    size_t m_zoom = 0;
};
