/*
 * Shows a PDF document page by page in a modal dialog, where the print button ends it with
 * wxID_PRINT. Buttons, keys and the zoom list change m_page or m_zoom through ShowPage and
 * SetZoom, and Redraw then renders the page at the matching scale and gives the bitmap to the
 * canvas. The canvas keeps that bitmap and paints it again by itself when scrolled or uncovered.
 * Zooms that depend on the window are also redrawn when its size changes.
 */
#include "reports/PrintPreviewDlg.h"

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "app/MessageText.h"
#include "platform/print/PdfDocument.h"
#include "platform/print/PreviewZoom.h"

namespace {

// Grey around the page, as far as the window leaves room.
constexpr int kGap = 16;

} // namespace

// The page on a grey desk, scrolled when it is larger than the window.
class CPrintPreviewCanvas : public wxScrolledCanvas
{
public:
    explicit CPrintPreviewCanvas(wxWindow* parent)
        : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE)
    {
        // With this style the system does not erase the background, so OnPaint has to fill the
        // whole window, even when there is no page.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetScrollRate(16, 16);
        Bind(wxEVT_PAINT, &CPrintPreviewCanvas::OnPaint, this);
    }

    void SetPage(const wxBitmap& page)
    {
        m_page = page;
        // The gap counts on both sides: a page of 800 by 1100 pixels needs 832 by 1132. Without a
        // page the size is zero and there is nothing to scroll.
        SetVirtualSize(page.IsOk() ? wxSize(page.GetWidth() + 2 * kGap, page.GetHeight() + 2 * kGap) : wxSize());
        Scroll(0, 0);
        Refresh();
    }
    const wxBitmap& GetPage() const { return m_page; }

    // The screen's pixels a point of the page's real size.
    double GetFullSize() const
    {
        const int dpi = GetDPI().y;
        // A point is 1/72 inch, so 96 dpi gives about 1.33 pixels a point. The same 96 stands in
        // when the screen reports no resolution.
        return (dpi > 0 ? dpi : 96) / 72.0;
    }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        // Shifts the origin by the scroll position, so the drawing below can use coordinates of
        // the whole desk.
        DoPrepareDC(dc);
        dc.SetBackground(wxBrush(wxColour(128, 128, 128)));
        dc.Clear();
        if (!m_page.IsOk())
            return;
        const wxSize client = GetClientSize();
        // A page smaller than the window is centred: 800 pixels in a window of 1000 start at 100.
        // A larger one starts after the gap.
        const int x = std::max(kGap, (client.x - m_page.GetWidth()) / 2);
        const int y = std::max(kGap, (client.y - m_page.GetHeight()) / 2);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(64, 64, 64)));
        dc.DrawRectangle(x + 4, y + 4, m_page.GetWidth(), m_page.GetHeight());
        dc.DrawBitmap(m_page, x, y);
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The frame lies one pixel outside the bitmap and so covers none of the page.
        dc.DrawRectangle(x - 1, y - 1, m_page.GetWidth() + 2, m_page.GetHeight() + 2);
    }

    wxBitmap m_page;
};

CPrintPreviewDlg::CPrintPreviewDlg(wxWindow* parent, const print::PdfDocument& document) : m_document(document)
{
    // The resource must be loaded first: the canvas takes a placeholder in it, and the controls
    // below are looked up by its names.
    wxXmlResource::Get()->LoadDialog(this, parent, "PrintPreview");
    m_canvas = new CPrintPreviewCanvas(this);
    wxXmlResource::Get()->AttachUnknownControl("IDC_PREVIEW_PAGE", m_canvas, this);
    m_pageNumber = XRCCTRL(*this, "IDC_PAGE_NUMBER", wxStaticText);
    m_zoomList = XRCCTRL(*this, "IDC_ZOOM", wxChoice);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_PRINT); }, wxID_PRINT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowPage(0); }, XRCID("IDC_FIRST_PAGE"));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowPage(m_page - 1); }, XRCID("IDC_PREVIOUS_PAGE"));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowPage(m_page + 1); }, XRCID("IDC_NEXT_PAGE"));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowPage(GetPageCount() - 1); }, XRCID("IDC_LAST_PAGE"));
    // The selection may be -1 for none, which would turn into a huge index as size_t.
    m_zoomList->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) { SetZoom(size_t(std::max(0, event.GetSelection()))); });
    Bind(wxEVT_CHAR_HOOK, &CPrintPreviewDlg::OnCharHook, this);
    // The whole page and the page width follow the window's size.
    m_canvas->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // A percentage does not depend on the window. The others are drawn after the size event,
        // once the canvas has dealt with its new size.
        if (print::GetPreviewZooms()[m_zoom].kind != print::PreviewZoom::Percent)
            CallAfter([this] { Redraw(); });
    });

    // Over the main window, nearly as large.
    const wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
    const wxRect area = top ? top->GetScreenRect() : wxRect(wxPoint(0, 0), wxGetDisplaySize());
    SetMinSize(wxSize(560, 420));
    // The margin is a twentieth of the area but at most 40 pixels a side: 1200 by 900 gives 1120
    // by 820.
    const wxSize size = area.GetSize() - wxSize(2 * std::min(40, area.width / 20), 2 * std::min(40, area.height / 20));
    const wxRect place(area.GetPosition() + wxPoint((area.width - size.x) / 2, (area.height - size.y) / 2), size);
    SetSize(place);
    // Placed again once it shows: over a tab the toolkit shows it at the screen's corner.
    CallAfter([this, place] { SetSize(place); });
    Layout();
    m_zoomList->SetSelection(int(m_zoom));
    UpdateControls();
    Redraw();
}

int CPrintPreviewDlg::GetPageCount() const
{
    return m_document.GetPageCount();
}

void CPrintPreviewDlg::ShowPage(int page)
{
    // Callers may pass a page outside the document: of five pages, 5 becomes 4 and -1 becomes 0.
    // An empty document gives 0.
    page = std::max(0, std::min(page, GetPageCount() - 1));
    if (page == m_page)
        return;
    m_page = page;
    UpdateControls();
    Redraw();
}

void CPrintPreviewDlg::SetZoom(size_t index)
{
    if (index >= print::GetPreviewZooms().size())
        return;
    m_zoom = index;
    m_zoomList->SetSelection(int(index));
    Redraw();
}

wxSize CPrintPreviewDlg::GetPageImageSize() const
{
    const wxBitmap& page = m_canvas->GetPage();
    return page.IsOk() ? page.GetSize() : wxSize();
}

void CPrintPreviewDlg::Redraw()
{
    double width = 0, height = 0;
    if (!m_document.GetPageSize(m_page, width, height))
    {
        m_canvas->SetPage(wxBitmap());
        return;
    }
    // The outer size stays the same when scroll bars come and go; their width is passed to the
    // scale separately.
    const wxSize view = m_canvas->GetSize();
    const double scale =
        print::GetPreviewScale(print::GetPreviewZooms()[m_zoom], width, height, view.x, view.y, kGap,
                               wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_canvas), m_canvas->GetFullSize());
    print::PageImage image = m_document.Render(m_page, scale);
    if (image.rgb.empty())
    {
        m_canvas->SetPage(wxBitmap());
        return;
    }
    // The image is created without clearing because the copy fills it. Render has to give three
    // bytes a pixel, no more than width * height * 3.
    wxImage picture(image.width, image.height, false);
    std::copy(image.rgb.begin(), image.rgb.end(), picture.GetData());
    m_canvas->SetPage(wxBitmap(picture));
}

void CPrintPreviewDlg::UpdateControls()
{
    const int count = GetPageCount();
    // Pages count from 0 inside and from 1 on the label, which shows 0 of 0 for an empty document.
    m_pageNumber->SetLabel(FormatMessageText("reports/preview-page", count > 0 ? m_page + 1 : 0, count));
    XRCCTRL(*this, "IDC_FIRST_PAGE", wxBitmapButton)->Enable(m_page > 0);
    XRCCTRL(*this, "IDC_PREVIOUS_PAGE", wxBitmapButton)->Enable(m_page > 0);
    XRCCTRL(*this, "IDC_NEXT_PAGE", wxBitmapButton)->Enable(m_page + 1 < count);
    XRCCTRL(*this, "IDC_LAST_PAGE", wxBitmapButton)->Enable(m_page + 1 < count);
}

void CPrintPreviewDlg::OnCharHook(wxKeyEvent& event)
{
    // The hook sees keys before the focused control does, so paging works wherever the focus is.
    // Other keys are skipped on to their usual handling.
    switch (event.GetKeyCode())
    {
    case WXK_PAGEDOWN:
        ShowPage(m_page + 1);
        break;
    case WXK_PAGEUP:
        ShowPage(m_page - 1);
        break;
    case WXK_HOME:
        ShowPage(0);
        break;
    case WXK_END:
        ShowPage(GetPageCount() - 1);
        break;
    default:
        event.Skip();
    }
}
