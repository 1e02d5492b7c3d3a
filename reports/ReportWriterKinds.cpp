// The component writer's cross table (B), tabs (A), spans (S) and amount in words (W).
#include <algorithm>
#include <map>

#include "app/Conversions.h"
#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "app/TextUtils.h"
#include "reports/ReportComponent.h"


void CReportEngine::WriteCross(Component& c)
{
    if (c.IsEmptyResult())
    {
        StepProgress(c, c.share);
        c.ShowProgressKey("action/read-next-report-element");
        return;
    }
    c.ShowProgressKey("action/read-col-header");
    const int columns = static_cast<int>(c.visible.size());
    const int heading = c.FirstColumnWith(CF_HEADING, columns > 1 ? 1 : 0);
    const int key = c.FirstColumnWith(CF_ROW | CF_KEY, 0);
    const std::vector<int> rowColumns = c.ColumnsWith(CF_ROW);
    const std::vector<int> valueColumns = c.ColumnsWith(CF_VALUE);
    const std::vector<int> summaryColumns = c.ColumnsWith(CF_SUMMARY);
    const bool verticalHeading = c.ColumnHas(heading, CF_VERTICAL);
    const bool cellChildren = c.Has(TS_CELL_CHILDREN);
    const bool rememberRows = cellChildren || c.Has(TS_CHILDREN);

    std::vector<wxString> gridValues;
    {
        std::map<wxString, bool> seen;
        for (c.result->MoveFirst(); !c.result->IsEOF(); c.result->MoveNext())
        {
            const wxString text = CellText(c, heading, "-");
            if (seen.emplace(text, true).second)
                gridValues.push_back(text);
        }
        std::sort(gridValues.begin(), gridValues.end(),
                  [](const wxString& a, const wxString& b) { return CompareTextItems(a, b) < 0; });
    }
    std::map<wxString, int> gridColumn;
    for (size_t i = 0; i < gridValues.size(); ++i)
        gridColumn[gridValues[i]] = static_cast<int>(i);

    auto headerCell = [&](int v) {
        m_output.Write("<td " + c.headerCellAttributes + ">" + c.headerCellPrefix + HtmlEscape(c.names[v]) +
                       c.headerCellSuffix + "</td>");
    };
    m_output.Write("<tr>");
    for (int v : rowColumns)
        headerCell(v);
    m_output.Write("\n");
    for (const wxString& value : gridValues)
    {
        m_output.Write("<td " + c.headerCellAttributes + ">");
        if (verticalHeading)
            m_output.Write("<table class=vert><tr><td class=vert>");
        m_output.Write(c.headerCellPrefix + c.Content(heading, value) + c.headerCellSuffix);
        if (verticalHeading)
            m_output.Write("</td></tr></table>");
        m_output.Write("</td>\n");
    }
    for (int v : summaryColumns)
        headerCell(v);
    m_output.Write("\n</tr>\n");

    StepProgress(c, c.share / 10.0);
    c.ShowProgressKey("action/write-table");
    c.shownPercent = -1; // the first row written puts the per cent back

    std::vector<wxString> cells(gridValues.size());
    std::vector<db::Bookmark> cellRows(gridValues.size());
    auto labelCell = [&](int v) {
        const wxString text = CellText(c, v, "-");
        m_output.Write("<td " + c.headerCellAttributes + ">" + c.headerCellPrefix +
                       (text.empty() ? wxString("&nbsp;") : c.Content(v, text)) + c.headerCellSuffix + "</td>");
    };
    c.result->MoveFirst();
    while (!c.result->IsEOF())
    {
        const wxString keyText = CellText(c, key, "-");
        const auto found = gridColumn.find(CellText(c, heading, "-"));
        for (int v : valueColumns)
        {
            const wxString text = CellText(c, v, "-");
            if (found == gridColumn.end())
                continue;
            if (rememberRows)
                cellRows[found->second] = c.result->GetBookmark();
            cells[found->second] += cellChildren ? text : c.Content(v, text);
        }
        StepProgress(c, c.records > 0 ? 0.9 * c.share / c.records : 0.0);

        const db::Bookmark last = c.result->GetBookmark();
        c.result->MoveNext();
        const bool atEnd = c.result->IsEOF();
        if (!atEnd && CellText(c, key, "-") == keyText)
            continue;

        const db::Bookmark next = atEnd ? db::Bookmark() : c.result->GetBookmark();
        c.result->SetBookmark(last);
        m_output.Write("<tr>");
        for (int v : rowColumns)
            labelCell(v);
        for (size_t g = 0; g < cells.size(); ++g)
        {
            m_output.Write("<td " + c.cellAttributes + ">" + c.cellPrefix);
            if (cells[g].empty())
                m_output.Write("&nbsp;");
            else if (cellChildren)
            {
                if (cellRows[g].IsValid())
                    c.result->SetBookmark(cellRows[g]);
                const int child = TextToInt(cells[g]);
                if (child != 0)
                    WriteBody(child, c.result.get());
                else
                    m_output.Write("&nbsp;");
            }
            else
                m_output.Write(cells[g]);
            m_output.Write(c.cellSuffix + "</td>");
        }
        c.result->SetBookmark(last);
        for (int v : summaryColumns)
            labelCell(v);
        m_output.Write("</tr>\n");

        std::fill(cells.begin(), cells.end(), wxString());
        std::fill(cellRows.begin(), cellRows.end(), db::Bookmark());
        c.ShowWrittenPercentIfChanged();
        if (atEnd)
            break;
        c.result->SetBookmark(next);
    }
}

void CReportEngine::WriteTabs(Component& c)
{
    c.ShowProgressKey("action/write-tabs");
    const wxString& path = m_componentPath;
    m_output.Write("<tr>");
    int n = 0;
    for (; !c.result->IsEOF(); c.result->MoveNext(), ++n)
    {
        const wxString label = c.visible.empty() ? wxString() : c.Content(0, CellText(c, 0, wxString()));
        const wxString anchor = wxString::Format("TabAnchor%s%d", path, n);
        m_output.Write("<td class=inactiveTab>");
        m_output.Write("<a class=tabLink id=" + anchor + " href=\"javascript:switchTab('" + anchor +
                       "')\" style=\"display: inline-block\">" + label + "</a>");
        m_output.Write("<span style=\"display: none\">" + label + "</span>");
        m_output.Write(wxString::Format("<input type=hidden value=Tab%s%d>", path, n));
        m_output.Write("</td>");
    }
    m_output.Write("<td  class=inactiveTab style=\"width: 20%;\">&nbsp;</td>");
    m_output.Write("</tr>\n");
    if (n > 0)
        c.result->MoveFirst();
    m_output.Write("<tr>");
    m_output.Write(wxString::Format("<td  class=tabChildCell colspan=%d>", n + 1));
    for (int k = 0; !c.result->IsEOF(); c.result->MoveNext(), ++k)
    {
        m_output.Write(wxString::Format("<span id=Tab%s%d style=\"display: none\">", path, k));
        if (c.Has(TS_CHILDREN))
            WriteBody(c.localId, c.result.get());
        m_output.Write("</span>");
        StepProgress(c, c.recordStep);
    }
    m_output.Write("</td>");
    m_output.Write("</tr>\n");
    AppendInitScript(wxString::Format("switchTab('TabAnchor%s%d');\n", path, 0));
}

void CReportEngine::WriteSpans(Component& c)
{
    const int columns = static_cast<int>(c.visible.size());
    while (!c.result->IsEOF())
    {
        m_output.Write("<span" + BlankIfNotEmpty(c.cellAttributes) + c.cellAttributes + ">");
        for (int v = 0; v < columns; ++v)
            m_output.Write(c.cellPrefix + c.Content(v, CellText(c, v, wxString())) + c.cellSuffix);
        m_output.Write("</span>");
        if (c.Has(TS_CHILDREN))
            WriteBody(c.localId, c.result.get());
        c.result->MoveNext();
        if (c.Has(TS_SEPARATOR) && !c.result->IsEOF())
            m_output.Write(c.headerCellAttributes);
        StepProgress(c, c.recordStep);
    }
}

void CReportEngine::WriteWords(Component& c)
{
    while (!c.result->IsEOF())
    {
        const wxString amount = c.visible.size() > 0 ? CellText(c, 0, wxString()) : wxString();
        const wxString currency = c.visible.size() > 1 ? CellText(c, 1, wxString()) : wxString();
        m_output.Write("<b><i>" + HtmlEscape(AmountToWords(amount, 0.0, currency)) + "</i></b>");
        if (c.Has(TS_CHILDREN))
            WriteBody(c.localId, c.result.get());
        c.result->MoveNext();
        if (c.Has(TS_SEPARATOR) && !c.result->IsEOF())
            m_output.Write(c.headerCellAttributes);
        StepProgress(c, c.recordStep);
    }
}
