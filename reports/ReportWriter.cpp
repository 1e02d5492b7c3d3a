// The component writer: the walk over a report's components and the table kinds T, V and L.
#include <chrono>

#include "app/AppConst.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "app/TextUtils.h"
#include "platform/ui/MessageBox.h"
#include "reports/ReportComponent.h"
#include "reports/ReportSql.h"

// Only components of the outermost level carry showProgress, so nested ones, which may run once
// per parent row, leave the indicator's text alone. The dialog is looked up on each call and may
// be absent.
void CReportEngine::Component::ShowProgressText(const wxString& text) const
{
    if (!showProgress)
        return;
    if (CProgressDlg* progress = GetProgressDlg())
        progress->SetText(text);
}

// Tests the flag before the call as well, which spares nested components the message lookup.
void CReportEngine::Component::ShowProgressKey(const wxString& messageKey) const
{
    if (showProgress)
        ShowProgressText(GetMessageText(messageKey));
}

// GetProgress is a fraction of the whole report, and the cast cuts it down: 0.256 is shown as 25%.
void CReportEngine::Component::ShowWrittenPercent() const
{
    if (!showProgress)
        return;
    if (CProgressDlg* progress = GetProgressDlg())
        progress->SetText(FormatString(wxString::FromUTF8("%d%% записей выведено..."),
                                       static_cast<int>(progress->GetProgress() * 100.0)));
}

// CRLF pairs are reduced to LF first, otherwise a stray CR would remain before each tag.
// "a\r\nb\nc" becomes "a<br>\r\nb<br>\r\nc"; a CR without LF stays as it is. Callers apply it
// after Content, so the tags added here do not pass through Content.
wxString BreakLines(const wxString& text)
{
    if (text.find('\n') == wxString::npos)
        return text;
    wxString out = text;
    out.Replace("\r\n", "\n");
    out.Replace("\n", "<br>\r\n");
    return out;
}

// Gives the same result as BreakLines, byte by byte. CR and LF bytes never occur inside a
// multi-byte UTF-8 character, so none can be split. A break adds at most five bytes, so the 16
// spare ones cover three breaks before the string has to grow.
std::string BreakLinesUtf8(const std::string& text)
{
    if (text.find('\n') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            out += "<br>\r\n";
        else
            out += text[i];
    }
    return out;
}

// Compares whole percents, so a table of 10000 rows changes the text about a hundred times at
// most, not once a row.
void CReportEngine::Component::ShowWrittenPercentIfChanged()
{
    CProgressDlg* progress = showProgress ? GetProgressDlg() : nullptr;
    if (!progress)
        return;
    const int percent = static_cast<int>(progress->GetProgress() * 100.0);
    if (percent != shownPercent)
    {
        shownPercent = percent;
        ShowWrittenPercent();
    }
}

// Hands the gathered steps to the dialog and restarts the 40 ms interval. The exact comparison
// with 0.0 works because pendingStep is set to that very value after each draw. It is called by
// StepProgress and once more when the component ends.
void CReportEngine::Component::ShowPendingProgress()
{
    CProgressDlg* progress = showProgress ? GetProgressDlg() : nullptr;
    if (!progress || pendingStep == 0.0)
        return;
    progress->StepProgress(pendingStep);
    pendingStep = 0.0;
    lastShown = std::chrono::steady_clock::now();
    ShowWrittenPercentIfChanged();
}

void CReportEngine::StepProgress(Component& c, double step)
{
    if (!c.showProgress)
        return;
    // Drawing the indicator lets the window's events through, about a millisecond each time, and
    // a table steps once a row: the steps are gathered and drawn at most every 40 ms, and what is
    // left when the component ends.
    c.pendingStep += step;
    // At 2 ms a row, for example, about every twentieth row draws, with the steps of the rows
    // before it added in.
    if (std::chrono::steady_clock::now() - c.lastShown >= std::chrono::milliseconds(40))
        c.ShowPendingProgress();
}

// visibleColumn counts only the columns shown; c.visible turns it into the recordset's field
// number. With field 0 hidden, visible column 0 reads field 1.
wxString CReportEngine::CellText(const Component& c, int visibleColumn, const wxString& nullText) const
{
    return VariantToText(c.result->GetFieldValue(c.visible[visibleColumn]), nullText);
}

// Appends without clearing out: WriteTable relies on this to pack many cells into one buffer.
void CReportEngine::AppendCellUtf8(std::string& out, const Component& c, int visibleColumn, const char* nullText) const
{
    AppendVariantTextUtf8(out, c.result->GetFieldValue(c.visible[visibleColumn]), nullText);
}

wxString CReportEngine::PrepareComponentSql(const Component&, db::Recordset* parentRow) const
{
    wxString sql = m_component->sql;
    sql.Replace("\n", " ");
    sql.Replace("\r", " ");
    sql.Replace("\t", " ");
    // Blocks are settled before macros are expanded, so a parameter's value cannot bring in a
    // block of its own.
    ExpandConditionalBlocks(sql, [this](const wxString& name) { return BlockHolds(name); });
    // Parameters, then constants, then (for a child) the parent row's fields, all in one pass, so
    // that no value put in is read again as a macro.
    const CAppConst* constants = GetAppConstants();
    const bool child = m_component->parentId != -1 && parentRow;
    ExpandMacros(sql, [&](const wxString& macro, wxString& value) {
        // The first source that knows the macro wins: a parameter hides a constant of the same
        // name, and both hide a field of the parent row.
        return LookUpParamMacro(macro, m_params, m_paramCount, MacroTarget::Sql, value) ||
               (constants && constants->FindConstant(macro, value)) ||
               (child && LookUpParentMacro(macro, *parentRow, value));
    });
    if (child)
    {
        const wxString join = m_component->joinCondition;
        // The join condition is expanded from the parent row alone and inserted after the pass
        // above, so parameters and constants are not looked up in it.
        if (!join.empty())
            sql = InsertSqlCondition(sql, ExpandJoinConditionMacros(join, *parentRow));
    }
    // SQL of nothing but line breaks and tabs ends up empty here, which WriteComponent takes as a
    // component without a query.
    sql.Trim(true).Trim(false);
    return sql;
}

// Writes, in row order, the components whose parentId is the given number; -1 is the top level.
// WriteTable and WriteList call it again for a record's children, so the walk is recursive and
// depth first. m_component and m_componentPath are shared by all levels, hence each level saves
// them and puts them back.
void CReportEngine::WriteBody(int parent, db::Recordset* parentRow)
{
    Level level;
    level.path = m_componentPath;
    m_output.Write("\n");
    // Only the top level opens an indicator, and only if none is open yet; the same flag decides
    // below whether to close it.
    level.showProgress = parent == -1 && GetProgressDlg() == nullptr;
    if (!m_components || !m_componentRows)
        return;
    std::vector<const CReportComponentRow*> children;
    // The list keeps pointers into m_componentRows, so the rows must not be added to or reloaded
    // while components are being written.
    for (const CReportComponentRow& row : *m_componentRows)
        if (row.parentId == parent)
            children.push_back(&row);
    if (children.empty())
        return;
    if (level.showProgress)
    {
        // Each component gets an equal part of the bar, whatever its size: with four components a
        // share is 0.25, and a table of 50 records then steps 0.005 a record.
        level.share = 1.0 / children.size();
        BeginProgress();
    }

    // The outer level goes on with its own component afterwards, also after a failed one.
    const CReportComponentRow* const outer = m_component;
    for (const CReportComponentRow* child : children)
    {
        m_component = child;
        // A failure or a stop condition skips the remaining components of this level only. Level
        // is local and nothing is returned, so a parent table goes on with its next record.
        if (!WriteComponent(level, parent, parentRow) || level.stop)
            break;
    }
    m_component = outer;
    if (level.showProgress)
    {
        if (CProgressDlg* progress = GetProgressDlg())
        {
            progress->SetText(GetMessageText("action/ready"));
            // Fills the bar even when the loop ended early or the added fractions fell short of 1.
            progress->SetProgress(1.0);
        }
        EndProgress();
    }
    m_componentPath = level.path;
}

// Returns false only when the component failed; a request to skip the later siblings travels
// separately in level.stop. c holds the component's state and is passed to the writer of its kind,
// which may come back here through WriteBody for the children.
bool CReportEngine::WriteComponent(Level& level, int parent, db::Recordset* parentRow)
{
    const auto started = std::chrono::steady_clock::now();
    Component c;
    // Its destructor draws the steps still waiting on each way out, early returns and caught
    // errors included. It has to be declared after c, so that it is destroyed while c still
    // exists.
    struct ProgressLeft
    {
        Component& c;
        ~ProgressLeft() { c.ShowPendingProgress(); }
    } progressLeft{c};
    c.id = m_component->id;
    c.localId = m_component->localId;
    c.header = m_component->header;
    c.colWidth = m_component->colWidth;
    c.showProgress = level.showProgress;
    c.share = level.share;
    const wxString hiddenFields = m_component->hiddenFields;
    const wxString colFlagsText = m_component->colFlags;
    const int styleId = m_component->tableStyleId;

    // The path names the place in the report: component 12, written for the row at position 3 of
    // top component 5, gets "C5C12L3" if the path began empty.
    m_componentPath = level.path + "C" + IntToText(c.id);
    if (parent != -1 && parentRow)
        m_componentPath += "L" + IntToText(static_cast<int>(parentRow->GetAbsolutePosition()));

    // The time includes nested components, since they are written within their parent. 1234 ms is
    // printed as 1.23. The SQL is escaped so that a "<" in it shows as text.
    auto writeProfile = [&] {
        if (!m_profiling)
            return;
        const double seconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count() /
            1000.0;
        m_output.Write(FormatString("%d - %2.2f<br>\n", c.id, seconds));
        m_output.Write(HtmlEscape(c.sql) + "<br><br>\n");
    };

    try
    {
        c.sql = PrepareComponentSql(c, parentRow);
        if (const CReportTableStyle* style = Definitions().FindStyle(m_database, styleId))
        {
            // Copies only the style part of c; the members Component adds keep their values. The
            // flags arrive with the style, so they can be parsed only after this.
            static_cast<CReportTableStyle&>(c) = *style;
            c.style = ParseTableStyleFlags(c.flags);
        }

        if (!c.header.empty() && !c.Has(TS_NO_HEADING))
            m_output.Write(c.header == "<br>" ? wxString("<br>\n") : "<h2>" + c.header + "</h2>\n");
        c.ShowProgressKey("action/pre-query");

        // An action runs its SQL for the effect: no recordset is opened and no table written, and
        // the whole share is stepped at once.
        if (c.Has(TS_ACTION))
        {
            c.ShowProgressText(c.header.empty() ? GetMessageText("action/action-query") : c.header + "...");
            if (!c.sql.empty())
                ExecuteSql(m_database, c.sql);
            StepProgress(c, c.share);
            writeProfile();
            m_componentPath = level.path;
            return true;
        }
        // Without SQL the component is just its heading, already written above. It counts as a
        // success and still uses up its share.
        if (c.sql.empty())
        {
            StepProgress(c, c.share);
            m_componentPath = level.path;
            return true;
        }

        c.result = std::make_unique<db::Recordset>(m_database);
        c.result->Open(db::Recordset::OpenType::Snapshot, c.sql, db::ReadOnly);
        c.ShowProgressKey("action/pre-query");
        if (!c.IsEmptyResult())
        {
            // Going to the last record makes the snapshot read through before its count is taken;
            // the cursor then returns to the first record, where the writers expect it. An empty
            // result has no record to move to.
            c.result->MoveLast();
            c.result->MoveFirst();
            c.records = c.result->GetRecordCount();
            c.recordStep = c.records > 0 ? c.share / c.records : 0.0;
        }

        // visible and names run in parallel, and column flags are counted by visible column too.
        // With ID hidden among ID, Name, Sum, visible is {1, 2} and the first flag belongs to
        // Name. Hidden fields stay in the recordset, so child components can still use them as
        // macros.
        const std::vector<wxString> hidden = SplitTrimmedList(hiddenFields);
        for (int i = 0; i < c.result->GetFieldCount(); ++i)
        {
            const wxString name = c.result->GetFieldInfo(i).name;
            if (FindStringInArray(name, hidden) < 0)
            {
                c.visible.push_back(i);
                c.names.push_back(name);
            }
        }
        c.colFlags = ParseColumnFlags(colFlagsText, static_cast<int>(c.visible.size()));

        enum class Closing { None, Table, Span };
        Closing closing = Closing::Table;
        const wxString tableTag = "<table " + c.tableAttributes + ">\n";
        const wxString spanTag = "<span " + c.tableAttributes + ">\n";
        // The tests are ordered: a style with several kind flags is written as the first kind that
        // matches. closing must fit the tag the branch opened.
        if (c.Has(TS_TABLE))
        {
            m_output.Write(tableTag);
            WriteTable(c);
        }
        else if (c.Has(TS_LIST))
        {
            m_output.Write(tableTag);
            WriteList(c);
        }
        else if (c.Has(TS_VERTICAL))
        {
            m_output.Write(tableTag);
            WriteVertical(c);
        }
        else if (c.Has(TS_CROSS))
        {
            m_output.Write(tableTag);
            WriteCross(c);
        }
        else if (c.Has(TS_TABS))
        {
            m_output.Write(tableTag);
            WriteTabs(c);
        }
        else if (c.Has(TS_SPANS))
        {
            m_output.Write(spanTag);
            WriteSpans(c);
            closing = Closing::Span;
        }
        else if (c.Has(TS_WORDS))
        {
            m_output.Write(spanTag);
            WriteWords(c);
            closing = Closing::Span;
        }
        else if (c.Has(TS_BAR_CHART))
        {
            m_output.Write(tableTag);
            WriteBarChart(c);
        }
        else if (c.Has(TS_CHART_FILE))
        {
            m_output.Write(spanTag);
            WriteChartFile(c);
            closing = Closing::Span;
        }
        else if (c.Has(TS_CONDITION))
        {
            // Nothing is written for a condition; its result goes through level.stop and makes
            // WriteBody leave out the components after it.
            c.stop = TestStopCondition(c);
            closing = Closing::None;
        }
        else if (c.Has(TS_COMMANDS))
        {
            RunRowCommands(c);
            closing = Closing::None;
        }
        else if (c.Has(TS_HANDLER))
        {
            c.stop = RunRowHandlers(c);
            closing = Closing::None;
        }
        else
        {
            // No kind letter, or no style of that ID at all: an empty table and the error.
            m_output.Write(tableTag);
            ReportError("re/errors/unknown-table-type", __FILE__, __LINE__, c.flags);
        }
        if (closing == Closing::Table)
            m_output.Write("</table>\n");
        else if (closing == Closing::Span)
            m_output.Write("</span>\n");

        c.result->Close();
        writeProfile();
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "re/errors/make-report",
                       FormatString("--- SQL ---\n%s\n--- component id ---\n%d\n---", c.sql, c.id), __FILE__,
                       __LINE__);
        m_componentPath = level.path;
        // WriteBody returns nothing, so this member is how a failure deep in the report stays
        // known after the levels above have gone on.
        m_componentFailed = true;
        return false;
    }
    catch (const CUserException&)
    {
        // Reported where it happened.
        m_componentPath = level.path;
        m_componentFailed = true;
        return false;
    }
    level.stop = c.stop;
    m_componentPath = level.path;
    return true;
}

// Turns the result on its side: each visible field becomes a table row with one cell per record.
// The recordset is therefore walked once per field, so 3 fields of 10 records mean 30 reads.
void CReportEngine::WriteVertical(Component& c)
{
    const int columns = static_cast<int>(c.visible.size());
    for (int v = 0; v < columns; ++v)
    {
        m_output.Write("<tr>\n");
        if (!c.Has(TS_NO_HEADER))
            m_output.Write("<td " + c.headerCellAttributes + ">" + c.headerCellPrefix + HtmlEscape(c.names[v]) +
                           c.headerCellSuffix + "</td>\n");
        for (; !c.result->IsEOF(); c.result->MoveNext())
        {
            // NULL is shown as "-"; a value of spaces only is trimmed to nothing and gets the
            // filler, so the cell is not left empty.
            wxString text = CellText(c, v, "-");
            text.Trim(true).Trim(false);
            m_output.Write("<td " + c.cellAttributes + ">" + c.cellPrefix);
            if (text.empty())
                m_output.Write("&nbsp");
            else if (c.ColumnHas(v, CF_BREAKS))
                m_output.Write(BreakLines(c.Content(v, text)));
            else
                m_output.Write(c.Content(v, text));
            m_output.Write(c.cellSuffix + "</td>");
        }
        // Back to the first record for the next field, whose loop would otherwise find the cursor
        // at the end and write no cells.
        if (!c.IsEmptyResult())
            c.result->MoveFirst();
        m_output.Write("</tr>\n");
        StepProgress(c, columns > 0 ? c.share / columns : 0.0);
    }
}

// Writes one table row per record in one of two modes: reading all cells first when equal values
// are joined, else holding one record at a time. Nested components take their values from the
// recordset's current row, so with children the cursor has to stand on the record being written in
// both modes.
void CReportEngine::WriteTable(Component& c)
{
    // Written as UTF-8 throughout: a large table is mostly its cells, each converted once.
    const int columns = static_cast<int>(c.visible.size());
    const std::vector<wxString> widths = SplitTrimmedList(c.colWidth);
    std::vector<std::string> alignments(columns);
    for (int v = 0; v < columns; ++v)
    {
        if (c.ColumnHas(v, CF_LEFT))
            alignments[v] = " align=\"left\"";
        else if (c.ColumnHas(v, CF_RIGHT))
            alignments[v] = " align=\"right\"";
        else if (c.ColumnHas(v, CF_CENTER))
            alignments[v] = " align=\"center\"";
    }
    std::string headerRow = "<tr>";
    const std::string headerAttributes = c.headerCellAttributes.utf8_string();
    const std::string headerPrefix = c.headerCellPrefix.utf8_string();
    const std::string headerSuffix = c.headerCellSuffix.utf8_string();
    for (int v = 0; v < columns; ++v)
    {
        headerRow += "<td " + headerAttributes + alignments[v];
        // Widths go to the visible columns from the left; columns beyond the end of the list get
        // no width.
        if (v < static_cast<int>(widths.size()))
            headerRow += " width=\"" + widths[v].utf8_string() + "\"";
        headerRow += ">" + headerPrefix + HtmlEscape(c.names[v]).utf8_string() + headerSuffix + "</td>";
    }
    headerRow += "</tr>\n";

    c.ShowProgressKey("action/read-query-result");
    const bool keepInStep = c.Has(TS_CHILDREN) || c.Has(TS_CELL_CHILDREN);
    const bool empty = c.IsEmptyResult();
    // Cells as UTF-8 in one buffer: cell i is texts[ends[i - 1], ends[i]). A column that joins
    // equal values looks ahead at the rows below, so then every row is read first; otherwise
    // each row is read as it is written, and the buffer holds that row only.
    bool lookAhead = false;
    // A column of nested components is never joined, even with the group flag, because each of its
    // cells writes a component of its own.
    for (int v = 0; v < columns; ++v)
        lookAhead = lookAhead || (c.ColumnHas(v, CF_GROUP) && !c.ColumnHas(v, CF_CHILD));
    std::string texts;
    std::vector<size_t> ends;
    auto readRow = [&] {
        for (int v = 0; v < columns; ++v)
        {
            AppendCellUtf8(texts, c, v, "-");
            ends.push_back(texts.size());
        }
    };
    // With ends {2, 5}, cell 1 is bytes 2 to 4. The view points into texts and is valid only until
    // the buffer is cleared or grows.
    auto cellText = [&](size_t i) {
        const size_t start = i > 0 ? ends[i - 1] : 0;
        return std::string_view(texts.data() + start, ends[i] - start);
    };
    long records = 0;
    if (lookAhead)
    {
        ends.reserve(static_cast<size_t>(c.records) * columns);
        for (; !c.result->IsEOF(); c.result->MoveNext())
            readRow();
        // Look-ahead needs at least one visible column, so this never divides by zero.
        records = static_cast<long>(ends.size() / columns);
    }

    if (!empty)
    {
        if (!c.Has(TS_NO_HEADER) && !c.Has(TS_REPEAT_HEADER))
            m_output.Write(headerRow);
        // Reading ahead left the cursor at the end; it is rewound so that it can follow r. Without
        // children it stays there and only the buffer is used.
        if (lookAhead && keepInStep)
            c.result->MoveFirst();
    }
    else if (!c.Has(TS_NO_HEADER))
        m_output.Write(headerRow);
    else
        m_output.Write("&nbsp;");

    // The start of a cell of each column as it stands without a row span.
    const std::string cellOpen = "<td " + c.cellAttributes.utf8_string();
    const std::string cellPrefix = c.cellPrefix.utf8_string();
    const std::string cellClose = c.cellSuffix.utf8_string() + "</td>";
    std::vector<std::string> cellStarts(columns);
    for (int v = 0; v < columns; ++v)
        cellStarts[v] = cellOpen + alignments[v] + ">" + cellPrefix;
    // Rows of the current span still to account for in each column, the one that opened it
    // included; 1 means no span is running.
    std::vector<long> covered(columns, 1);
    const int fieldCount = c.result->GetFieldCount();
    std::string row;
    for (long r = 0; lookAhead ? r < records : !c.result->IsEOF(); ++r)
    {
        size_t first = static_cast<size_t>(r) * columns;
        if (!lookAhead)
        {
            texts.clear();
            ends.clear();
            readRow();
            first = 0;
        }
        if (c.Has(TS_REPEAT_HEADER))
            m_output.Write(headerRow);
        row = "<tr>";
        for (int v = 0; v < columns; ++v)
        {
            const std::string_view text = cellText(first + v);
            bool spans = false;
            if (c.ColumnHas(v, CF_GROUP) && !c.ColumnHas(v, CF_CHILD))
            {
                if (covered[v] > 1)
                {
                    --covered[v];
                    continue;
                }
                // Cells join when their texts are equal, regardless of the other columns, so
                // neighbouring NULLs join as "-". For A, A, A, B the first row writes rowspan=3
                // and sets covered to 3, the next two rows lower it to 1 and write no cell, and B
                // starts afresh.
                if (r + 1 < records && cellText((r + 1) * columns + v) == text)
                {
                    long run = 1;
                    while (r + run < records && cellText((r + run) * columns + v) == text)
                        ++run;
                    row += cellOpen;
                    row += " rowspan=" + std::to_string(run) + " ";
                    row += alignments[v];
                    row += '>';
                    row += cellPrefix;
                    spans = true;
                    covered[v] = run;
                }
            }
            if (!spans)
                row += cellStarts[v];
            if (text.empty())
                row += "&nbsp";
            else if (c.ColumnHas(v, CF_CHILD))
            {
                // WriteBody writes straight to the output, so the row gathered so far must go out
                // first or the nested component would appear before its own cell. The cell's text
                // is the parent number of the components to write.
                m_output.Write(row);
                row.clear();
                if (keepInStep)
                    WriteBody(TextToInt(wxString::FromUTF8(text.data(), text.size())), c.result.get());
                else
                    ui::MessageBox("Component " + IntToText(c.id) + " has no style flag C or I");
            }
            else if (c.ColumnHas(v, CF_BREAKS))
            {
                std::string content;
                c.AppendContent(content, v, text);
                row += BreakLinesUtf8(content);
            }
            else
                c.AppendContent(row, v, text);
            row += cellClose;
        }
        row += "</tr>\n";
        m_output.Write(row);
        if (c.Has(TS_CHILDREN))
        {
            m_output.Write("<tr>");
            m_output.Write(wxString::Format("<td colspan=%d ", fieldCount) + c.childCellAttributes + ">" +
                           c.childCellPrefix);
            // Children are found by this component's localId, not its id. They open recordsets of
            // their own, and the parent's cursor must still be on this record when they finish.
            WriteBody(c.localId, c.result.get());
            m_output.Write(c.childCellSuffix + "</td>\n");
            m_output.Write("</tr>");
        }
        // The cursor moves when it feeds the next row or serves the children. After look-ahead
        // without children it is already at the end and must not move.
        if (!lookAhead || keepInStep)
            c.result->MoveNext();
        StepProgress(c, c.recordStep);
    }
}

// Puts a whole record into one cell as "name: value" pairs. Children go into an extra row of the
// same table, written before the cursor moves on so that they still see their parent record. An
// empty result adds no rows, not even a header.
void CReportEngine::WriteList(Component& c)
{
    const int columns = static_cast<int>(c.visible.size());
    for (; !c.result->IsEOF(); c.result->MoveNext())
    {
        m_output.Write("<tr><td " + c.cellAttributes + ">");
        for (int v = 0; v < columns; ++v)
            m_output.Write(c.headerCellPrefix + HtmlEscape(c.names[v]) + c.headerCellSuffix + ": " + c.cellPrefix +
                           c.Content(v, CellText(c, v, "-")) + c.cellSuffix + " ");
        m_output.Write("</td></tr>\n");
        if (c.Has(TS_CHILDREN))
        {
            m_output.Write("<tr> <td " + c.cellAttributes + ">");
            WriteBody(c.localId, c.result.get());
            m_output.Write("</td></tr>\n");
        }
        StepProgress(c, c.recordStep);
    }
}
