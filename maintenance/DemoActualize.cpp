#include "maintenance/DemoActualize.h"

#include <algorithm>
#include <cmath>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ole/Clock.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Backup.h"

namespace {

// The dates that move, in the order they are processed.
const std::pair<const char*, const char*> kShiftedDates[] = {
    {"Transfers", "Time"},     {"Transfers", "PayDate"},     {"Sales", "Time"},
    {"Sales", "AccountingDate"}, {"SalesMaster", "Time"},    {"SalesMaster", "AccountingDate"},
    {"WorkDays", "Day"},       {"Expenses", "Day"},          {"EmpPayments", "PayDay"},
    {"EmpPayments", "FromDate"}, {"EmpPayments", "ToDate"},
};

// Moves every date of the column by the days, the latest first; Null stays Null. The rows come
// whole: a dynaset of the database layer writes a row it can find again by its key (or, in a
// table without one, by all its values).
void ShiftColumn(db::Database& database, const char* table, const char* column, int days)
{
    db::Recordset dates(database);
    dates.Open(db::Recordset::OpenType::Dynaset,
               wxString::Format("SELECT tbl.* FROM [%s] AS tbl ORDER BY tbl.[%s] DESC", table, column));
    for (; !dates.IsEOF(); dates.MoveNext())
    {
        const ole::DateTime value = VariantToDate(dates.GetFieldValue(column));
        if (!value.IsValid())
            continue;
        dates.Edit();
        dates.SetFieldValue(column, ole::Variant(value + days));
        dates.Update();
    }
}

// The dates, the rates' months and the title; false after a failure, which has been reported
// when it was a statement's.
bool MoveDates(db::Database& database, const DemoShift& shift)
{
    for (const auto& [table, column] : kShiftedDates)
        ShiftColumn(database, table, column, shift.days);
    if (!ExecSql("UPDATE [CurrencyRates] AS r SET r.[Month] = r.[Month] + {0}", IntToText(shift.months)) ||
        !ExecSql("UPDATE [CurrencyRates] AS r SET r.[Year] = r.[Year] + Int((r.[Month] - 1) / 12), "
                 "r.[Month] = Int((r.[Month] - 1) Mod 12) + 1 WHERE r.[Month] > 12"))
        return false;
    const wxString period =
        MakeDemoPeriod(QueryString("SELECT Month(Min([Time])) FROM [Sales]"), QueryString("SELECT Month(Max([Time])) FROM [Sales]"),
                       QueryString("SELECT Year(Min([Time])) FROM [Sales]"), QueryString("SELECT Year(Max([Time])) FROM [Sales]"));
    const wxString title = GetMessageText("app/demo-title") + " " + period;
    return ExecSql("UPDATE [Constants] AS s SET s.Value={0} WHERE s.[Name] ='%apptitle%'", SqlTextLiteral(title));
}

} // namespace

DemoShift ComputeDemoShift(const ole::DateTime& earliestCard, const ole::DateTime& today)
{
    const ole::DateTime firstDay(today.GetYear(), today.GetMonth(), 1);
    DemoShift shift;
    shift.days = std::max(1, int(std::lround(firstDay.GetValue() - DatePart(earliestCard).GetValue())));
    shift.months = std::max(1, (today.GetYear() - earliestCard.GetYear()) * 12 + today.GetMonth() - earliestCard.GetMonth());
    return shift;
}

wxString MakeDemoPeriod(const wxString& firstMonth, const wxString& lastMonth, const wxString& firstYear,
                        const wxString& lastYear)
{
    const wxString first = MonthName(TextToInt(firstMonth));
    if (firstMonth == lastMonth && firstYear == lastYear)
        return wxString::Format("%s %s", first, firstYear);
    return wxString::Format("%s %s - %s %s", first, firstYear, MonthName(TextToInt(lastMonth)), lastYear);
}

void RunDemoDateShift()
{
    if (!HasRight("ScriptsDemoActualize"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    CAppConst* constants = GetAppConstants();
    if (!constants || constants->GetConstant("%is_demo_data%").CmpNoCase("TRUE") != 0)
    {
        ui::MessageBox(GetMessageText("scripter/demo-add-time/not-demo"), wxString(), ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    ActualizeDemoData();
}

void ActualizeDemoData()
{
    db::Database* database = GetAppDatabase();
    if (!database || !EnsureSafetyCopy(wxString::FromUTF8(kCopyBeforeDemoShift)))
        return;
    const ole::DateTime now = ole::Clock::Now();
    const ole::DateTime earliest = VariantToDate(QueryValue("SELECT Min(Time) FROM SalesMaster"));
    if (!earliest.IsValid())
        return;
    if (earliest >= ole::DateTime(now.GetYear(), now.GetMonth(), 1))
    {
        ui::MessageBox(wxString::FromUTF8("Данные уже актуализированы."), wxString(), ui::MB_OK);
        return;
    }
    const DemoShift shift = ComputeDemoShift(earliest, now);
    if (ui::MessageBox(GetMessageText("scripter/demo-add-time/first"), wxString(), ui::MB_YESNO | ui::MB_ICONWARNING) !=
        ui::IDYES)
        return;

    // Nothing of the move stays unless all of it is done.
    bool moved = false;
    wxString reason;
    try
    {
        db::Transaction transaction(*database);
        moved = MoveDates(*database, shift);
        if (moved)
            transaction.Commit();
    }
    catch (const db::Exception& error)
    {
        moved = false;
        reason = "\n\n" + error.GetMessage();
    }
    if (!moved)
        ui::MessageBox(wxString::FromUTF8("Ошибка переноса данных. Восстановите базу из резервной копии.") + reason,
                       wxString(), ui::MB_OK | ui::MB_ICONSTOP);
}
