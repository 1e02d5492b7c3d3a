#pragma once
// The window of the service journal ("Журнал обслуживания", document type "Sales"): a tab of the
// main window with the date bar ("Показывать продажи от") over the journal's list. The template
// pairs the journal's document CVelmoraDoc (it checks the right on opening) with CSalesDocView,
// whose creation makes the frame.

#include <wx/docmdi.h>
#include <wx/docview.h>

#include "service/SalesView.h"

class wxDateEvent;
class wxDocManager;

namespace ui {
class DatePicker;
}

class CSalesFrame : public wxDocMDIChildFrame
{
public:
    CSalesFrame(wxDocument* document, wxView* view, wxMDIParentFrame* parent, SalesJournalServices services);

    CSalesView* GetSalesView() const { return m_list; }
    ui::DatePicker* GetDatePicker() const { return m_picker; }

private:
    void OnDateChange(wxDateEvent& event);

    CSalesView* m_list = nullptr;
    ui::DatePicker* m_picker = nullptr;
};

class CSalesDocView : public wxView
{
    wxDECLARE_DYNAMIC_CLASS(CSalesDocView);

public:
    bool OnCreate(wxDocument* document, long flags) override;
    void OnDraw(wxDC*) override {}
    // Every hint fills the list again.
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;

    CSalesFrame* GetSalesFrame() const { return m_frame; }

private:
    void InitialUpdate();

    CSalesFrame* m_frame = nullptr;
    bool m_initialised = false;
};

// Registers the journal's template (the form opener finds it by the type name "sales"); open
// journals read their rows again when the program says cards changed.
void RegisterSalesTemplates(wxDocManager& manager, SalesJournalServices services);
