#pragma once
// The report parameter sheet and its pages. Each page loads itself from its XRC panel, starts
// from its slot's value (or default) and stores the chosen value back when the sheet is
// confirmed; what a page starts from and stores is decided in ReportParamSheet.h.

#include <vector>

#include <wx/panel.h>
#include <wx/propdlg.h>

#include "reports/ReportParamSheet.h"

class CDaoComboBox;
class wxCheckBox;
namespace ui {
class DatePicker;
}
class wxListBox;
class wxTextCtrl;

class CReportParamPage : public wxPanel
{
public:
    CReportParamPage(wxWindow* parent, const wxString& resourceName, std::vector<CReportParamInfo*> slots);
    // The tab title: the parameter's label, or the pair page's own.
    virtual wxString GetTitle() const;
    const std::vector<CReportParamInfo*>& GetSlots() const { return m_slots; }

protected:
    void ShowComment(const char* controlName, const CReportParamInfo& param);

    std::vector<CReportParamInfo*> m_slots;
};

class CDefParamPage : public CReportParamPage
{
public:
    CDefParamPage(wxWindow* parent, std::vector<CReportParamInfo*> slots);
    wxString GetTitle() const override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void OnCheck(int index);

    std::vector<wxCheckBox*> m_boxes;
    std::vector<bool> m_checks;
};

class CParamPeriodPage : public CReportParamPage
{
public:
    CParamPeriodPage(wxWindow* parent, CReportParamInfo* fromDate, CReportParamInfo* toDate);
    wxString GetTitle() const override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void OnButton(int button);

    ui::DatePicker* m_from = nullptr;
    ui::DatePicker* m_to = nullptr;
};

class CParamDatePage : public CReportParamPage
{
public:
    CParamDatePage(wxWindow* parent, CReportParamInfo* slot);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    ui::DatePicker* m_date = nullptr;
};

class CParamIntPage : public CReportParamPage
{
public:
    CParamIntPage(wxWindow* parent, CReportParamInfo* slot);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    wxTextCtrl* m_number = nullptr;
};

class CParamIntListPage : public CReportParamPage
{
public:
    CParamIntListPage(wxWindow* parent, CReportParamInfo* slot);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    CDaoComboBox* m_list = nullptr;
};

class CParamIntMultiPage : public CReportParamPage
{
public:
    CParamIntMultiPage(wxWindow* parent, CReportParamInfo* slot);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    wxListBox* m_list = nullptr;
    std::vector<int> m_keys;
};

class CParamStringPage : public CReportParamPage
{
public:
    CParamStringPage(wxWindow* parent, CReportParamInfo* slot);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    wxTextCtrl* m_text = nullptr;
};

class CParamStringListPage : public CReportParamPage
{
public:
    CParamStringListPage(wxWindow* parent, CReportParamInfo* slot);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    CDaoComboBox* m_list = nullptr;
};

class CParamPriceCurPage : public CReportParamPage
{
public:
    CParamPriceCurPage(wxWindow* parent, CReportParamInfo* priceType, CReportParamInfo* toCur);
    wxString GetTitle() const override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    CDaoComboBox* m_priceType = nullptr;
    CDaoComboBox* m_toCur = nullptr;
};

// The sheet: one page per entry of the plan, the first selected, no Apply button. OK stores every
// page's value; a page that refuses its input keeps the sheet open on that page.
class CReportParamSheetDlg : public wxPropertySheetDialog
{
public:
    CReportParamSheetDlg(wxWindow* parent, CReportParamSheet& sheet);
    const std::vector<CReportParamPage*>& GetPages() const { return m_pages; }

private:
    void OnOK(wxCommandEvent& event);

    std::vector<CReportParamPage*> m_pages;
};
