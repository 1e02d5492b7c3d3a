// The report engine's windows on a real display (Xvfb): the parameter sheet fills its pages from
// the definitions and gives the chosen values back; the chooser lists groups and reports.
#include <gtest/gtest.h>

#include <chrono>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ReportsDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "platform/ui/ModalRun.h"
#include "reports/ReportChoiceDlg.h"
#include "reports/ReportEngine.h"
#include "reports/ReportParamPages.h"
#include "reports/WxReportDialogs.h"
#include "tests/support/WxTestApp.h"

namespace {

const auto* const g_app = testsupport::AddWxTestApp("reports_dialogs_gui_test", testsupport::Resources::all);

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

template <typename T>
T* Control(wxWindow& window, const char* name)
{
    T* control = dynamic_cast<T*>(window.FindWindow(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

void SaveScreenshot(wxWindow& window, const wxString& name)
{
    testsupport::SaveScreenshot(window, name, [] {
        testsupport::WaitFor([] { return false; }, std::chrono::milliseconds(300), [] {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
        });
    });
}

class ReportDialogsGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        testsupport::MainTestFrame();
        database.Execute("CREATE TABLE [Places] ([ID] LONG, [Name] TEXT(50))");
        for (const char* row : {"(1, 'Зал')", "(2, 'Склад')", "(3, 'Кабинет')", "(4, 'Офис')", "(5, 'Витрина')"})
            database.Execute(U("INSERT INTO [Places] VALUES ") + U(row));
        database.Execute("CREATE TABLE [Cur] ([Code] TEXT(5), [Name] TEXT(50))");
        database.Execute("INSERT INTO [Cur] VALUES ('RUR', 'Рубли')");
        database.Execute("INSERT INTO [Cur] VALUES ('USD', 'Доллары')");
        database.Execute("CREATE TABLE [Prices] ([Code] TEXT(20), [Name] TEXT(50))");
        database.Execute("INSERT INTO [Prices] VALUES ('PriceRUR', 'Розничная')");
        database.Execute("INSERT INTO [Prices] VALUES ('NormaRUR', 'Закупочная')");
    }

    ReportsDatabase database;
    WxReportDialogs dialogs;
};

TEST_F(ReportDialogsGuiTest, TheParameterSheetFillsItsPagesAndReturnsTheChosenValues)
{
    database.AddReport(1, "all_kinds", "Все виды");
    database.AddParameter(1, "Short", "DEF", U("Кратко").utf8_str(), "1", false, false, "", "Detailed=0");
    database.AddParameter(1, "Detailed", "DEF", U("Подробно").utf8_str(), "1");
    database.AddParameter(1, "FromDate", "DATE", "From");
    database.AddParameter(1, "ToDate", "DATE", "To");
    database.AddParameter(1, "Count", "INT", U("Количество").utf8_str(), "5");
    database.AddParameter(1, "Place", "INT_LIST", U("Склад").utf8_str(), "2", false, false,
                          "SELECT ID, Name FROM Places ORDER BY ID");
    database.AddParameter(1, "Places", "INT_MULTI", U("Места").utf8_str(), "", false, false,
                          "SELECT ID, Name FROM Places ORDER BY ID");
    database.AddParameter(1, "Client", "STRING", U("Клиент").utf8_str(), "");
    database.AddParameter(1, "PriceType", "STRING_LIST", U("Цена").utf8_str(), "PriceRUR", false, false,
                          "SELECT Code, Name FROM Prices");
    database.AddParameter(1, "ToCur", "STRING_LIST", U("Валюта").utf8_str(), "RUR", false, false,
                          "SELECT Code, Name FROM Cur");
    database.Execute("UPDATE ReportParameters SET Comments='Сколько строк показать' WHERE Name='Count'");

    ScopedReportDialogs scoped(dialogs);
    ui::TestResponder& responder = database.Responder();
    responder.Answer(U("Введите целое число"), ui::IDOK);
    // First a count that is no number: the sheet refuses it and stays open on that page.
    responder.AnswerDialog("CReportParamSheet", wxID_OK, [&](wxDialog& dialog) {
        auto& sheet = dynamic_cast<CReportParamSheetDlg&>(dialog);
        const auto& pages = sheet.GetPages();
        ASSERT_EQ(pages.size(), 7u);
        EXPECT_EQ(sheet.GetTitle(), U("Параметры отчёта"));
        EXPECT_EQ(sheet.GetBookCtrl()->GetPageText(0), U("Варианты"));
        EXPECT_EQ(sheet.GetBookCtrl()->GetPageText(1), U("Период"));
        EXPECT_EQ(sheet.GetBookCtrl()->GetPageText(2), U("Тип цен"));
        EXPECT_EQ(sheet.GetBookCtrl()->GetPageText(3), U("Количество"));
        EXPECT_EQ(Control<wxTextCtrl>(*pages[3], "1072")->GetValue(), U("Сколько строк показать"));
        EXPECT_EQ(Control<wxTextCtrl>(*pages[3], "1083")->GetValue(), "5");
        EXPECT_EQ(Control<CDaoComboBox>(*pages[4], "1126")->GetSelectedKey(), 2);
        EXPECT_EQ(Control<CDaoComboBox>(*pages[2], "1309")->GetSelectedTextKey(), "PriceRUR");
        EXPECT_FALSE(Control<wxCheckBox>(*pages[0], "1288")->IsShown());
        SaveScreenshot(sheet, "report-parameter-sheet");
        Control<wxTextCtrl>(*pages[3], "1083")->ChangeValue("12a");
    });
    responder.AnswerDialog("CReportParamSheet", wxID_OK, [&](wxDialog& dialog) {
        auto& sheet = dynamic_cast<CReportParamSheetDlg&>(dialog);
        const auto& pages = sheet.GetPages();
        EXPECT_EQ(sheet.GetBookCtrl()->GetSelection(), 3);
        // Ticking "Кратко" clears "Подробно" by its rule.
        wxCheckBox* shortBox = Control<wxCheckBox>(*pages[0], "1283");
        shortBox->SetValue(false);
        wxCommandEvent click(wxEVT_CHECKBOX, shortBox->GetId());
        click.SetEventObject(shortBox);
        shortBox->GetEventHandler()->ProcessEvent(click);
        EXPECT_FALSE(Control<wxCheckBox>(*pages[0], "1286")->GetValue());
        // "Прошлый месяц" on the period page.
        wxButton* lastMonth = Control<wxButton>(*pages[1], "1177");
        wxCommandEvent press(wxEVT_BUTTON, lastMonth->GetId());
        press.SetEventObject(lastMonth);
        lastMonth->GetEventHandler()->ProcessEvent(press);
        Control<wxTextCtrl>(*pages[3], "1083")->ChangeValue("12");
        Control<CDaoComboBox>(*pages[4], "1126")->SelectByKey(3);
        wxListBox* places = Control<wxListBox>(*pages[5], "1291");
        places->SetSelection(1);
        places->SetSelection(4);
        Control<wxTextCtrl>(*pages[6], "1083")->ChangeValue(U("Анна \"Зоя\""));
        Control<CDaoComboBox>(*pages[2], "1310")->SelectByTextKey("USD");
        for (size_t i = 0; i < pages.size(); ++i)
        {
            sheet.GetBookCtrl()->SetSelection(i);
            SaveScreenshot(sheet, wxString::Format("report-parameter-page-%zu", i));
        }
    });

    CReportEngine engine(database.Get());
    ASSERT_TRUE(engine.PrepareParameters(1));
    EXPECT_EQ(responder.CountUnusedAnswers(), 0);
    EXPECT_EQ(engine.GetParamValue("Short"), "0");
    EXPECT_EQ(engine.GetParamValue("Detailed"), "0");
    const ole::DateTime firstOfThisMonth(ole::DateTime::Today().GetYear(), ole::DateTime::Today().GetMonth(), 1);
    const ole::DateTime lastOfLastMonth(firstOfThisMonth.GetValue() - 1);
    EXPECT_EQ(engine.GetParamValue("ToDate"), lastOfLastMonth.Format("#%m/%d/%Y#"));
    EXPECT_EQ(engine.GetParamValue("FromDate"), lastOfLastMonth.Format("#%m/01/%Y#"));
    EXPECT_EQ(engine.GetParamValue("Count"), "12");
    EXPECT_EQ(engine.GetParamValue("Place"), "3");
    EXPECT_EQ(engine.GetParamValue("Places"), "2,5");
    EXPECT_EQ(engine.GetParam(7).GetValue(), U("\"Анна \"\"Зоя\"\"\""));
    EXPECT_EQ(engine.GetParam(7).GetDisplayText(), U("Анна \"Зоя\""));
    EXPECT_EQ(engine.GetParamValue("PriceType"), "PriceRUR");
    EXPECT_EQ(engine.GetParam(9).GetValue(), "\"USD\"");

    // Shown again, the sheet starts from the values chosen last.
    responder.AnswerDialog("CReportParamSheet", wxID_CANCEL, [&](wxDialog& dialog) {
        const auto& pages = dynamic_cast<CReportParamSheetDlg&>(dialog).GetPages();
        EXPECT_EQ(Control<wxTextCtrl>(*pages[3], "1083")->GetValue(), "12");
        EXPECT_EQ(Control<wxTextCtrl>(*pages[6], "1083")->GetValue(), U("Анна \"Зоя\""));
        EXPECT_TRUE(Control<wxListBox>(*pages[5], "1291")->IsSelected(4));
    });
    EXPECT_EQ(engine.AskParameters(), -1);
}

TEST_F(ReportDialogsGuiTest, TheChooserListsGroupsAndGivesTheChosenReport)
{
    database.Execute("INSERT INTO ReportGroups (ID, Name) VALUES (1, 'Продажи')");
    database.Execute("INSERT INTO ReportGroups (ID, Name) VALUES (2, 'Склад')");
    database.AddReport(1, "takings", "Выручка по дням", "", "", "", 1);
    database.AddReport(2, "stock", "Остатки", "", "", "", 2);
    database.Execute("UPDATE Reports SET Comments='Остатки товаров на складе' WHERE ID=2");
    database.AddParameter(2, "Day", "DATE", U("На дату").utf8_str());

    ScopedReportDialogs scoped(dialogs);
    ui::TestResponder& responder = database.Responder();
    // OK with nothing chosen is refused; then a tab, a report and the save box.
    responder.Answer(U("Выберите отчёт из списка."), ui::IDOK);
    responder.AnswerDialog("CReportChoiceDlg", wxID_OK);
    responder.AnswerDialog("CReportChoiceDlg", wxID_OK, [&](wxDialog& dialog) {
        auto* tabs = Control<wxNotebook>(dialog, "1127");
        ASSERT_EQ(tabs->GetPageCount(), 3u);
        EXPECT_EQ(tabs->GetPageText(0), U("Все отчёты"));
        EXPECT_EQ(Control<wxListBox>(dialog, "1064")->GetCount(), 2u);
        tabs->SetSelection(2);
        wxListBox* list = Control<wxListBox>(dialog, "1064");
        ASSERT_EQ(list->GetCount(), 1u);
        list->SetSelection(0);
        wxCommandEvent selected(wxEVT_LISTBOX, list->GetId());
        selected.SetEventObject(list);
        selected.SetInt(0);
        list->GetEventHandler()->ProcessEvent(selected);
        EXPECT_EQ(Control<wxStaticText>(dialog, "1063")->GetLabel(), U("Остатки товаров на складе"));
        EXPECT_EQ(Control<wxListCtrl>(dialog, "1070")->GetItemText(0, 1), U("Дата"));
        Control<wxCheckBox>(dialog, "1082")->SetValue(true);
        SaveScreenshot(dialog, "report-chooser");
    });
    int reportId = -1;
    bool save = false;
    ASSERT_TRUE(dialogs.ChooseReport(database.Get(), reportId, save));
    EXPECT_EQ(reportId, 2);
    EXPECT_TRUE(save);
    EXPECT_EQ(responder.CountUnusedAnswers(), 0);
}

} // namespace
