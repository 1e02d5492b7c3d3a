/*
 * Makes the window of a service card: the form pane above, the list of the card's sales below, in
 * one splitter. The document template creates a CServiceFrameView, whose OnCreate builds the frame
 * with its panes, shows it and then runs the first update of each pane. Later updates come from
 * the document to the view, which passes them to the form and then to the list. Both panes work on
 * the same CServiceDoc, so the list removes a line through the document and takes its rows from
 * GetSales().
 */
#include "service/ServiceFrame.h"

#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/tokenzr.h>

#include "app/MessageText.h"
#include "app/Options.h"
#include "app/TextUtils.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"
#include "service/ServiceDoc.h"
#include "service/ServiceView.h"

namespace {

// The document string of the template: its document name and title.
const unsigned kServiceDocString = 129;
// A column whose width the options do not give.
const int kDefaultColumnWidth = 100;
// The window's place in the main window's area for child windows, and the room it keeps for the
// list below the form.
const wxPoint kFramePosition(30, 5);
const int kListRoom = 150;

void ReportViewError(int row, int column)
{
    ui::MessageBox(FormatMessageText("common/errors/create-view-error", row, column), wxString(),
                   ui::MB_OK | ui::MB_ICONSTOP);
}

} // namespace

// Divides before multiplying, so the form gets exactly twice the list and up to two pixels are
// left over: a height of 700 gives 466 and 233.
ServiceFrameRows GetServiceFrameRows(int clientHeight)
{
    return {2 * (clientHeight / 3), clientHeight / 3};
}

// --- CServiceSalesView -------------------------------------------------------------------

CServiceSalesView::CServiceSalesView(wxWindow* parent, CServiceDoc& document)
    : CListViewEx(parent, wxID_ANY), m_document(document)
{
    Bind(wxEVT_LIST_KEY_DOWN, &CServiceSalesView::OnKeyDown, this);
}

// Makes the columns that the options name, then fills the rows. The columns must come first,
// because OnUpdate decides by the column count which cells past the first it writes.
void CServiceSalesView::OnInitialUpdate()
{
    std::vector<wxString> names;
    SplitQuotedToStringArray(names, ReadOption("ServiceJournalColNames"), ",");
    std::vector<int> widths;
    SplitToIntArray(widths, ReadOption("ServiceJournalColWidths"), ",");
    for (size_t i = 0; i < names.size(); ++i)
    {
        wxString name = names[i];
        if (name.length() >= 2 && name.StartsWith("\"") && name.EndsWith("\""))
            name = name.Mid(1, name.length() - 2);
        // Widths pair with names by position. A missing, zero or negative width falls back to the
        // default: five names with the widths 80 and 0 give 80, 100, 100, 100 and 100.
        const int width = i < widths.size() && widths[i] > 0 ? widths[i] : kDefaultColumnWidth;
        InsertColumn(static_cast<long>(i), name, wxLIST_FORMAT_RIGHT, width);
    }
    OnUpdate();
}

// Rebuilds the rows in the order of GetSales(), which is what lets DeleteSelectedLine use a row
// number as the index of a sale. Sorting or filtering the rows here would break that.
void CServiceSalesView::OnUpdate()
{
    Freeze();
    DeleteAllItems();
    long row = 0;
    for (const CSale& sale : m_document.GetSales())
    {
        SetCell(row, 0, sale.m_ProductArticul);
        if (GetColumnCount() > 1)
            SetCell(row, 1, sale.m_ProductName);
        if (GetColumnCount() > 2)
            SetCell(row, 2, wxString::Format("%g", sale.m_Quantity));
        if (GetColumnCount() > 3)
            SetCell(row, 3, wxString::Format("%0.2f", sale.m_Income));
        if (GetColumnCount() > 4)
            SetCell(row, 4, sale.m_EmployeeName);
        ++row;
    }
    Thaw();
}

void CServiceSalesView::DeleteSelectedLine()
{
    const long row = GetFirstSelected();
    if (row < 0)
        return;
    // The second button, No, is the default, so pressing Enter by habit keeps the line.
    if (ui::MessageBox(GetMessageText("sales/confirm-delete-sale"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    if (!m_document.RemoveSale(static_cast<size_t>(row)))
        return;
    // The count is taken after the removal. If row 2 of three lines went and two remain, min(2, 1)
    // selects row 1.
    const long count = GetItemCount();
    if (count > 0)
        SelectOnly(std::min(row, count - 1));
}

void CServiceSalesView::OnKeyDown(wxListEvent& event)
{
    // Other keys are passed on, so that the list keeps its own handling of arrows and paging.
    if (event.GetKeyCode() == WXK_DELETE)
        DeleteSelectedLine();
    else
        event.Skip();
}

// --- CServiceFrame -----------------------------------------------------------------------

CServiceFrame::CServiceFrame(CServiceDoc& document, wxView* view, wxMDIParentFrame* parent)
    : wxDocMDIChildFrame(&document, view, parent, wxID_ANY, document.GetTitle(), kFramePosition,
                         wxDefaultSize, wxDEFAULT_FRAME_STYLE & ~(wxMAXIMIZE_BOX | wxRESIZE_BORDER)),
      m_document(document)
{
}

bool CServiceFrame::OnCreateClient()
{
    // A tab not laid out yet has no height of its own: the area for child windows is its height.
    int height = GetClientSize().y;
    if (wxMDIParentFrame* parent = GetMDIParent(); parent && height <= 20)
    {
        wxWindow* area = parent->GetClientWindow();
        height = area ? area->GetClientSize().y : parent->GetClientSize().y;
    }
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, GetClientSize(),
                                      wxSP_3D | wxSP_LIVE_UPDATE);
    m_createdRows = GetServiceFrameRows(height);
    m_form = new CServiceView(m_splitter, m_document);
    // The form counts as created once its resource has loaded and the controls it requires were
    // found. On failure the list is not made, and the caller destroys the frame.
    if (!m_form->IsCreated())
    {
        ReportViewError(0, 0);
        return false;
    }
    m_form->SetSize(wxSize(-1, m_createdRows.form));
    m_list = new CServiceSalesView(m_splitter, m_document);
    m_list->SetSize(wxSize(-1, m_createdRows.list));
    m_splitter->SetMinimumPaneSize(20);
    // The window's keys come to the form before any field or the list takes them (a time field
    // would keep Page Up for itself), from either pane; the program's own accelerators stay with
    // the main window.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) { m_form->OnCharHook(event); });
    m_splitter->SplitHorizontally(m_form, m_list, m_createdRows.form);

    // The window takes the form's own size, with room for the list below it.
    const wxSize formSize = m_form->GetBestSize();
    wxSize frameSize = ClientToWindowSize(formSize);
    frameSize.y += kListRoom;
    SetSize(kFramePosition.x, kFramePosition.y, frameSize.x + 5, frameSize.y);
    // Replaces the two-thirds split by the form's own height, held at no less than the minimum
    // pane size.
    m_splitter->SetSashPosition(std::max(formSize.y, 20));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_splitter, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();
    return true;
}

// --- CServiceFrameView -------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CServiceFrameView, wxView);

bool CServiceFrameView::OnCreate(wxDocument* document, long)
{
    auto* service = dynamic_cast<CServiceDoc*>(document);
    auto* parent = wxTheApp ? dynamic_cast<wxMDIParentFrame*>(wxTheApp->GetTopWindow()) : nullptr;
    if (!service || !parent)
        return false;
    m_frame = new CServiceFrame(*service, this, parent);
    if (!m_frame->OnCreateClient())
    {
        // The view goes with its failed creation, before the frame's delayed destruction.
        m_frame->SetView(nullptr);
        m_frame->Destroy();
        m_frame = nullptr;
        return false;
    }
    SetFrame(m_frame);
    m_frame->Show(true);
    m_frame->GetForm()->OnInitialUpdate();
    m_frame->GetList()->OnInitialUpdate();
    return true;
}

// m_frame is null before OnCreate makes it and again after a failed creation.
void CServiceFrameView::OnUpdate(wxView*, wxObject*)
{
    if (!m_frame)
        return;
    m_frame->GetForm()->OnUpdate();
    m_frame->GetList()->OnUpdate();
}

// Takes the place of the base handling, which would put the document's name in the title.
void CServiceFrameView::OnChangeFilename()
{
    if (m_frame)
        m_frame->GetForm()->GetForm().UpdateTitle();
}

bool CServiceFrameView::OnClose(bool deleteWindow)
{
    // The base asks the document to close, which can be refused; the view is deactivated only
    // after that succeeded.
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    return true;
}

void RegisterServiceTemplate(wxDocManager& manager)
{
    // The parts are found by position, so empty ones are kept: in "\nA\nB" the name A is at index
    // 1 and the title B at index 2. An empty or absent name falls back to the fixed one, while the
    // title falls back only when absent.
    const wxArrayString names = wxStringTokenize(ui::LoadString(kServiceDocString), "\n", wxTOKEN_RET_EMPTY_ALL);
    const wxString documentName = names.size() > 1 && !names[1].empty() ? names[1] : wxString("Cervice");
    const wxString title = names.size() > 2 ? names[2] : documentName;
    // The template adds itself to the manager, which owns it from then on.
    new wxDocTemplate(&manager, title, wxString(), wxString(), wxString(), documentName, documentName + "View",
                      wxCLASSINFO(CServiceDoc), wxCLASSINFO(CServiceFrameView), wxTEMPLATE_INVISIBLE);
}
