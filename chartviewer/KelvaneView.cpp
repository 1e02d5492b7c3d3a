#include "chartviewer/KelvaneView.h"

#include "chartviewer/ChartDrawing.h"
#include "chartviewer/DcChartCanvas.h"
#include "chartviewer/KelvaneDoc.h"
#include "chartviewer/KelvanePrintout.h"
#include "chartviewer/MainFrame.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>

wxIMPLEMENT_DYNAMIC_CLASS(CKelvaneView, wxView);

CKelvaneChartWindow::CKelvaneChartWindow(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &CKelvaneChartWindow::OnPaint, this);
}

void CKelvaneChartWindow::SetView(CKelvaneView* view)
{
    m_view = view;
    Refresh();
}

void CKelvaneChartWindow::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (m_view)
        m_view->OnDraw(&dc);
}

CKelvaneDoc* CKelvaneView::GetDocument() const
{
    return wxStaticCast(wxView::GetDocument(), CKelvaneDoc);
}

CKelvaneChartWindow* CKelvaneView::GetChartWindow() const
{
    CMainFrame* frame = dynamic_cast<CMainFrame*>(GetFrame());
    return frame ? frame->GetChartWindow() : nullptr;
}

bool CKelvaneView::OnCreate(wxDocument* doc, long flags)
{
    // One frame serves every document in turn.
    CMainFrame* frame = dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow());
    if (!frame || !wxView::OnCreate(doc, flags))
        return false;
    SetFrame(frame);
    frame->GetChartWindow()->SetView(this);
    return true;
}

void CKelvaneView::OnDraw(wxDC* dc)
{
    CKelvaneChartWindow* window = GetChartWindow();
    if (!window)
        return;
    const wxSize client = window->GetClientSize();
    DcChartCanvas canvas(*dc);
    DrawChartOnScreen(canvas, GetDocument()->GetData(), client.x, client.y);
}

void CKelvaneView::OnUpdate(wxView*, wxObject*)
{
    if (CKelvaneChartWindow* window = GetChartWindow())
        window->Refresh();
}

bool CKelvaneView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    CKelvaneChartWindow* window = GetChartWindow();
    if (window && window->GetView() == this)
        window->SetView(nullptr);
    return true;
}

void CKelvaneView::OnChangeFilename()
{
    wxWindow* frame = GetFrame();
    CKelvaneDoc* doc = GetDocument();
    if (frame && doc && doc->GetDocumentManager())
        frame->SetLabel(doc->GetDocumentManager()->MakeFrameTitle(doc));
}

wxPrintout* CKelvaneView::OnCreatePrintout()
{
    wxSize client(0, 0);
    if (CKelvaneChartWindow* window = GetChartWindow())
        client = window->GetClientSize();
    return new CKelvanePrintout(GetDocument()->GetData(), client, GetDocument()->GetUserReadableName());
}
