#include "records/MasterRecView.h"

#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "app/ErrorReport.h"
#include "platform/ui/StringTable.h"

CMasterRecView::CMasterRecView(wxWindow* parent, CMasterRecDoc& document, const wxString& form)
    : wxScrolledWindow(parent, wxID_ANY), CMasterFormListener(&document), m_document(document)
{
    SetScrollRate(10, 10);
    m_form = wxXmlResource::Get()->LoadPanel(this, form);
    if (m_form)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // The form takes the pane's width, so that its growable columns give long names room.
        sizer->Add(m_form, 0, wxALL | wxEXPAND, 4);
        SetSizer(sizer);
        FitInside();
        SetToolTipsFromStrings(*m_form);
    }
    m_document.AddListener(this);
}

CMasterRecView::~CMasterRecView()
{
    m_document.RemoveListener(this);
}

void CMasterRecView::SaveToRecord(db::Recordset&)
{
    if (m_form && !m_form->TransferDataFromWindow())
        throw CUserException();
}

void CMasterRecView::LoadFromRecord(db::Recordset&)
{
    if (m_form)
        m_form->TransferDataToWindow();
}

void CMasterRecView::SetToolTipsFromStrings(wxWindow& form)
{
    for (wxWindow* child : form.GetChildren())
    {
        unsigned long id = 0;
        if (child->GetName().ToULong(&id))
        {
            const wxString tip = ui::LoadString(static_cast<unsigned>(id));
            if (!tip.empty())
                child->SetToolTip(tip);
        }
        SetToolTipsFromStrings(*child);
    }
}
