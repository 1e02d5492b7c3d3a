/*
 * Builds the window of the service journal and ties it to the document/view framework.
 * RegisterSalesTemplates has to run first: it stores the services that later frames copy and
 * registers the template that pairs the document with its view. The view creates the frame, the
 * frame creates the list and sets the date bar from the list's start date, and a deferred
 * InitialUpdate fills the list. From then on a new date or an update of the document makes the
 * list read its rows again.
 */
#include "service/SalesFrame.h"

#include <wx/app.h>
#include <wx/dateevt.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tokenzr.h>
#include <wx/xrc/xmlres.h>

#include "app/Conversions.h"
#include "app/VelmoraDoc.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/StringTable.h"
#include "service/SalesJournal.h"

namespace {

// The document string of the journal: its document name and its title.
const unsigned kSalesDocString = 132;

// The framework creates the view through its class info, without arguments, so the services wait
// here until OnCreate hands a copy to the frame.
SalesJournalServices& Services()
{
    static SalesJournalServices services;
    return services;
}

// wxDateTime counts months from 0 and ole::DateTime from 1, so January goes over as 0 + 1. The
// time of day is dropped, and an invalid date becomes day 0.0.
ole::DateTime ToOleDate(const wxDateTime& date)
{
    if (!date.IsValid())
        return ole::DateTime(0.0);
    return ole::DateTime(date.GetYear(), date.GetMonth() + 1, date.GetDay());
}

} // namespace

CSalesFrame::CSalesFrame(wxDocument* document, wxView* view, wxMDIParentFrame* parent, SalesJournalServices services)
    : wxDocMDIChildFrame(document, view, parent, wxID_ANY, wxString::FromUTF8("Журнал обслуживания"))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // If the bar cannot be loaded, the window shows the list alone and m_picker stays null.
    if (wxPanel* bar = wxXmlResource::Get()->LoadPanel(this, "IDD_SALES_BAR"))
    {
        m_picker = dynamic_cast<ui::DatePicker*>(bar->FindWindow("1071"));
        sizer->Add(bar, 0, wxEXPAND);
    }
    auto* journal = dynamic_cast<CVelmoraDoc*>(document);
    // A document of another class gives the list no database, and FillList then does nothing.
    m_list = new CSalesView(this, journal ? journal->GetDatabase() : nullptr, std::move(services));
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);
    if (m_picker)
    {
        m_picker->SetLongFormat(true);
        const ole::DateTime start = m_list->GetStartDate();
        // The picker gets its date before the handler is bound, so this first value cannot start a
        // reading of the rows.
        m_picker->SetDate(wxDateTime(start.GetDay(), static_cast<wxDateTime::Month>(start.GetMonth() - 1),
                                     start.GetYear()));
        m_picker->Bind(wxEVT_DATE_CHANGED, &CSalesFrame::OnDateChange, this);
    }
    Layout();
}

void CSalesFrame::OnDateChange(wxDateEvent& event)
{
    m_list->SetStartDate(ToOleDate(event.GetDate()));
}

wxIMPLEMENT_DYNAMIC_CLASS(CSalesDocView, wxView);

bool CSalesDocView::OnCreate(wxDocument* document, long flags)
{
    if (!wxView::OnCreate(document, flags))
        return false;
    auto* parent = dynamic_cast<wxMDIParentFrame*>(wxTheApp->GetTopWindow());
    if (!parent)
        return false;
    m_frame = new CSalesFrame(document, this, parent, Services());
    SetFrame(m_frame);
    m_frame->Show();
    m_frame->Activate();
    // The document checks the user's right only after its views are made: the list reads its rows
    // once the document has opened.
    CallAfter(&CSalesDocView::InitialUpdate);
    return true;
}

void CSalesDocView::InitialUpdate()
{
    if (m_initialised || !m_frame)
        return;
    m_initialised = true;
    if (wxDocument* document = GetDocument())
        document->SetTitle(wxString::FromUTF8("Журнал обслуживания"));
    m_frame->SetTitle(wxString::FromUTF8("Журнал обслуживания"));
    m_frame->GetSalesView()->OnInitialUpdate();
}

// An update that comes before InitialUpdate is dropped, because the list has no columns yet.
void CSalesDocView::OnUpdate(wxView*, wxObject*)
{
    if (m_initialised && m_frame)
        m_frame->GetSalesView()->FillList();
}

bool CSalesDocView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    return true;
}

void RegisterSalesTemplates(wxDocManager& manager, SalesJournalServices services)
{
    Services() = std::move(services);
    const wxArrayString names = wxStringTokenize(ui::LoadString(kSalesDocString), "\n", wxTOKEN_RET_EMPTY_ALL);
    // Empty parts are kept so that positions hold: "x\nSales\nJournal" gives the name "Sales", the
    // view name "SalesView" and the title "Journal". With parts missing, the name falls back to
    // "Sales" and the title to the name.
    const wxString documentName = names.size() > 1 && !names[1].empty() ? names[1] : wxString("Sales");
    const wxString title = names.size() > 2 ? names[2] : documentName;
    new wxDocTemplate(&manager, title, wxString(), wxString(), wxString(), documentName, documentName + "View",
                      CLASSINFO(CVelmoraDoc), CLASSINFO(CSalesDocView), wxTEMPLATE_INVISIBLE);
    // Cards saved or deleted elsewhere show in the open journals at once.
    SetSaleCardsChangedListener([documentName] {
        // The listener is kept for the whole run, so it looks the manager up at each notice
        // instead of holding the reference.
        wxDocManager* current = wxDocManager::GetDocumentManager();
        if (!current)
            return;
        for (wxDocument* document : current->GetDocumentsVector())
            if (document->GetDocumentTemplate() && document->GetDocumentTemplate()->GetDocumentName() == documentName)
                document->UpdateAllViews();
    });
}
