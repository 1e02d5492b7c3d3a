#include "chartviewer/KelvaneDoc.h"

#include "chartviewer/ChartDataFile.h"

#include <wx/log.h>

wxIMPLEMENT_DYNAMIC_CLASS(CKelvaneDoc, wxDocument);

wxString CKelvaneDoc::GetUserReadableName() const
{
    if (!m_data.title.empty())
        return m_data.title;
    return wxDocument::GetUserReadableName();
}

bool CKelvaneDoc::DeleteContents()
{
    m_data = ChartData();
    return true;
}

bool CKelvaneDoc::DoOpenDocument(const wxString& file)
{
    ChartData data;
    wxString error;
    if (!ReadChartDataFile(file, data, error))
    {
        wxLogError(wxS("%s"), error);
        return false;
    }
    m_data = std::move(data);
    return true;
}

bool CKelvaneDoc::DoSaveDocument(const wxString& file)
{
    // The file belongs to the program that wrote it; a save request leaves it alone.
    return true;
}
