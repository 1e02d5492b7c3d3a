// The one view of the chart document: paints the chart in the frame's chart window and
// prints it on one page.
#pragma once

#include <wx/docview.h>
#include <wx/window.h>

class CKelvaneDoc;
class CKelvaneView;

// The client area of the frame; the view paints into it while a document is open.
class CKelvaneChartWindow : public wxWindow
{
public:
    explicit CKelvaneChartWindow(wxWindow* parent);

    void SetView(CKelvaneView* view);
    CKelvaneView* GetView() const { return m_view; }

private:
    void OnPaint(wxPaintEvent& event);

    CKelvaneView* m_view = nullptr;
};

class CKelvaneView : public wxView
{
public:
    CKelvaneDoc* GetDocument() const;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;
    void OnChangeFilename() override;
    wxPrintout* OnCreatePrintout() override;

private:
    CKelvaneChartWindow* GetChartWindow() const;

    wxDECLARE_DYNAMIC_CLASS(CKelvaneView);
};
