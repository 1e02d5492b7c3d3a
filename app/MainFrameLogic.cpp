/*
 * Turns settings, dates and paths into plain values for the main window and keeps no state between
 * calls. A reminder period goes from text to minutes, then from minutes to a timer interval, and 0
 * passes through both steps as "no timer". Settings arrive through the caller's reader function;
 * only the reminder check queries the database, and only the manual search looks at the disk.
 */
#include "app/MainFrameLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <wx/filename.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "platform/ole/DateTime.h"

int ParseReminderPeriod(const wxString& text)
{
    // Text to floating point as the C library reads it: a leading number counts, the rest not.
    const std::string utf8 = text.utf8_string();
    const double value = std::strtod(utf8.c_str(), nullptr);
    // The range test must precede the cast, since converting NaN, infinity or a value beyond int
    // is undefined. The limit is 527040 minutes, so "15.9 min" gives 15, while "600000" gives 0
    // rather than the limit.
    if (!std::isfinite(value) || value < 0 || value > 24 * 60 * 366)
        return 0;
    return static_cast<int>(value);
}

int ReminderIntervalMs(int minutes)
{
    constexpr int kMillisecondsPerMinute = 60000;
    // 2147483647 / 60000 gives 35791 minutes, and 35791 * 60000 = 2147460000 still fits an int.
    // Capping after the multiplication would be too late.
    constexpr int kLongestMinutes = std::numeric_limits<int>::max() / kMillisecondsPerMinute;
    if (minutes <= 0)
        return 0;
    return std::min(minutes, kLongestMinutes) * kMillisecondsPerMinute;
}

RunTimeMenuItems GetRunTimeMenuItems(const ConstantReader& constant)
{
    RunTimeMenuItems items;
    const wxString model = constant("%kkm_drv_model%");
    items.cashRegister = constant("%use_kkm%").IsSameAs("True", false) &&
                         (model.IsSameAs("ATOL", false) || model.IsSameAs("MERCURY", false));
    items.scanner = constant("%use_scaner%").IsSameAs("True", false);
    items.mailing = constant("%use_messager%").IsSameAs("True", false);
    return items;
}

bool HasUndoneRemindersToday(const ole::DateTime& now)
{
    // Dropping the time of day gives midnight, so the half-open range covers the whole day without
    // tomorrow's first moment.
    const ole::DateTime today(now.GetYear(), now.GetMonth(), now.GetDay());
    return QueryExists("SELECT * FROM Reminders WHERE Time>={0} AND Time<{1} AND IsDone=FALSE",
                       SqlDateLiteral(today), SqlDateLiteral(today + 1.0));
}

wxString MakeReminderHintText(const ole::DateTime& today)
{
    // The same date is passed twice, as both ends of the report's period.
    const wxString date = today.Format("#%m/%d/%Y#");
    return wxString::FromUTF8("Имеются несделанные напоминания.\nПожалуйста, проверьте "
                              "<a href=\"rc:Report(reminders_for_period,") +
           date + "," + date +
           wxString::FromUTF8(")\">Отчет по напоминаниям</a> \nили "
                              "<a href=\"rc:OpenForm(Remind)\">Журнал напоминаний</a>.");
}

wxString MakeManualPath(const wxString& databasePath, const wxString& fileName)
{
    // A path written on Windows keeps its backslashes; one of this system has slashes.
    const size_t separator = databasePath.find_last_of("\\/");
    if (separator == wxString::npos)
        return fileName;
    return databasePath.Left(separator + 1) + fileName;
}

wxString FindManual(const wxString& databasePath, const wxString& programFolder,
                    const wxString& fileName)
{
    const wxString besideDatabase = MakeManualPath(databasePath, fileName);
    if (wxFileName::FileExists(besideDatabase))
        return besideDatabase;
    const wxString installed = wxFileName(programFolder, fileName).GetFullPath();
    return wxFileName::FileExists(installed) ? installed : wxString();
}

wxString MakeWindowMenuLabel(int position, const wxString& title)
{
    wxString shown = title;
    // Doubled before the label adds its own "&", which must stay single to mark the key.
    shown.Replace("&", "&&");
    // A tab would start the item's key text.
    shown.Replace("\t", " ");
    return wxString::Format(position <= 9 ? "&%d %s" : "%d %s", position, shown);
}
