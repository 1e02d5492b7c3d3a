/*
 * Writes two pages about chosen products: a price list arranged by group and a grid of price tags.
 * Both first reduce the ProductList parameter to plain numbers for their SQL and return 1 after a
 * message when their settings cannot be used. The list is read whole into memory, products first
 * and groups second, and PriceListWriter then walks the group tree. The tags are written straight
 * from the recordset as it moves on, cell by cell, row by row and page by page.
 */
#include "reports/PricePages.h"

#include <map>
#include <set>

#include <wx/arrstr.h>

#include "app/AppConst.h"
#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/TextUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFlags.h"
#include "reports/ReportParamInfo.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

void Refuse(const char* utf8)
{
    ui::MessageBox(U(utf8), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

wxString Constant(const char* key)
{
    const CAppConst* constants = GetAppConstants();
    return constants ? constants->GetConstant(key) : wxString();
}

// The chosen products as a list of whole numbers for "IN (…)"; empty when nothing was chosen
// or the list holds anything but identifiers.
wxString ProductIdList(const wxString& value)
{
    std::vector<int> ids;
    for (wxString item : wxSplit(value, ',', '\0'))
    {
        item.Trim(true).Trim(false);
        // Empty items do no harm: "5, ,7" gives "5,7".
        if (item.empty())
            continue;
        int id = 0;
        // One bad item voids the whole list: "5,x" gives an empty text, which both pages refuse as
        // if nothing had been chosen.
        if (!ParseWholeInt(item, id))
            return wxString();
        ids.push_back(id);
    }
    wxString list;
    // The list is rebuilt from the parsed numbers, so no text of the parameter itself gets into
    // the SQL.
    for (const int id : ids)
        list += (list.empty() ? "" : ",") + IntToText(id);
    return list;
}

// "%d,%d" of millimetres: the integer before the first "," and the one after it.
void ReadSize(const wxString& text, int& width, int& height)
{
    const int comma = text.Find(',');
    // "60,40" gives width 60 and height 40. Without a comma the number counts as the height and
    // the width is 0, which PricesTablePage then refuses.
    width = comma == wxNOT_FOUND ? 0 : TextToInt(text.Left(comma));
    height = comma == wxNOT_FOUND ? TextToInt(text) : TextToInt(text.Mid(comma + 1));
}

struct PriceLine
{
    int group = 0;
    wxString articul;
    wxString name;
    int id = 0;
    wxString price;
};

struct PriceGroup
{
    int id = 0;
    int parent = 0; // 0 for a top-level group
    wxString name;
};

// Writes the list once per object: m_walked keeps the groups already passed, root included, so a
// second Write would leave the tree out.
class PriceListWriter
{
public:
    PriceListWriter(CReportEngine& engine, std::vector<PriceLine> lines, std::vector<PriceGroup> groups)
        : m_out(engine.GetOutput()), m_groups(std::move(groups))
    {
        // Lines keep the order of the query within their group, so the sorting by article number
        // done in SQL survives here.
        for (PriceLine& line : lines)
            m_byGroup[line.group].push_back(std::move(line));
    }

    void Write()
    {
        m_out.Write(U("<br><br><table width=\"100%\" cellspacing=0 cellpadding=3><tr><td><b>Артикул</b></td><td><b>"
                      "Наименование</b></td><td><b>Цена</b></td></tr>"));
        // Products of no group of the tree come first, without a heading.
        std::set<int> known;
        for (const PriceGroup& group : m_groups)
            known.insert(group.id);
        for (const auto& [group, lines] : m_byGroup)
            if (!known.count(group))
                WriteLines(lines);
        // Id 0 stands for the root above the top-level groups. It gets no heading and no lines
        // here, as WriteGroup asks for an id above 0.
        WriteGroup(0, wxString(), 0);
        m_out.Write("</table>");
    }

private:
    void WriteLines(const std::vector<PriceLine>& lines)
    {
        // The price goes in unescaped because PricesListPage formats it from a number; the article
        // number and the name are free text and are escaped.
        for (const PriceLine& line : lines)
            m_out.Write("<tr><td align=\"left\" width=\"15%\">" + HtmlEscape(line.articul) +
                        "</td><td align=\"left\" width=\"60%\">" +
                        wxString::Format("<a href=\"rc:OpenForm(products,ID=%d)\">", line.id) + HtmlEscape(line.name) +
                        "</a></td><td align=\"left\" width=\"25%\">" + line.price + "</td></tr>");
    }

    void WriteGroup(int id, const wxString& name, int depth)
    {
        // A group met again further down its own branch is not walked twice.
        if (!m_walked.insert(id).second)
            return;
        const auto found = m_byGroup.find(id);
        // A group without products gets no heading, but the walk still goes on to its subgroups,
        // which may have some.
        if (id > 0 && found != m_byGroup.end())
        {
            wxString indent;
            // Top-level groups come with depth 1 and so are indented by one step, their subgroups
            // by two.
            for (int i = 0; i < depth; ++i)
                indent += "&nbsp;&nbsp;&nbsp;&nbsp;";
            m_out.Write("<tr><td>&nbsp;</td><td COLSPAN=2 width=\"100%\"><b>" + indent + HtmlEscape(name) +
                        "</b></td></tr>");
            WriteLines(found->second);
        }
        // The whole list is searched at every level, so groups under one parent appear in the
        // order they were read. A group named as its own parent is passed over.
        for (const PriceGroup& group : m_groups)
            if (group.parent == id && group.id != id)
                WriteGroup(group.id, group.name, depth + 1);
    }

    CReportPageFile& m_out;
    std::vector<PriceGroup> m_groups;
    std::map<int, std::vector<PriceLine>> m_byGroup;
    std::set<int> m_walked;
};

} // namespace

// PricesListPage puts the name into its SQL between brackets, so this exact, case-sensitive match
// decides what may get there. A new price column has to be added here as well.
bool IsPriceListColumn(const wxString& column)
{
    for (const char* known : {"PriceRUR", "Price", "InnerPrice", "NormaRUR", "Norma"})
        if (column == known)
            return true;
    return false;
}

int PricesListPage(CReportEngine& engine, db::Recordset&, CReportComponentsSet&, CReportTableStylesSet&)
{
    const wxString products = ProductIdList(engine.GetParamValue("ProductList"));
    if (products.empty())
    {
        Refuse("Необходимо выбрать товары формирования ценников.");
        return 1;
    }
    const wxString column = engine.GetParamValue("PriceType");
    if (!IsPriceListColumn(column))
    {
        ReportError(FormatMessageText("re/unknown-price-column", column), __FILE__, __LINE__);
        return 1;
    }
    // ToCDouble expects a point as the decimal separator whatever the locale. An empty parameter
    // leaves the discount at 0.
    double discount = 0.0;
    engine.GetParamValue("Discount").ToCDouble(&discount);
    wxString sql = "SELECT [GroupID], [Articul], [Name], [ID], [" + column + "] FROM ProductsQueryNormaRUR WHERE [ID] IN (" +
                   products + ") ";
    // Services pass without stock. Other products need a stock row above zero at the chosen place,
    // whose id goes through TextToInt and so enters the SQL as a number.
    if (engine.GetParamValue("HaveStock") == "1")
        sql += wxString::Format(" AND (IsService=True OR EXISTS (SELECT * FROM StockBalance sb WHERE "
                                "sb.ProductArticul=Articul AND PlaceID=%d AND InStock>0)) ",
                                TextToInt(engine.GetParamValue("PlaceID")));
    sql += "ORDER BY [Articul]";

    db::Database& database = engine.GetDatabase();
    std::vector<PriceLine> lines;
    {
        db::Recordset rows(database);
        rows.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly | db::ForwardOnlyOption);
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            PriceLine line;
            // Fields are read by position, so these numbers must follow the order of the SELECT
            // list above.
            line.group = VariantToInt(rows.GetFieldValue(0));
            line.articul = VariantToText(rows.GetFieldValue(1));
            line.name = VariantToText(rows.GetFieldValue(2));
            line.id = VariantToInt(rows.GetFieldValue(3));
            // The parameter works as a signed percentage added to the price: with -10 a price of
            // 200 becomes 180.00, with 10 it becomes 220.00.
            line.price = wxString::FromCDouble(VariantToDouble(rows.GetFieldValue(4)) * (1.0 + discount / 100.0), 2);
            lines.push_back(std::move(line));
        }
    }
    std::vector<PriceGroup> groups;
    {
        db::Recordset rows(database);
        rows.Open(db::Recordset::OpenType::Snapshot, "SELECT ID, ParentID, Name FROM [ProductGroups]",
                  db::ReadOnly | db::ForwardOnlyOption);
        for (; !rows.IsEOF(); rows.MoveNext())
            groups.push_back({VariantToInt(rows.GetFieldValue(0)), VariantToInt(rows.GetFieldValue(1)),
                              VariantToText(rows.GetFieldValue(2))});
    }
    PriceListWriter(engine, std::move(lines), std::move(groups)).Write();
    return 0;
}

int PricesTablePage(CReportEngine& engine, db::Recordset&, CReportComponentsSet&, CReportTableStylesSet&)
{
    const wxString products = ProductIdList(engine.GetParamValue("ProductList"));
    if (products.empty())
    {
        Refuse("Необходимо выбрать товары формирования ценников.");
        return 1;
    }
    const wxString cellTemplate = Constant("%prices_table_template%");
    if (cellTemplate.empty())
    {
        Refuse("Не указан HTML шаблон ценника.\nПроверьте системную константу.");
        return 1;
    }
    int cellWidth = 0, cellHeight = 0, pageWidth = 0, pageHeight = 0;
    ReadSize(Constant("%prices_table_cellsize%"), cellWidth, cellHeight);
    ReadSize(Constant("%prices_table_pagesize%"), pageWidth, pageHeight);
    // A cell must fit the page at least once either way.
    const int columns = cellWidth > 0 ? pageWidth / cellWidth : 0;
    // Whole cells only: 60 by 40 mm cells on a 190 by 270 mm page give 3 columns and 6 rows, and
    // the rest of the page stays unused. The tests for zero also keep the division valid when a
    // constant is missing.
    const int rowsPerPage = cellHeight > 0 ? pageHeight / cellHeight : 0;
    if (columns <= 0 || rowsPerPage <= 0)
    {
        Refuse("Неверно указаны параметры вывода на печать ценников.\nПроверьте системные константы.");
        return 1;
    }

    CReportPageFile& out = engine.GetOutput();
    // The table is as wide as its cells together, 180 mm for three of 60, and the fixed layout
    // keeps long contents from widening a column.
    out.Write(wxString::Format("<table style=\"table-layout:fixed;width:%dmm\">", columns * cellWidth));
    for (int i = 0; i < columns; ++i)
        out.Write(wxString::Format("<COL WIDTH=\"%dmm\">", cellWidth));
    db::Recordset rows(engine.GetDatabase());
    rows.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM [ProductsQuery] WHERE [ID] IN (" + products + ")",
              db::ReadOnly | db::ForwardOnlyOption);
    // The columns the template names.
    std::vector<std::pair<int, wxString>> macros;
    // Looked up once before the products, so that a column the template does not use costs nothing
    // per tag.
    for (int i = 0; i < rows.GetFieldCount(); ++i)
    {
        const wxString macro = "%" + rows.GetFieldInfo(i).name + "%";
        if (cellTemplate.Contains(macro))
            macros.emplace_back(i, macro);
    }
    for (int page = 0; !rows.IsEOF(); ++page)
    {
        for (int row = 0; row < rowsPerPage && !rows.IsEOF(); ++row)
        {
            // The break belongs to the first row of a page and is left out on page 0, which would
            // otherwise begin with an empty sheet.
            out.Write(wxString::Format(page > 0 && row == 0 ? "<tr style=\"page-break-before:always;height:%dmm;\">"
                                                            : "<tr style=\"height:%dmm;\">",
                                       cellHeight));
            // MoveNext also runs after the last cell of a row, so the next row starts with the
            // next product. With 18 tags a page, 20 products give a second page of one row with
            // two cells.
            for (int column = 0; column < columns && !rows.IsEOF(); ++column, rows.MoveNext())
            {
                wxString cell = cellTemplate;
                // Field values are escaped, while the template itself is HTML and goes in as it
                // is.
                for (const auto& [index, macro] : macros)
                    cell.Replace(macro, HtmlEscape(VariantToText(rows.GetFieldValue(index))));
                out.Write("<td class=\"cell\">" + cell + "</td>\n");
            }
            out.Write("</tr>\n");
        }
    }
    out.Write("</table>");
    return 0;
}
