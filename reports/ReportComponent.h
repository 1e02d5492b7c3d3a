#pragma once
// The working state of one component while the component writer writes it (internal to the
// engine's writer files).

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "platform/db/Recordset.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFlags.h"

// The texts of its table style are the component's own (empty without a style).
struct CReportEngine::Component : CReportTableStyle
{
    int id = 0;
    int localId = -1;
    wxString sql; // prepared
    wxString header;
    wxString colWidth;
    unsigned style = 0; // the style's flags parsed

    std::unique_ptr<db::Recordset> result;
    std::vector<int> visible;         // the result column of each visible column
    std::vector<wxString> names;      // their names
    std::vector<unsigned> colFlags;   // their column letters
    long records = 0;

    bool showProgress = false;
    double share = 0.0;      // of the whole page
    double recordStep = 0.0; // of one record
    int shownPercent = -1;
    double pendingStep = 0.0; // steps made since the indicator was last drawn
    std::chrono::steady_clock::time_point lastShown{};
    bool stop = false;

    bool Has(unsigned styleFlag) const { return (style & styleFlag) != 0; }
    bool ColumnHas(int column, unsigned flag) const
    {
        return column >= 0 && column < static_cast<int>(colFlags.size()) && (colFlags[column] & flag) != 0;
    }
    bool IsMarkup(int column) const { return Has(TS_MARKUP) || ColumnHas(column, CF_MARKUP); }
    // A value as page content: escaped unless the column holds the definition's own markup.
    wxString Content(int column, const wxString& text) const
    {
        return IsMarkup(column) ? text : HtmlEscape(text);
    }
    // The same on UTF-8 text, appended to out.
    void AppendContent(std::string& out, int column, std::string_view text) const
    {
        if (IsMarkup(column))
            out += text;
        else
            AppendHtmlEscaped(out, text);
    }
    bool IsEmptyResult() const { return !result || (result->IsBOF() && result->IsEOF()); }
    // The first visible column that has all the letters, or the fallback.
    int FirstColumnWith(unsigned flags, int fallback) const
    {
        for (int v = 0; v < static_cast<int>(colFlags.size()); ++v)
            if ((colFlags[v] & flags) == flags)
                return v;
        return fallback;
    }
    std::vector<int> ColumnsWith(unsigned flag) const
    {
        std::vector<int> columns;
        for (int v = 0; v < static_cast<int>(colFlags.size()); ++v)
            if (colFlags[v] & flag)
                columns.push_back(v);
        return columns;
    }
    // The progress text, when this component's level shows progress.
    void ShowProgressText(const wxString& text) const;
    void ShowProgressKey(const wxString& messageKey) const;
    // "%d%% записей выведено..." with the whole progress in per cent.
    void ShowWrittenPercent() const;
    // The same when the whole per cent differs from the one shown last.
    void ShowWrittenPercentIfChanged();
    // Puts the gathered steps on the indicator.
    void ShowPendingProgress();
};

struct CReportEngine::Level
{
    bool showProgress = false;
    double share = 0.0;
    bool stop = false;
    wxString path;
};

// Line breaks of a value become line-break elements (column letter F).
wxString BreakLines(const wxString& text);
std::string BreakLinesUtf8(const std::string& text);
