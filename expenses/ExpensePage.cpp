#include "expenses/ExpensePage.h"

#include <wx/bookctrl.h>
#include <wx/dateevt.h>
#include <wx/docview.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "expenses/ExpensesDoc.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/WxDates.h"
#include "records/RecordDocument.h"
#include "records/SplitFrame.h"

namespace {

// The document string of the expenses journal: its document name and its title.
const unsigned kExpensesDocString = 135;

} // namespace

CExpensePage::CExpensePage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_EXPENSE")
{
    m_day = dynamic_cast<ui::DatePicker*>(FindWindow("1030"));
    m_description = dynamic_cast<CDaoComboBox*>(FindWindow("1152"));
    m_value = dynamic_cast<wxTextCtrl*>(FindWindow("1151"));
    m_group = dynamic_cast<CDaoComboBox*>(FindWindow("1095"));

    m_description->Init(GetAppDatabase(), true);
    m_description->Fill("SELECT DISTINCT '1', [Description] FROM [Expenses]");
    m_group->Init(GetAppDatabase(), true);
    m_group->Fill("SELECT [ID],[GroupName] FROM [ExpensesGroups]");
    m_day->SetDate(wxDateTime::Now());

    WatchChanges(m_description);
    WatchChanges(m_value);
    WatchChanges(m_group);
    const auto modified = [this](wxEvent& event) {
        SetModified(true);
        event.Skip();
    };
    m_description->Bind(wxEVT_COMBOBOX, modified);
    m_group->Bind(wxEVT_COMBOBOX, modified);
    m_day->Bind(wxEVT_DATE_CHANGED, modified);
}

void CExpensePage::LoadRecord(db::Recordset& recordset)
{
    CRecPage::LoadRecord(recordset);
    m_description->ChangeValue(GetFieldString(recordset, "Description"));
    m_value->ChangeValue(DoubleToText(GetFieldDouble(recordset, "Value")));
    const ole::DateTime day = GetFieldDate(recordset, "Day");
    m_day->SetDate(ui::ToWxDateTime(day.IsValid() ? day : ole::DateTime::Now()));
    // Groups another workstation added meanwhile are offered too.
    m_group->Refill();
    m_group->SelectFromField(recordset, "GroupID");
}

bool CExpensePage::Validate(db::Recordset&)
{
    double value = 0;
    if (!ParseNumberText(m_value->GetValue(), value))
    {
        ui::MessageBox(GetMessageText("common/enter-number"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        FocusDlgItem(m_value, true);
        return false;
    }
    if (m_group->GetCurrentIndex() < 0)
    {
        ui::MessageBox(wxString::FromUTF8("Необходимо выбрать группу из списка."), wxString(),
                       ui::MB_OK | ui::MB_ICONSTOP);
        FocusDlgItem(m_group);
        m_group->SelectAll();
        return false;
    }
    return true;
}

void CExpensePage::SaveRecord(db::Recordset& recordset)
{
    CRecPage::SaveRecord(recordset);
    SetFieldStringIfChanged(recordset, "Description", m_description->GetValue(), true);
    double value = 0;
    ParseNumberText(m_value->GetValue(), value);
    recordset.SetFieldValue("Value", ole::Variant(value));
    // The day only, at midnight.
    const ole::DateTime day = ui::FromWxDate(m_day->GetDate());
    SetFieldDateOrNull(recordset, "Day", day, !day.IsValid());
    m_group->StoreToField(recordset, "GroupID");
}

void RegisterExpensesTemplates(wxDocManager& manager)
{
    const wxArrayString names = wxStringTokenize(ui::LoadString(kExpensesDocString), "\n", wxTOKEN_RET_EMPTY_ALL);
    const wxString documentName = names.size() > 1 ? names[1] : wxString("Expenses");
    const wxString title = names.size() > 2 ? names[2] : documentName;
    new CRecordDocTemplate(&manager, title, documentName, documentName + "View", CLASSINFO(CSplitFrameView), [] {
        return std::make_unique<CExpensesDoc>([](wxBookCtrlBase* sheet, CExpensesDoc& document) {
            sheet->AddPage(new CExpensePage(sheet, &document), wxString::FromUTF8("Запись дополнительных расходов"));
        });
    });
}
