#pragma once
// The report chooser (F9): report groups as tabs, the reports of the chosen group, the chosen
// report's description and parameters, and the check box that saves the page to a file of the
// user's choice. What it lists and decides is CReportChoiceModel's.

#include <wx/bookctrl.h>
#include <wx/dialog.h>

#include "reports/ReportChoice.h"

class wxCheckBox;
class wxListBox;
class wxListCtrl;
class wxNotebook;
class wxStaticText;

class CReportChoiceDlg : public wxDialog
{
public:
    CReportChoiceDlg(wxWindow* parent, db::Database& database);

    // After OK: the chosen report (-1 none) and whether to save the page to a file.
    int GetReportId() const { return m_model.GetReportId(); }
    bool IsSaveToFile() const { return m_saveToFile; }
    CReportChoiceModel& GetModel() { return m_model; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void FillReportList();
    void ShowChosenReport();
    void OnTabSelChange(wxBookCtrlEvent& event);
    void OnReportSelChange(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    CReportChoiceModel m_model;
    wxNotebook* m_tabs = nullptr;
    wxListBox* m_reports = nullptr;
    wxStaticText* m_description = nullptr;
    wxListCtrl* m_params = nullptr;
    wxCheckBox* m_saveBox = nullptr;
    bool m_saveToFile = false;
    bool m_loaded = false;
};
