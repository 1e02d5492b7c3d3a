/*
 * Builds the HTML journal of one day: a month calendar, a grid with a row per time interval and a
 * column per master, visits as cards on it, totals below, and lists of visits that could not be
 * drawn. AppointmentsTablePage creates a JournalWriter; its Write reads the day's data and appends
 * markup to m_page, which the destructor hands to the engine. The order counts: lines are read
 * before the totals and cards that use them, and the lists come last because placing the visits
 * fills them. Vertical positions come from the CAppointmentTime rows.
 */
#include "reports/BookingJournal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <wx/filename.h>

#include "app/AppConst.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Xrc.h"
#include "reports/PageComputation.h"
#include "reports/PageText.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFlags.h"
#include "reports/ReportHandlers.h"
#include "reports/TableEditor.h"

namespace {

constexpr int kTimeColumnWidth = 60;
// The header box is 53 pixels high while the first row starts at 50, so it reaches three pixels
// into that row; WriteGrid writes it after the rows.
constexpr int kHeaderHeight = 53;
constexpr int kFirstRowTop = 50;
constexpr int kTotalsHeight = 30;
constexpr int kMinimumCardHeight = 15;
constexpr int kSecondsPerDay = 24 * 3600;

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

wxString Constant(const char* key)
{
    // Without a constants object the result is an empty text, so callers must be ready for a
    // constant that has no value.
    const CAppConst* constants = GetAppConstants();
    return constants ? constants->GetConstant(key) : wxString();
}

// Seconds after midnight of the moment's time of day, rounded to the nearest second.
int SecondOfDay(const ole::DateTime& moment)
{
    return moment.GetHour() * 3600 + moment.GetMinute() * 60 + moment.GetSecond();
}

// Amounts on the page: every digit a double holds that matters, never an exponent for money.
std::string Amount(double value)
{
    return DoubleToText(value).utf8_string();
}

// The address of a picture of the program's resources: the page file lies in a folder of its own.
std::string ImageUrl(const char* name)
{
    return wxFileName::FileNameToURL(wxFileName(ui::GetResourceFolder() + "/" + name)).utf8_string();
}

// "%H:%M" of seconds after midnight.
std::string ClockText(int second)
{
    char text[16];
    // Seconds are dropped, not rounded: 34259 gives 09:30. The remainders keep hours and minutes
    // to two digits each, which fits the buffer.
    std::snprintf(text, sizeof text, "%02d:%02d", second / 3600 % 100, second / 60 % 60);
    return text;
}

// The message texts and picture addresses a page repeats on every card, looked up once for the
// page: a busy day has hundreds of cards, and each lookup is a search of the message table.
struct CardTexts
{
    // The tooltips of the links that open and delete a card, escaped for an attribute.
    struct Links
    {
        std::string edit;
        std::string remove;
    };
    Links appointment{Escape("re/edit-appointment-card"), Escape("re/delete-appointment-card")};
    Links service{Escape("re/edit-service-card"), Escape("re/delete-service-card")};
    std::string number = Escape("common/number");
    std::string mastersNote = Escape("re/edit-masters-card");
    std::string editImage = ImageUrl("edit.gif");
    std::string deleteImage = ImageUrl("delete.gif");
    std::string goodsImage = ImageUrl("product_icon.gif");
    std::string servicesImage = ImageUrl("service_icon.gif");
    std::string lampImage = ImageUrl("lamp.gif");

    static std::string Escape(const char* key)
    {
        // Escaping happens here, once, so the stored texts can go straight into attributes through
        // %s or Put; escaping them again would garble the tooltips.
        PageText text;
        text.Escaped(GetMessageText(key));
        return text.Text();
    }
};

// The links that open and delete a visit's card, each a picture with its tooltip; the rows of the
// lists put their pictures to the left ("align=\"left\" ").
void WriteCardLinks(PageText& page, int visitId, const CardTexts& texts, const CardTexts::Links& titles,
                    const char* imageAttributes)
{
    page.Format("<a href=\"rc:PlanSaleSale(%d)\"><img %ssrc=\"%s\" title=\"%s\"></img></a>", visitId, imageAttributes,
                texts.editImage.c_str(), titles.edit.c_str());
    page.Format("<a href=\"rc:PlanSaleDelete(%d)\"><img %ssrc=\"%s\" title=\"%s\"></img></a>", visitId,
                imageAttributes, texts.deleteImage.c_str(), titles.remove.c_str());
}

// One line of a visit as the tooltips list it.
struct VisitLine
{
    wxString productName;
    double unitQuantity = 1.0;
    wxString unit;
    int isService = -1; // 1 service, 0 goods, -1 neither (a special line without a product)
    double income = 0.0;
};

// One row of the day's service cards of all masters, for the note of the client's other visits.
struct DayCard
{
    int id = 0;
    ole::DateTime time;
    int clientId = 0;
    int employeeId = 0;
    wxString employeeName;
};

// One row of SalesAppointmentsQuery. The counts choose the drawing: goods without services make a
// small goods card, anything else a full card, and countSales selects between the appointment and
// service tooltips. The product and service counts also limit how many lines a tooltip lists.
struct Visit
{
    int id = 0;
    ole::DateTime time;
    int clientId = 0;
    wxString clientName;
    int employeeId = 0;
    wxString productName;
    // Holds a length, not a moment: its time of day is the duration, so 1:30 means 5400 seconds.
    // It may be invalid, which WriteVisit treats as no length.
    ole::DateTime duration;
    wxString comments;
    double serviceSum = 0.0;
    double goodsSum = 0.0;
    int countSales = 0;
    int countService = 0;
    int countProduct = 0;
};

// The masters of the day. The three members are filled together by ReadMasters and must stay in
// step: columns[id] is the position of id in ids, and names has an entry for each id in ids.
struct Masters
{
    std::vector<int> ids;
    std::map<int, wxString> names;
    std::map<int, int> columns;

    bool Has(int id) const { return columns.count(id) != 0; }
};

// Holds the state of one page: the day, what the queries returned and the markup made so far. The
// engine is kept by reference and used again in the destructor, so it must outlive the writer.
class JournalWriter
{
public:
    explicit JournalWriter(CReportEngine& engine) : m_engine(engine), m_database(engine.GetDatabase()) {}
    // What was made of the page is written also when a failure ends the journal early.
    ~JournalWriter() { m_engine.GetOutput().Write(m_page.Text()); }

    int Write(db::Recordset& row);

private:
    wxString Literal(const ole::DateTime& day) const { return SqlDateLiteral(day); }

    int ReadShift();
    void ReadMasters();
    void ReadDayCards();
    void ReadLines();
    void ReadVisits(std::vector<Visit>& visits);
    bool ReadWorkingHours(int shiftId, int& begin, int& end, int& minutes);

    void WriteGrid(const std::vector<CAppointmentTime>& rows, int columnWidth, int tableWidth);
    void WriteTotals(int boxHeight, int columnWidth);
    void WriteNowLine(const std::vector<CAppointmentTime>& rows, int tableWidth);
    void WriteVisit(const Visit& visit, const std::vector<CAppointmentTime>& rows, int columnWidth);
    void WriteNotPlaced(int tableWidth);

    std::string ServiceList(int visitId, bool services, int count) const;
    void WriteMastersCardNote(PageText& page, const Visit& visit) const;
    std::string NotPlacedRow(const Visit& visit, const wxString& masterName) const;
    const wxString& OtherMasterName(int employeeId);

    CReportEngine& m_engine;
    db::Database& m_database;
    ole::DateTime m_day;
    wxString m_dayLiteral;
    // Midnight of the following day, used as the exclusive upper bound in the queries, so a visit
    // at 00:00 of the next day is left out.
    wxString m_nextLiteral;
    Masters m_masters;
    // Sorted by client and then by master, an order WriteMastersCardNote depends on.
    std::vector<DayCard> m_cards;
    std::map<int, std::vector<VisitLine>> m_lines; // by the visit's number, in the query's order
    // Sums are kept for the employees of the lines whether or not they have a column; WriteTotals
    // shows those of the day's masters.
    std::map<int, double> m_serviceTotals;         // by master
    std::map<int, double> m_goodsTotals;
    // The visits that are not drawn: outside working time (0), or of a master without a column (1).
    std::vector<std::string> m_notPlaced[2];
    PageText m_page;
    const CardTexts m_texts;
    std::map<int, wxString> m_otherMasters; // the names of masters without a column, once read
};

// Calendar is asked first, and WorkDays only when that gives 0. If the result is still 0 the day
// counts as having no shift: Write then shows a fixed text for the shift name, and
// ReadWorkingHours keeps the hours from the constants.
int JournalWriter::ReadShift()
{
    int shiftId = SelectInt(m_database, "SELECT SessionID FROM Calendar WHERE [Day]=" + m_dayLiteral);
    if (shiftId == 0)
        shiftId = SelectInt(m_database, "SELECT TOP 1 SessionID FROM WorkDays WHERE [Day]=" + m_dayLiteral);
    return shiftId;
}

// Columns follow the row order of WorkDaysQuery, as the statement asks for no sorting of its own.
void JournalWriter::ReadMasters()
{
    db::Recordset rows(m_database);
    rows.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM [WorkDaysQuery] WHERE Day=" + m_dayLiteral,
              db::ReadOnly | db::ForwardOnlyOption);
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        const int id = VariantToInt(rows.GetFieldValue("EmployeeID"));
        // A master listed twice for the day (two work-day rows) keeps the first column.
        if (m_masters.Has(id))
            continue;
        // The size is taken before the push, so the first master gets column 0. Swapping these two
        // lines would shift the columns by one.
        m_masters.columns[id] = static_cast<int>(m_masters.ids.size());
        m_masters.ids.push_back(id);
        m_masters.names[id] = VariantToText(rows.GetFieldValue("NameForList"));
    }
}

// Reads the day's cards in one go, so that the note on a card needs no query of its own. The left
// join keeps cards whose employee has no row in EmployeesQuery.
void JournalWriter::ReadDayCards()
{
    db::Recordset rows(m_database);
    rows.Open(db::Recordset::OpenType::Snapshot,
              "SELECT sm.ID, sm.Time, sm.ClientID, sm.EmployeeID, eq.NameForList FROM SalesMaster AS sm LEFT JOIN "
              "EmployeesQuery AS eq ON sm.EmployeeID = eq.ID WHERE Time>=" + m_dayLiteral + " AND Time<" +
                  m_nextLiteral + " ORDER BY ClientID, EmployeeID",
              db::ReadOnly | db::ForwardOnlyOption);
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        DayCard card;
        card.id = VariantToInt(rows.GetFieldValue(0));
        card.time = RowDate(rows.GetFieldValue(1));
        card.clientId = VariantToInt(rows.GetFieldValue(2));
        card.employeeId = VariantToInt(rows.GetFieldValue(3));
        card.employeeName = VariantToText(rows.GetFieldValue(4));
        m_cards.push_back(std::move(card));
    }
}

// Reads the lines of all visits of the day in one query, groups them by visit number for
// ServiceList and adds up the income per master on the way. WriteTotals and WriteVisit find
// nothing to show if this has not run.
void JournalWriter::ReadLines()
{
    db::Recordset rows(m_database);
    rows.Open(db::Recordset::OpenType::Snapshot,
              "SELECT [Number], [ProductName], [UnitQuantity], [PosUnit], [IsService], [Income], [EmployeeID] "
              "FROM [SalesReportQuery] WHERE (Time>=" + m_dayLiteral + " AND Time<" + m_nextLiteral + ")",
              db::ReadOnly | db::ForwardOnlyOption);
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        VisitLine line;
        line.productName = VariantToText(rows.GetFieldValue(1));
        line.unitQuantity = VariantToDouble(rows.GetFieldValue(2));
        line.unit = VariantToText(rows.GetFieldValue(3));
        const ole::Variant isService = rows.GetFieldValue(4);
        // Null and empty are tested before the conversion to bool, because they mean neither
        // service nor goods. Such a line keeps -1, adds to no total and appears in no tooltip.
        line.isService = isService.IsNull() || isService.IsEmpty() ? -1 : (OleVariantToBool(isService) ? 1 : 0);
        line.income = VariantToDouble(rows.GetFieldValue(5));
        const int employee = VariantToInt(rows.GetFieldValue(6));
        if (line.isService == 1)
            m_serviceTotals[employee] += line.income;
        else if (line.isService == 0)
            m_goodsTotals[employee] += line.income;
        // The line is moved away here, so the totals above have to use its income first.
        m_lines[VariantToInt(rows.GetFieldValue(0))].push_back(std::move(line));
    }
}

// Collects the visits before any is drawn. The recordset is closed on return, so it is no longer
// open when WriteVisit runs further queries through OtherMasterName.
void JournalWriter::ReadVisits(std::vector<Visit>& visits)
{
    db::Recordset rows(m_database);
    rows.Open(db::Recordset::OpenType::Snapshot,
              "SELECT * FROM [SalesAppointmentsQuery] WHERE (Time >= " + m_dayLiteral + ") AND (Time<" +
                  m_nextLiteral + ")",
              db::ReadOnly | db::ForwardOnlyOption);
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        Visit visit;
        visit.id = VariantToInt(rows.GetFieldValue("ID"));
        visit.time = RowDate(rows.GetFieldValue("Time"));
        visit.clientId = VariantToInt(rows.GetFieldValue("ClientID"));
        visit.clientName = VariantToText(rows.GetFieldValue("ClientNameForList"));
        visit.employeeId = VariantToInt(rows.GetFieldValue("EmployeeID"));
        visit.productName = VariantToText(rows.GetFieldValue("ProductName"));
        visit.duration = RowDate(rows.GetFieldValue("Duration"));
        visit.comments = VariantToText(rows.GetFieldValue("Comments"));
        visit.serviceSum = VariantToDouble(rows.GetFieldValue("SumServiceIncome"));
        visit.goodsSum = VariantToDouble(rows.GetFieldValue("SumProductIncome"));
        visit.countSales = VariantToInt(rows.GetFieldValue("CountSales"));
        visit.countService = VariantToInt(rows.GetFieldValue("CountService"));
        visit.countProduct = VariantToInt(rows.GetFieldValue("CountProduct"));
        visits.push_back(std::move(visit));
    }
}

// Begin and end of the working day in seconds and the row length in minutes; false when the
// constants (or the shift's hours) give no valid times or no positive length.
bool JournalWriter::ReadWorkingHours(int shiftId, int& begin, int& end, int& minutes)
{
    ole::DateTime from = ParseTimeText(Constant("%appointment_begin%"));
    ole::DateTime to = ParseTimeText(Constant("%appointment_end%"));
    if (shiftId != 0)
    {
        const wxString id = IntToText(shiftId);
        // Hours of the shift replace those of the constants and are whole hours. 30 December 1899
        // is day zero of OLE dates, so the value is a pure time of day: FromHour 9 becomes 32400
        // seconds.
        from = ole::DateTime(1899, 12, 30, SelectInt(m_database, "SELECT FromHour FROM Sessions WHERE ID=" + id), 0, 0);
        to = ole::DateTime(1899, 12, 30, SelectInt(m_database, "SELECT ToHour FROM Sessions WHERE ID=" + id), 0, 0);
    }
    // The row length comes from the constants even when a shift supplies the hours.
    minutes = TextToInt(Constant("%appointment_interval%"));
    if (minutes <= 0 || !from.IsValid() || !to.IsValid())
        return false;
    // An end that is not after the begin still passes here; MakeAppointmentRows then returns no
    // rows and Write shows its message for that. On false, begin and end keep the caller's values.
    begin = SecondOfDay(from);
    end = SecondOfDay(to);
    return true;
}

// Returns 0 when the journal was written to its end and 1 when it stopped at a message for the
// user. In the second case the page holds what was put before the message.
int JournalWriter::Write(db::Recordset& row)
{
    // The day is read as a date, whatever text the row carries beside it.
    ole::DateTime day = RowDate(row.GetFieldValue("dateDay"));
    // strDay is the second choice and today the last, so the day is valid before the literals are
    // built from it.
    if (!day.IsValid())
        day = RowDate(row.GetFieldValue("strDay"));
    if (!day.IsValid())
        day = ole::DateTime::Today();
    // The time of day is cut off, so the literals cover the whole day and WriteNowLine can compare
    // m_day with today's date.
    m_day = DatePart(day);
    m_dayLiteral = Literal(m_day);
    m_nextLiteral = Literal(m_day + 1.0);

    const int shiftId = ReadShift();
    const wxString shiftName = shiftId != 0 ? SelectString(m_database, "SELECT Name FROM Sessions WHERE ID=" +
                                                                           IntToText(shiftId))
                                            : U("не указан!");
    m_page.Put("<script>document.all.SessionName.innerHTML = \"");
    // The order of the two escapes matters: the name is first made safe for HTML, which innerHTML
    // parses, and the result is then escaped for the script string that carries it.
    m_page.Put(EscapeScriptString(HtmlEscape(shiftName)));
    m_page.Put("\";</script>");
    const int tableWidth = TextToInt(Constant("%plan_sales_table_width%"));
    // Put before the checks below, so the user can move to another day even when this one has no
    // masters or no valid hours.
    m_page.Put(GetMonthCalendar(m_day, tableWidth));

    ReadMasters();
    ReadDayCards();
    // Besides showing the message, this return keeps the number of masters above zero for the
    // division that gives the column width.
    if (m_masters.ids.empty())
    {
        m_page.Put("<p>Не сформирована смена</p><div id=\"main\"></div>");
        return 1;
    }
    m_page.Put("<br>");

    int begin = 0, end = 0, minutes = 0;
    if (!ReadWorkingHours(shiftId, begin, end, minutes))
    {
        m_page.Put("<p>Неверно указаны константы временных интервалов журнала.</p>");
        return 1;
    }
    const int cellHeight = TextToInt(Constant("%plan_sales_cell_height%"));
    const std::vector<CAppointmentTime> rows = MakeAppointmentRows(begin, end, minutes, cellHeight);
    if (rows.empty())
    {
        m_page.Put("<p>Не заданы временные интервалы</p>");
        return 1;
    }

    // Whole-number division: a table of 900 pixels with 4 masters gives (900 - 60) / 4 = 210. A
    // remainder stays unused at the right edge.
    const int columnWidth = (tableWidth - kTimeColumnWidth) / static_cast<int>(m_masters.ids.size());
    // The 140 pixels are the 50 above the first row plus 90 that WriteTotals counts back from the
    // bottom. With 20 rows of 30 pixels the box is 740 high and the totals start at 650, right
    // where the last row ends. Change these numbers together.
    const int boxHeight = static_cast<int>(rows.size()) * cellHeight + 140;
    m_page.Format("<div class=\"big_box\" style=\"position: relative; width: %dpx; height: %dpx;\">", tableWidth,
                  boxHeight);
    WriteGrid(rows, columnWidth, tableWidth);
    // Must come before WriteTotals, which prints the sums gathered here, and before the cards,
    // whose tooltips list the lines.
    ReadLines();
    WriteTotals(boxHeight, columnWidth);
    WriteNowLine(rows, tableWidth);

    std::vector<Visit> visits;
    ReadVisits(visits);
    for (const Visit& visit : visits)
        WriteVisit(visit, rows, columnWidth);
    // Ends the positioned box, so the lists of visits that were not drawn follow below it in
    // normal page flow.
    m_page.Put("</div>\n");
    WriteNotPlaced(tableWidth);
    return 0;
}

// Writes the time column and one clickable cell per row and master, then the header with the
// names. A cell's link carries the master's ID and the start of its row, which is what a new card
// needs.
void JournalWriter::WriteGrid(const std::vector<CAppointmentTime>& rows, int columnWidth, int tableWidth)
{
    for (const CAppointmentTime& row : rows)
    {
        const std::string time = ClockText(row.from);
        m_page.Format("<div class=\"cell\" style=\"position: absolute; width: %dpx; height: %dpx; left: %dpx; top: "
                      "%dpx \">\n%s\n</div>\n",
                      kTimeColumnWidth, row.height, 0, row.top, time.c_str());
        char slot[32];
        // The slot is four digits of the year, then two each for month, day, hour, minute and
        // second; a row starting at 9:30 ends in 093000. The remainders hold the widths fixed, so
        // readers of the link can rely on positions.
        std::snprintf(slot, sizeof slot, "%04d%02d%02d%02d%02d%02d", m_day.GetYear() % 10000, m_day.GetMonth(),
                      m_day.GetDay(), row.from / 3600 % 100, row.from / 60 % 60, row.from % 60);
        for (size_t j = 0; j < m_masters.ids.size(); ++j)
            m_page.Format("<div onClick=\"window.navigate('rc:PlanSaleNew(%d, %s)')\" class=\"cell\" style=\"position: "
                          "absolute; width: %dpx; height: %dpx; left: %dpx; top: %dpx\" title=\"Записать клиента на "
                          "%s\">\n</div>\n",
                          m_masters.ids[j], slot, columnWidth, row.height,
                          kTimeColumnWidth + static_cast<int>(j) * columnWidth, row.top, time.c_str());
    }
    m_page.Format("<div class=\"tab_head\" style=\"position: absolute; width: %dpx; height: %dpx; left: %dpx; top: "
                  "%dpx\">&nbsp;</div>\n",
                  kTimeColumnWidth, kHeaderHeight, 0, 0);
    m_page.Format("<div id=\"main\" class=\"header_box\" style=\"position: absolute; left : %dpx; width: %dpx; height: "
                  "%dpx; top : %dpx\">",
                  kTimeColumnWidth, tableWidth - kTimeColumnWidth, kHeaderHeight, 0);
    for (size_t j = 0; j < m_masters.ids.size(); ++j)
    {
        // These cells sit inside the header box, which itself starts at the time column's width,
        // so their left edge is the column number times the width without adding the 60 pixels
        // again.
        m_page.Format("<div class=\"tab_head\" style=\"position: absolute; width: %dpx; height: %dpx; left: %dpx; top: "
                      "%dpx;overflow:hidden\">",
                      columnWidth, kHeaderHeight, static_cast<int>(j) * columnWidth, 0);
        m_page.Escaped(m_masters.names[m_masters.ids[j]]);
        m_page.Put("</div>\n");
    }
    m_page.Put("</div>\n");
}

// Writes two rows of sums, services above goods, with the same left edges and widths as the grid's
// columns.
void JournalWriter::WriteTotals(int boxHeight, int columnWidth)
{
    const struct
    {
        const char* label;
        const std::map<int, double>* sums;
        int top;
        // Ends the opening div tag, which the format leaves open after the style attribute;
        // without it the amount would become part of the tag.
        const char* close;
    } kinds[] = {{"re/total-for-services", &m_serviceTotals, boxHeight - 90, " >"},
                 {"re/total-for-goods", &m_goodsTotals, boxHeight - 90 + kTotalsHeight, ">"}};
    for (const auto& kind : kinds)
    {
        m_page.Format("<div class=\"tab_foot\" style=\"position: absolute; width: %dpx; height: %dpx; left: %dpx; top: "
                      "%dpx\">",
                      kTimeColumnWidth, kTotalsHeight, 0, kind.top);
        m_page.Escaped(GetMessageText(kind.label));
        m_page.Put("</div>\n");
        for (size_t j = 0; j < m_masters.ids.size(); ++j)
        {
            // A master without lines of this kind has no entry and gets a blank cell rather than a
            // zero. Using find instead of the index operator also avoids adding entries to the
            // map.
            const auto found = kind.sums->find(m_masters.ids[j]);
            m_page.Format("<div class=\"tab_foot\" style=\"position: absolute; width: %dpx; height: %dpx; left: %dpx; "
                          "top: %dpx\"%s%s</div>\n",
                          columnWidth, kTotalsHeight, kTimeColumnWidth + static_cast<int>(j) * columnWidth, kind.top,
                          kind.close, found != kind.sums->end() ? Amount(found->second).c_str() : "&nbsp;");
        }
    }
}

// Draws the current time as a thin line across the table, when the shown day is today and the
// moment falls within a row. Outside the rows nothing is drawn.
void JournalWriter::WriteNowLine(const std::vector<CAppointmentTime>& rows, int tableWidth)
{
    const ole::DateTime now = ole::DateTime::Now();
    if (DatePart(now) != m_day)
        return;
    const int second = SecondOfDay(now);
    for (const CAppointmentTime& row : rows)
    {
        if (!row.ContainsSecond(second))
            continue;
        // The line sticks out three pixels on both sides, hence the extra 6 in width and the left
        // of -3. Being two pixels high, it starts one pixel above the exact offset: a row top of
        // 50 and an offset of 13 give 62.
        m_page.Format("<div class=\"now_line\" style=\"position: absolute; width: %dpx; height: %dpx; left: %dpx; top: "
                      "%dpx\"></div>\n",
                      tableWidth + 6, 2, -3, row.OffsetOf(second) + row.top - 1);
        return;
    }
}

// Builds the tooltip text of a visit: its services or its goods in the query's order, one per line
// and at most count of them. The result is already escaped, so callers insert it into a title
// attribute as it is. A visit without lines gives an empty text.
std::string JournalWriter::ServiceList(int visitId, bool services, int count) const
{
    PageText list;
    const auto found = m_lines.find(visitId);
    if (found == m_lines.end())
        return std::string();
    int listed = 0;
    for (const VisitLine& line : found->second)
    {
        if (listed >= count)
            break;
        // Lines marked -1 fail both tests and are passed over without using up the count.
        if (services ? line.isService != 1 : line.isService != 0)
            continue;
        if (listed > 0)
            list.Put("\n");
        list.Escaped(line.productName);
        // A quantity of exactly 1 is left out as the normal case. Others follow the name with one
        // decimal and the unit, so 2 with the unit ml reads 2.0ml.
        if (line.unitQuantity != 1.0)
        {
            list.Format(" %.1f", line.unitQuantity);
            list.Escaped(line.unit);
            list.Put(" ");
        }
        ++listed;
    }
    return list.Text();
}

// Adds a lamp picture whose tooltip lists the same client's cards with other masters on this day.
// It relies on the order of m_cards: cards of one master stand together, so the name is written
// once, when the master changes.
void JournalWriter::WriteMastersCardNote(PageText& page, const Visit& visit) const
{
    PageText note;
    int previousMaster = 0;
    bool any = false;
    for (const DayCard& card : m_cards)
    {
        // Leaves out the visit itself, other clients' cards and further cards with the same
        // master, which the user already sees in this column.
        if (card.id == visit.id || card.clientId != visit.clientId || card.employeeId == visit.employeeId)
            continue;
        // The flag is needed beside the comparison: previousMaster starts at 0, and a first card
        // with employee 0 would otherwise lose its heading.
        if (!any || card.employeeId != previousMaster)
        {
            note.Put("\n");
            note.Escaped(card.employeeName);
        }
        note.Format("\n № %d( %s )", card.id, ClockText(SecondOfDay(card.time)).c_str());
        previousMaster = card.employeeId;
        any = true;
    }
    // The note is collected apart from the page so that no picture appears when nothing was found.
    if (!any)
        return;
    page.Format("<img src=\"%s\" title=\"", m_texts.lampImage.c_str());
    page.Put(m_texts.mastersNote);
    page.Put("\n");
    page.Put(note.Text());
    page.Put("\"></img>");
}

// Looks up a name once per master and keeps it, as one such master may have many cards. Masters
// with a column never come here; ReadMasters has their names.
const wxString& JournalWriter::OtherMasterName(int employeeId)
{
    const auto found = m_otherMasters.find(employeeId);
    if (found != m_otherMasters.end())
        return found->second;
    // The returned reference stays valid while later names are added, because inserting into a
    // std::map does not move its elements.
    return m_otherMasters[employeeId] =
               SelectString(m_database, "SELECT NameForList FROM EmployeesQuery WHERE ID=" + IntToText(employeeId));
}

// Makes the table row as text instead of writing it to the page, since at this point the page is
// still inside the grid's box. WriteNotPlaced puts the collected rows out later.
std::string JournalWriter::NotPlacedRow(const Visit& visit, const wxString& masterName) const
{
    PageText row;
    row.Format("<tr><td class=\"cell_border\">%d</td><td class=\"cell_border\">%s</td><td class=\"cell_border\">",
               visit.id, ClockText(SecondOfDay(visit.time)).c_str());
    row.Escaped(masterName);
    row.Put("</td><td class=\"cell_border\">");
    row.Escaped(visit.clientName);
    row.Put("</td><td class=\"cell_border\">");
    // An empty cell gets a non-breaking space so that it still has content to carry its border;
    // the positions cell below does the same.
    if (visit.comments.empty() && visit.productName.empty())
        row.Put("&nbsp;");
    else
        row.Escaped(visit.comments + visit.productName);
    row.Put("</td><td class=\"cell_border\"><div>");
    if (visit.countProduct > 0)
        row.Format("<nobr><span title=\"%s\"><img src=\"%s\"></img>%sр </span></nobr><br>\n",
                   ServiceList(visit.id, false, visit.countProduct).c_str(), m_texts.goodsImage.c_str(),
                   Amount(visit.goodsSum).c_str());
    if (visit.countService > 0)
        row.Format("<nobr><span title=\"%s\"><img src=\"%s\"></img>%sр </span></nobr>\n",
                   ServiceList(visit.id, true, visit.countService).c_str(), m_texts.servicesImage.c_str(),
                   Amount(visit.serviceSum).c_str());
    if (visit.countProduct <= 0 && visit.countService <= 0)
        row.Put("&nbsp;");
    row.Put("</div>\n</td><td class=\"cell_border\">");
    WriteCardLinks(row, visit.id, m_texts, m_texts.service, "align=\"left\" ");
    row.Put("</td></tr>");
    return row.Text();
}

// Finds the rows that hold the visit's start and end, turns them into pixels and draws either a
// small goods card or a full one. Visits that do not fit the rows, or whose master has no column,
// go to m_notPlaced instead.
void JournalWriter::WriteVisit(const Visit& visit, const std::vector<CAppointmentTime>& rows, int columnWidth)
{
    const int start = SecondOfDay(visit.time);
    int end = start;
    // A visit without a length (or of no length) is drawn at its start.
    if (visit.duration.IsValid() && SecondOfDay(visit.duration) > 0)
        end = start + SecondOfDay(visit.duration) - 1;

    const CAppointmentTime* startRow = nullptr;
    const CAppointmentTime* endRow = nullptr;
    for (const CAppointmentTime& row : rows)
    {
        if (!startRow && row.ContainsSecond(start))
            startRow = &row;
        // The end is sought from the start's row onwards, which works because rows are in time
        // order; both may be the same row. A visit that runs past the last row finds no end and is
        // treated as outside working time, even if it began within it.
        if (startRow && row.ContainsSecond(end))
        {
            endRow = &row;
            break;
        }
    }
    const bool hasColumn = m_masters.Has(visit.employeeId);
    if (!startRow || !endRow)
    {
        // Outside working time: listed only for a master of the day.
        if (hasColumn)
            m_notPlaced[0].push_back(NotPlacedRow(visit, m_masters.names.at(visit.employeeId)));
        return;
    }
    // With a row top of 50, a height of 40 and half-hour rows, a visit filling the first row
    // starts at offset 0 and ends at offset 39, since 1799 seconds give 39.98. So y1 is 49, y2 is
    // 89 and the height 40.
    const int y1 = startRow->OffsetOf(start) + startRow->top - 1;
    const int y2 = endRow->OffsetOf(end) + endRow->top;
    // A visit without a length would be one pixel high; the minimum of 15 keeps its card visible
    // and clickable.
    const int height = std::max(y2 - y1, kMinimumCardHeight);
    // Reached only by visits within the rows, so this list holds those whose sole obstacle is the
    // missing column.
    if (!hasColumn)
    {
        m_notPlaced[1].push_back(NotPlacedRow(visit, OtherMasterName(visit.employeeId)));
        return;
    }

    // Three pixels in from the column's edge. With columns of 210, the third master's cards start
    // at 60 + 2 * 210 + 3 = 483.
    const int left = kTimeColumnWidth + m_masters.columns.at(visit.employeeId) * columnWidth + 3;
    // A sale of goods alone takes no time slot: its card has no fixed size, sits near the right
    // edge of the column and has a z-index of 2 to lie over the visit cards. In the example above
    // its left edge is 483 + 193 - 30 = 646.
    if (visit.countProduct > 0 && visit.countService <= 0)
    {
        const std::string goods = ServiceList(visit.id, false, visit.countProduct);
        m_page.Format("<div onclick=\"click_card(this)\"  class=\"task_product\"  style=\"z-index: 2; position: "
                      "absolute; left: %dpx; top: %dpx\">\n",
                      left + (columnWidth - 17) - 30, y1);
        m_page.Format("<span title=\"%s\"><a href=\"rc:PlanSaleSale(%d)\"><img src=\"%s\" title=\"%s\"></img></a>%sр",
                      goods.c_str(), visit.id, m_texts.goodsImage.c_str(), goods.c_str(), Amount(visit.goodsSum).c_str());
        if (visit.countProduct > 1)
            m_page.Format(" (%dп)", visit.countProduct);
        m_page.Put("</span></div>\n");
        return;
    }

    // A card with no sales counts as a booking and gets the tooltips for appointments; otherwise
    // those for services.
    const bool booking = visit.countSales <= 0;
    m_page.Format("<div onclick=\"click_card(this)\" class=\"task\" style=\"position: absolute; width: %dpx; height: "
                  "%dpx; left: %dpx; top: %dpx\">\n",
                  columnWidth - 17, height, left, y1);
    m_page.Format("<table style=\"width: 100%%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td align=\"left\">\n%s%d\n"
                  "</td><td align=\"right\">\n",
                  m_texts.number.c_str(), visit.id);
    WriteMastersCardNote(m_page, visit);
    WriteCardLinks(m_page, visit.id, m_texts, booking ? m_texts.appointment : m_texts.service, "");
    m_page.Put("</td></tr></table>\n");
    for (const wxString* line : {&visit.clientName, &visit.productName, &visit.comments})
    {
        // The client line is written even when empty, so a card has at least one line; product and
        // comments are dropped when they have no text.
        if (line != &visit.clientName && line->empty())
            continue;
        m_page.Put("<div class=\"task_line\">");
        m_page.Escaped(*line);
        m_page.Put("</div>\n");
    }
    // Writes one sum with its picture and tooltip, and the number of positions when there is more
    // than one. It captures by reference and is called only within this method.
    const auto sum = [&](bool services, double amount, int count) {
        m_page.Format("<nobr><span title=\"%s\"><img src=\"%s\"></img>%sр",
                      ServiceList(visit.id, services, count).c_str(),
                      (services ? m_texts.servicesImage : m_texts.goodsImage).c_str(), Amount(amount).c_str());
        if (count > 1)
            m_page.Format(" (%dп)", count);
        m_page.Put("</span></nobr>\n");
    };
    if (visit.countService > 0)
        sum(true, visit.serviceSum, visit.countService);
    if (visit.countProduct > 0)
        sum(false, visit.goodsSum, visit.countProduct);
    m_page.Put("</div>\n");
}

// Writes nothing when both lists are empty. Otherwise the script also fills the out_sales_warning
// element, which draws attention to cards that are missing from the grid, and the anchor marks the
// spot where their lists begin.
void JournalWriter::WriteNotPlaced(int tableWidth)
{
    if (m_notPlaced[0].empty() && m_notPlaced[1].empty())
        return;
    m_page.Put("<a name=\"out_sales_table\"></a><script>document.all.out_sales_warning.innerHTML = \"* есть карточки, "
               "не вошедшие в смену\";</script>");
    // The headings stand in the order of the m_notPlaced indexes: 0 for outside working time, 1
    // for masters without a column.
    const char* headings[2] = {"<b>Карточки не вошедшие в рабочее время:</b><br><br>",
                               "<br><b>Карточки мастеров, не входящих в смену:</b><br><br>"};
    for (int kind = 0; kind < 2; ++kind)
    {
        if (m_notPlaced[kind].empty())
            continue;
        m_page.Put(headings[kind]);
        m_page.Format("<table class=\"table_border\" style=\"width: %dpx\" cellspacing=\"0\" cellpadding=\"4\">",
                      tableWidth);
        // Put rather than Format, because the widths contain single percent signs that Format
        // would read as conversions.
        m_page.Put("<tr><td class=\"cell_border\" style=\"width:10%\"><strong>№</strong></td><td class=\"cell_border\" "
                   "style=\"width:8%\"><strong>Время</strong></td><td class=\"cell_border\" style=\"width:25%\"><strong>"
                   "Мастер</strong></td><td class=\"cell_border\" style=\"width:25%\"><strong>Клиент</strong></td><td "
                   "class=\"cell_border\" style=\"width:20%\"><strong>Вид услуги/Примечание</strong></td><td "
                   "class=\"cell_border\" ><strong>Позиции</strong></td><td class=\"cell_border\" ><strong>&nbsp;"
                   "</strong></td></tr>");
        for (const std::string& row : m_notPlaced[kind])
            m_page.Put(row);
        m_page.Put("</table>");
    }
}

} // namespace

// An empty or reversed time range gets a scale of 0 instead of a division by zero, and OffsetOf
// then yields 0. The scale is computed from the parameters, so it does not depend on the order in
// which the members are declared.
CAppointmentTime::CAppointmentTime(int fromSecond, int toSecond, int rowHeight, int rowTop)
    : from(fromSecond), to(toSecond), height(rowHeight),
      pixelsPerSecond(toSecond > fromSecond ? double(rowHeight) / (toSecond - fromSecond) : 0.0), top(rowTop)
{
}

bool CAppointmentTime::Contains(const ole::DateTime& moment) const
{
    // Compares the time of day alone; the date of the moment plays no part.
    return ContainsSecond(SecondOfDay(moment));
}

int CAppointmentTime::OffsetOf(int second) const
{
    // The fraction is cut off: 600 seconds into a half-hour row of 40 pixels give 13.33 and so 13.
    // The result counts from the row's top, which callers have to add.
    return static_cast<int>(pixelsPerSecond * (second - from));
}

// Cuts the working day into rows of equal pixel height, stacked without gaps from kFirstRowTop.
// From 9:00 to 18:20 with 60 minutes there are ten rows, the last covering only 20 minutes, so its
// scale is three times that of the others.
std::vector<CAppointmentTime> MakeAppointmentRows(int beginSecond, int endSecond, int minutes, int cellHeight)
{
    std::vector<CAppointmentTime> rows;
    // A step of zero would never advance the loop below, so no rows are made.
    if (minutes <= 0)
        return rows;
    const int step = minutes * 60;
    // Stops at the end's hour and minute, or past the end.
    for (int current = beginSecond; current / 60 != endSecond / 60 && current < endSecond;)
    {
        const int to = std::min(current + step, endSecond);
        rows.emplace_back(current, to, cellHeight, kFirstRowTop + static_cast<int>(rows.size()) * cellHeight);
        current = to;
    }
    return rows;
}

// Draws the month of the shown day as a table of links that open the journal for the chosen day,
// with arrows to the previous and next month. The left edge is computed from the table width, to
// sit at its right side.
wxString GetMonthCalendar(const ole::DateTime& shownDay, int tableWidth)
{
    const ole::DateTime day = DatePart(shownDay);
    const ole::DateTime today = ole::DateTime::Today();
    const ole::DateTime first(day.GetYear(), day.GetMonth(), 1);
    // Gives the days from Monday to the first of the month, with Sunday as day 1: a Wednesday is
    // 4, and (4 + 5) % 7 = 2, so the table starts two days earlier. A Sunday gives 6, a Monday 0.
    const int offset = (first.GetDayOfWeek() + 5) % 7;
    const ole::DateTime start = first - offset;
    const auto literal = [](const ole::DateTime& date) { return SqlDateLiteral(date).utf8_string(); };

    PageText text;
    text.Format("<table  cellspacing=0 style = \"border-top:1 solid gray; border-left:1 solid gray;border-bottom:1 "
                "solid gray; border-right: 1 solid gray;position: absolute; top: 45px; left: %ipx;\">\n",
                tableWidth - 105);
    text.Format("<tr style=\"background-color:#FFF0E0;\"><td class=\"day_cell\"><a class=\"day_a\" "
                "href=\"rc:ReportThisWindow(plan_sales,%s)\">&lt;&lt;</a></td><td class=\"day_cell\" colspan=5 ><b>",
                literal(AddMonths(day, -1)).c_str());
    text.Escaped(MonthName(day.GetMonth()));
    text.Format("</td><td class=\"day_cell\"><a class=\"day_a\" href=\"rc:ReportThisWindow(plan_sales,%s)\">&gt;&gt;"
                "</td></tr>",
                literal(AddMonths(day, 1)).c_str());
    text.Put("<tr style=\"background-color:#FFF0E0;\">");
    // Same Monday-first order as the cells below; 7 and 1, Saturday and Sunday, are coloured red.
    for (const int weekDay : {2, 3, 4, 5, 6, 7, 1})
    {
        text.Format("<td class=\"day_cell\" %s>", weekDay == 7 || weekDay == 1 ? "style=\"color:red\"" : "");
        text.Escaped(WeekDayName(weekDay, true));
        text.Put("</td>");
    }
    text.Put("</tr>");
    // Six weeks are enough for any month: at most 6 leading days and 31 of its own make 37 of the
    // 42 cells. The rest show days of the neighbouring months.
    for (int week = 0; week < 6; ++week)
    {
        text.Put(" <tr>");
        for (int weekDay = 0; weekDay < 7; ++weekDay)
        {
            const ole::DateTime cell = start + (week * 7 + weekDay);
            const char* cellClass = cell == today ? "day_cell_current" : "day_cell";
            // The month is compared first, because the day number alone would also mark the same
            // number in a neighbouring month as the shown day. Today is marked separately, through
            // the cell's class.
            const char* linkClass = cell.GetMonth() != day.GetMonth() || cell.GetYear() != day.GetYear() ? "day_p"
                                    : cell.GetDay() == day.GetDay()                                      ? "day_c"
                                                                                                         : "day_a";
            text.Format("<td class=\"%s\"><a class=\"%s\" href=\"rc:ReportThisWindow(plan_sales,%s)\">%d</a></td>",
                        cellClass, linkClass, literal(cell).c_str(), cell.GetDay());
        }
        text.Put("</tr>\n");
    }
    text.Put("</table>\n");
    return wxString::FromUTF8(text.Text());
}

// Entry point for the report engine; returns what Write returned, or 0 after an exception.
int AppointmentsTablePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet&, CReportTableStylesSet&)
{
    try
    {
        // Declared inside the try block on purpose of order: unwinding destroys the writer, and so
        // writes the partial page, before a handler runs.
        JournalWriter writer(engine);
        return writer.Write(row);
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("re/errors/in-appoitments-table"), "ReportEngine", __FILE__, __LINE__);
    }
    catch (const CUserException&)
    {
    }
    return 0;
}
