#include "records/AutoChoiceDlg.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/xrc/xmlres.h>

#include "records/DialogLogic.h"
#include "records/RecListView.h"
#include "records/RecordsetDoc.h"

CAutoChoiceDlg::CAutoChoiceDlg(const wxString& optionsName, const wxString& query, wxWindow* parent)
    : m_optionsName(optionsName), m_query(query), m_document(std::make_unique<CRecordsetDoc>())
{
    wxXmlResource::Get()->LoadDialog(this, parent, "IDD_AUTO_CHOICE");
    m_list = new CAutoRecListView(this, nullptr);
    m_list->SetInDialog(true);
    wxXmlResource::Get()->AttachUnknownControl("IDC_LIST", m_list, this);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        OnOK(ok);
    });
    Bind(wxEVT_BUTTON, &CAutoChoiceDlg::OnOK, this, wxID_OK);
    Fit();
    CentreOnParent();
}

CAutoChoiceDlg::~CAutoChoiceDlg()
{
    // The list listens to the document: it goes first.
    if (m_list)
        m_list->SetDocument(nullptr);
}

void CAutoChoiceDlg::SetTitle(const wxString& title)
{
    m_title = title;
    if (!title.empty())
        wxDialog::SetTitle(title);
}

bool CAutoChoiceDlg::TransferDataToWindow()
{
    if (!m_opened)
    {
        m_opened = true;
        m_query = GetChoiceQuery(m_optionsName, m_query);
        m_keyColumn = GetChoiceKeyColumn(m_optionsName);
        if (m_document->OpenSql(m_query))
        {
            m_list->SetDocument(m_document.get());
            m_list->SetLayoutKey(m_optionsName);
            m_list->OnInitialUpdate();
            WidenToTheColumns();
            if (!m_findCriteria.empty())
                m_document->FindRecord(m_findCriteria);
        }
    }
    return wxDialog::TransferDataToWindow();
}

void CAutoChoiceDlg::WidenToTheColumns()
{
    int columns = 0;
    for (int column = 0; column < m_list->GetColumnCount(); ++column)
        columns += m_list->GetColumnWidth(column);
    // The list's frame and a vertical scroll bar take room beside the columns.
    const int wanted = columns + (m_list->GetSize().x - m_list->GetClientSize().x) +
                       wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list);
    const int missing = wanted - m_list->GetSize().x;
    if (missing <= 0)
        return;
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    SetSize(std::min(GetSize().x + missing, screen.width), GetSize().y);
    Layout();
    CentreOnParent();
}

void CAutoChoiceDlg::OnOK(wxCommandEvent&)
{
    const CChosenKeys chosen = CollectChosenKeys(
        m_list->GetSelectedRows(), [this](long row) { return m_list->GetCellText(row, m_keyColumn); });
    m_key = chosen.key;
    m_keys = chosen.keys;
    EndModal(wxID_OK);
}
