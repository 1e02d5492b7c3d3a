// The chart document: what the viewer read from its chart data file. It never writes.
#pragma once

#include "chartviewer/ChartData.h"

#include <wx/docview.h>

class CKelvaneDoc : public wxDocument
{
public:
    const ChartData& GetData() const { return m_data; }
    const std::vector<ChartStrip>& GetStrips() const { return m_data.strips; }
    const std::vector<wxString>& GetCategoryLabels() const { return m_data.categoryLabels; }
    const wxString& GetChartTitle() const { return m_data.title; }
    const wxString& GetSubtitle() const { return m_data.subtitle; }

    // The chart's title names the document; a file without one is named by its file.
    wxString GetUserReadableName() const override;
    bool DeleteContents() override;
    bool IsModified() const override { return false; }

protected:
    bool DoOpenDocument(const wxString& file) override;
    bool DoSaveDocument(const wxString& file) override;

private:
    ChartData m_data;

    wxDECLARE_DYNAMIC_CLASS(CKelvaneDoc);
};
