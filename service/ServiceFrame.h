#pragma once
// The older client-service window: a child of the main window split in two rows, the form
// (CServiceView) above the list of the card's lines (CServiceSalesView), of a fixed size. The
// template "Cervice" makes it through CServiceFrameView.

#include <wx/docmdi.h>
#include <wx/docview.h>

#include "records/ListViewEx.h"

class CServiceDoc;
class CServiceView;
class wxSplitterWindow;

// The heights of the two rows for a client area of that height, before the window takes the
// form's own height: the form two thirds, the list one third.
struct ServiceFrameRows
{
    int form;
    int list;
};
ServiceFrameRows GetServiceFrameRows(int clientHeight);

// The card's lines: articul, name, quantity, sum and master. Delete removes the selected line
// after a question.
class CServiceSalesView : public CListViewEx
{
public:
    CServiceSalesView(wxWindow* parent, CServiceDoc& document);

    void OnInitialUpdate();
    void OnUpdate();
    // The selected line, after the question; the row with the same index is selected next.
    void DeleteSelectedLine();

private:
    void OnKeyDown(wxListEvent& event);

    CServiceDoc& m_document;
};

class CServiceFrame : public wxDocMDIChildFrame
{
public:
    CServiceFrame(CServiceDoc& document, wxView* view, wxMDIParentFrame* parent);

    // False when a pane could not be made (reported; the window does not open).
    bool OnCreateClient();
    CServiceView* GetForm() const { return m_form; }
    CServiceSalesView* GetList() const { return m_list; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    // The row heights the panes got when they were made.
    ServiceFrameRows GetCreatedRows() const { return m_createdRows; }

private:
    CServiceDoc& m_document;
    wxSplitterWindow* m_splitter = nullptr;
    CServiceView* m_form = nullptr;
    CServiceSalesView* m_list = nullptr;
    ServiceFrameRows m_createdRows{0, 0};
};

// The view the template names: its creation makes the window; the document's updates go to
// both panes.
class CServiceFrameView : public wxView
{
    wxDECLARE_DYNAMIC_CLASS(CServiceFrameView);

public:
    bool OnCreate(wxDocument* document, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;
    // The document's new name: the window keeps the form's title.
    void OnChangeFilename() override;

    CServiceFrame* GetServiceFrame() const { return m_frame; }

private:
    CServiceFrame* m_frame = nullptr;
};

// Registers the template "Cervice".
void RegisterServiceTemplate(wxDocManager& manager);
