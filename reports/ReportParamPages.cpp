#include "reports/ReportParamPages.h"

#include <algorithm>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/DaoComboBox.h"
#include "app/MessageText.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"
#include "reports/ReportSets.h"

namespace {

wxDateTime ToWx(const ole::DateTime& date)
{
    if (!date.IsValid())
        return wxDateTime::Today();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(date.GetDay()),
                      static_cast<wxDateTime::Month>(date.GetMonth() - 1), date.GetYear());
}

ole::DateTime FromWx(const wxDateTime& date)
{
    if (!date.IsValid())
        return ole::DateTime::Today();
    return ole::DateTime(date.GetYear(), date.GetMonth() + 1, date.GetDay());
}

db::Database* DatabaseOf(const CReportParamInfo& param)
{
    return param.Database ? param.Database : GetAppDatabase();
}

void FillList(CDaoComboBox* combo, const CReportParamInfo& param, bool numericKeys)
{
    combo->Init(DatabaseOf(param), numericKeys);
    if (!param.SQL.empty())
        combo->Fill(param.SQL);
}

void SelectTextKey(CDaoComboBox* combo, const CReportParamInfo& param)
{
    wxString key;
    if (TextListInitialKey(param, key))
        combo->SelectByTextKey(key);
}

} // namespace

CReportParamPage::CReportParamPage(wxWindow* parent, const wxString& resourceName,
                                   std::vector<CReportParamInfo*> slots)
    : m_slots(std::move(slots))
{
    wxXmlResource::Get()->LoadPanel(this, parent, resourceName);
}

wxString CReportParamPage::GetTitle() const
{
    return m_slots.empty() ? wxString() : m_slots[0]->Label;
}

void CReportParamPage::ShowComment(const char* controlName, const CReportParamInfo& param)
{
    if (auto* comment = dynamic_cast<wxTextCtrl*>(FindWindow(controlName)))
        comment->ChangeValue(param.Comments);
}

CDefParamPage::CDefParamPage(wxWindow* parent, std::vector<CReportParamInfo*> slots)
    : CReportParamPage(parent, "CDefParamPage", std::move(slots))
{
    static const char* const boxes[] = {"1283", "1286", "1288"};
    static const char* const comments[] = {"1284", "1285", "1287"};
    for (int i = 0; i < kMaxDefCheckBoxes; ++i)
    {
        wxCheckBox* box = XRCCTRL(*this, boxes[i], wxCheckBox);
        wxWindow* comment = FindWindow(comments[i]);
        if (i < static_cast<int>(m_slots.size()))
        {
            box->SetLabel(m_slots[i]->Label);
            ShowComment(comments[i], *m_slots[i]);
            m_boxes.push_back(box);
            box->Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent&) { OnCheck(i); });
        }
        else
        {
            box->Hide();
            comment->Hide();
        }
    }
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_checks.push_back(DefInitialCheck(*m_slots[i]));
}

wxString CDefParamPage::GetTitle() const
{
    return wxString::FromUTF8("Варианты");
}

bool CDefParamPage::TransferDataToWindow()
{
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->SetValue(m_checks[i]);
    return wxPanel::TransferDataToWindow();
}

bool CDefParamPage::TransferDataFromWindow()
{
    for (size_t i = 0; i < m_boxes.size(); ++i)
    {
        m_checks[i] = m_boxes[i]->GetValue();
        m_slots[i]->SetValue(DefStoredValue(m_checks[i]));
    }
    // Check boxes beyond the page's three keep the state they start in.
    for (size_t i = m_boxes.size(); i < m_slots.size(); ++i)
        m_slots[i]->SetValue(DefStoredValue(DefInitialCheck(*m_slots[i])));
    return wxPanel::TransferDataFromWindow();
}

void CDefParamPage::OnCheck(int index)
{
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_checks[i] = m_boxes[i]->GetValue();
    std::vector<CReportParamInfo*> shown(m_slots.begin(), m_slots.begin() + m_boxes.size());
    ApplyDefRules(shown, index, m_checks);
    TransferDataToWindow();
}

CParamPeriodPage::CParamPeriodPage(wxWindow* parent, CReportParamInfo* fromDate, CReportParamInfo* toDate)
    : CReportParamPage(parent, "CParamPeriodPage", {fromDate, toDate})
{
    m_from = XRCCTRL(*this, "1308", ui::DatePicker);
    m_to = XRCCTRL(*this, "1309", ui::DatePicker);
    for (int button : {kButtonThisMonth, kButtonLastMonth, kButtonToday})
        FindWindow(wxString::Format("%d", button))->Bind(wxEVT_BUTTON, [this, button](wxCommandEvent&) {
            OnButton(button);
        });
}

wxString CParamPeriodPage::GetTitle() const
{
    return wxString::FromUTF8("Период");
}

bool CParamPeriodPage::TransferDataToWindow()
{
    m_from->SetDate(ToWx(DateInitial(*m_slots[0])));
    m_to->SetDate(ToWx(DateInitial(*m_slots[1])));
    return wxPanel::TransferDataToWindow();
}

bool CParamPeriodPage::TransferDataFromWindow()
{
    m_slots[0]->SetValue(DateStoredValue(FromWx(m_from->GetDate())));
    m_slots[1]->SetValue(DateStoredValue(FromWx(m_to->GetDate())));
    return wxPanel::TransferDataFromWindow();
}

void CParamPeriodPage::OnButton(int button)
{
    ole::DateTime from, to;
    PeriodButtonDates(button, ole::DateTime::Now(), from, to);
    m_from->SetDate(ToWx(from));
    m_to->SetDate(ToWx(to));
}

CParamDatePage::CParamDatePage(wxWindow* parent, CReportParamInfo* slot)
    : CReportParamPage(parent, "CParamDatePage", {slot})
{
    m_date = XRCCTRL(*this, "1071", ui::DatePicker);
    ShowComment("1072", *slot);
    for (int button : {kButtonThisMonth, kButtonLastMonth})
    {
        wxWindow* control = FindWindow(wxString::Format("%d", button));
        const wxString key = DatePageButtonCaptionKey(*slot, button);
        if (key.empty())
        {
            control->Hide();
            continue;
        }
        control->SetLabel(GetMessageText(key));
        control->Bind(wxEVT_BUTTON, [this, button](wxCommandEvent&) {
            m_date->SetDate(ToWx(DatePageButtonDate(*m_slots[0], button, ole::DateTime::Today())));
        });
    }
    Layout();
}

bool CParamDatePage::TransferDataToWindow()
{
    m_date->SetDate(ToWx(DateInitial(*m_slots[0])));
    return wxPanel::TransferDataToWindow();
}

bool CParamDatePage::TransferDataFromWindow()
{
    m_slots[0]->SetValue(DateStoredValue(FromWx(m_date->GetDate())));
    return wxPanel::TransferDataFromWindow();
}

CParamIntPage::CParamIntPage(wxWindow* parent, CReportParamInfo* slot)
    : CReportParamPage(parent, "CParamIntPage", {slot})
{
    m_number = XRCCTRL(*this, "1083", wxTextCtrl);
    ShowComment("1072", *slot);
}

bool CParamIntPage::TransferDataToWindow()
{
    m_number->ChangeValue(IntStoredValue(IntInitial(*m_slots[0])));
    return wxPanel::TransferDataToWindow();
}

bool CParamIntPage::TransferDataFromWindow()
{
    int value = 0;
    if (!ParseIntPageText(m_number->GetValue(), value))
    {
        ui::MessageBox(wxString::FromUTF8("Введите целое число."), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        m_number->SetFocus();
        m_number->SelectAll();
        return false;
    }
    m_slots[0]->SetValue(IntStoredValue(value));
    return wxPanel::TransferDataFromWindow();
}

CParamIntListPage::CParamIntListPage(wxWindow* parent, CReportParamInfo* slot)
    : CReportParamPage(parent, "CParamIntListPage", {slot})
{
    m_list = XRCCTRL(*this, "1126", CDaoComboBox);
    ShowComment("1072", *slot);
    FillList(m_list, *slot, true);
}

bool CParamIntListPage::TransferDataToWindow()
{
    int key = 0;
    if (IntListInitialKey(*m_slots[0], key))
        m_list->SelectByKey(key);
    return wxPanel::TransferDataToWindow();
}

bool CParamIntListPage::TransferDataFromWindow()
{
    const int key = m_list->GetSelectedKey();
    m_slots[0]->SetValue(IntListStoredValue(m_list->GetCurrentIndex() != -1, key));
    return wxPanel::TransferDataFromWindow();
}

CParamIntMultiPage::CParamIntMultiPage(wxWindow* parent, CReportParamInfo* slot)
    : CReportParamPage(parent, "CParamIntMultiPage", {slot})
{
    m_list = XRCCTRL(*this, "1291", wxListBox);
    ShowComment("1072", *slot);
    db::Database* database = DatabaseOf(*slot);
    if (!database || slot->SQL.empty())
        return;
    DaoComboList list(true);
    list.Fill(*database, slot->SQL, false, wxString(), [this](const wxString& text, int data) {
        m_keys.push_back(data);
        return m_list->Append(text);
    });
}

bool CParamIntMultiPage::TransferDataToWindow()
{
    const std::vector<int> chosen = IntMultiInitialKeys(*m_slots[0]);
    for (size_t i = 0; i < m_keys.size(); ++i)
    {
        if (std::find(chosen.begin(), chosen.end(), m_keys[i]) != chosen.end())
            m_list->SetSelection(static_cast<int>(i));
        else
            m_list->Deselect(static_cast<int>(i));
    }
    return wxPanel::TransferDataToWindow();
}

bool CParamIntMultiPage::TransferDataFromWindow()
{
    std::vector<int> keys;
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_list->IsSelected(static_cast<int>(i)))
            keys.push_back(m_keys[i]);
    m_slots[0]->SetValue(FormatIntMultiValue(keys));
    return wxPanel::TransferDataFromWindow();
}

CParamStringPage::CParamStringPage(wxWindow* parent, CReportParamInfo* slot)
    : CReportParamPage(parent, "CParamStringPage", {slot})
{
    m_text = XRCCTRL(*this, "1083", wxTextCtrl);
    ShowComment("1072", *slot);
}

bool CParamStringPage::TransferDataToWindow()
{
    m_text->ChangeValue(StringInitial(*m_slots[0]));
    return wxPanel::TransferDataToWindow();
}

bool CParamStringPage::TransferDataFromWindow()
{
    m_slots[0]->SetValue(StringStoredValue(*m_slots[0], m_text->GetValue()));
    return wxPanel::TransferDataFromWindow();
}

CParamStringListPage::CParamStringListPage(wxWindow* parent, CReportParamInfo* slot)
    : CReportParamPage(parent, "CParamStringListPage", {slot})
{
    m_list = XRCCTRL(*this, "1126", CDaoComboBox);
    ShowComment("1072", *slot);
    FillList(m_list, *slot, false);
}

bool CParamStringListPage::TransferDataToWindow()
{
    SelectTextKey(m_list, *m_slots[0]);
    return wxPanel::TransferDataToWindow();
}

bool CParamStringListPage::TransferDataFromWindow()
{
    m_slots[0]->SetValue(TextListStoredValue(*m_slots[0], m_list->GetSelectedTextKey(), false));
    return wxPanel::TransferDataFromWindow();
}

CParamPriceCurPage::CParamPriceCurPage(wxWindow* parent, CReportParamInfo* priceType, CReportParamInfo* toCur)
    : CReportParamPage(parent, "CParamPriceCurPage", {priceType, toCur})
{
    m_priceType = XRCCTRL(*this, "1309", CDaoComboBox);
    m_toCur = XRCCTRL(*this, "1310", CDaoComboBox);
    ShowComment("1073", *priceType);
    ShowComment("1311", *toCur);
    FillList(m_priceType, *priceType, false);
    FillList(m_toCur, *toCur, false);
}

wxString CParamPriceCurPage::GetTitle() const
{
    return wxString::FromUTF8("Тип цен");
}

bool CParamPriceCurPage::TransferDataToWindow()
{
    SelectTextKey(m_priceType, *m_slots[0]);
    SelectTextKey(m_toCur, *m_slots[1]);
    return wxPanel::TransferDataToWindow();
}

bool CParamPriceCurPage::TransferDataFromWindow()
{
    m_slots[0]->SetValue(TextListStoredValue(*m_slots[0], m_priceType->GetSelectedTextKey(), true));
    m_slots[1]->SetValue(TextListStoredValue(*m_slots[1], m_toCur->GetSelectedTextKey(), true));
    return wxPanel::TransferDataFromWindow();
}

CReportParamSheetDlg::CReportParamSheetDlg(wxWindow* parent, CReportParamSheet& sheet)
    : wxPropertySheetDialog(parent, wxID_ANY, sheet.caption, wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "CReportParamSheet")
{
    CreateButtons(wxOK | wxCANCEL);
    if (wxWindow* cancel = FindWindow(wxID_CANCEL))
        cancel->SetLabel(wxString::FromUTF8("Отмена"));
    wxBookCtrlBase* book = GetBookCtrl();
    for (ReportParamPage& page : sheet.pages)
    {
        CReportParamPage* window = nullptr;
        switch (page.kind)
        {
        case ReportParamPageKind::Def: window = new CDefParamPage(book, page.slots); break;
        case ReportParamPageKind::Period: window = new CParamPeriodPage(book, page.slots[0], page.slots[1]); break;
        case ReportParamPageKind::Date: window = new CParamDatePage(book, page.slots[0]); break;
        case ReportParamPageKind::Int: window = new CParamIntPage(book, page.slots[0]); break;
        case ReportParamPageKind::IntList: window = new CParamIntListPage(book, page.slots[0]); break;
        case ReportParamPageKind::IntMulti: window = new CParamIntMultiPage(book, page.slots[0]); break;
        case ReportParamPageKind::String: window = new CParamStringPage(book, page.slots[0]); break;
        case ReportParamPageKind::StringList: window = new CParamStringListPage(book, page.slots[0]); break;
        case ReportParamPageKind::PriceCur: window = new CParamPriceCurPage(book, page.slots[0], page.slots[1]); break;
        }
        book->AddPage(window, window->GetTitle(), m_pages.empty());
        m_pages.push_back(window);
    }
    for (CReportParamPage* page : m_pages)
        page->TransferDataToWindow();
    Bind(wxEVT_BUTTON, &CReportParamSheetDlg::OnOK, this, wxID_OK);
    LayoutDialog();
    // Wide enough for the tabs of a full sheet to show without scrolling.
    SetSize(wxSize(std::max(GetSize().GetWidth(), 620), GetSize().GetHeight()));
    CentreOnParent();
    // A window manager may place and size the sheet by its own rule when it maps it (openbox puts
    // it at the top left, at its natural size, when it is asked for from a report window): the
    // size and the place are given again once it stands.
    const wxSize size = GetSize();
    Bind(wxEVT_SHOW, [this, size](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            CallAfter([this, size] {
                SetSize(size);
                CentreOnParent();
            });
    });
}

void CReportParamSheetDlg::OnOK(wxCommandEvent&)
{
    for (size_t i = 0; i < m_pages.size(); ++i)
    {
        if (!m_pages[i]->TransferDataFromWindow())
        {
            GetBookCtrl()->SetSelection(i);
            return;
        }
    }
    EndModal(wxID_OK);
}
