// The service card's header without a window: the header to and from its [SalesMaster] row, the
// special lines and the total, the lookups of client, master and kind of service, the scanned
// client card and the client information, on the line fixture's card 40.
#include <gtest/gtest.h>

#include "LineDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "app/Options.h"
#include "database/tools/DatabaseText.h"
#include "platform/db/Recordset.h"
#include "records/RecSpinCtrl.h"
#include "service/ReservHeader.h"
#include "service/ReservLookups.h"
#include "service/ReservTotals.h"
#include "tests/support/SchemaDatabase.h"

namespace {

// Expected texts hold Cyrillic, so they are decoded explicitly as UTF-8; wxString's implicit
// constructor from a char pointer would use the current locale's encoding instead.
wxString Utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

// Shared ground for the header and lookup tests: a line database with the employee queries and a
// few people whose codes are chosen to be awkward. Each test gets a new fixture object, so a test
// may change card 40 freely without affecting the next one.
class ReservFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The saved queries are created from the SQL files in the source tree, so the tests run
        // against the same text as the program's database. One statement per file is taken; at(0)
        // throws if a file yields none, which fails the test at set-up.
        for (const char* query : {"EmployeesQuery", "EmployeesQueryWork"})
        {
            const auto statements = dbtext::SplitStatements(
                testsupport::ReadTextFile(testsupport::SourceDir() + "/database/queries/" + query + ".sql"));
            m_db.Get().CreateQueryDef(query, wxString::FromUTF8(statements.at(0)));
        }
        // The codes carry the edge cases of the lookups. M1 is contained in M12, so an exact match
        // must win over a partial one. O'K* and D'Arc hold a quote that has to be doubled in SQL,
        // and 10* and O'K* hold a star that must not act as a wildcard. Row 9 is the one marked
        // IsInner.
        for (const char* row : {
                 "INSERT INTO Employees (ID, Code, LastName, FirstName) VALUES (3, 'M1', 'Иванова', 'Мария')",
                 "INSERT INTO Employees (ID, Code, LastName, FirstName) VALUES (4, 'M12', 'Петрова', 'Ольга')",
                 "INSERT INTO Employees (ID, Code, LastName, FirstName) VALUES (5, 'O''K*', 'Смирнова', 'Анна')",
                 "INSERT INTO Clients (ID, Code, LastName, IsInner, ScanCode) VALUES (9, 'IN', 'Внутренний', True, "
                 "Null)",
                 "INSERT INTO Clients (ID, Code, LastName, ScanCode, Discount) VALUES (10, '10*', 'Вера', "
                 "'CL0010', 0.075)",
                 "INSERT INTO Clients (ID, Code, LastName) VALUES (11, 'D''Arc', 'Жанна')",
             })
            m_db.Execute(row);
        // Client 7 is the client of card 40, so it gets a scan code next to that of client 10.
        m_db.Get().Execute("UPDATE Clients SET ScanCode='CL0007' WHERE ID=7");
    }

    // Opens a new recordset on the card's row at each call, so a test that has written the row can
    // read back what was stored rather than what an older recordset holds. The caller owns the
    // result. The WHERE is appended at the end, so the option's query must not already end in a
    // WHERE or ORDER BY.
    std::unique_ptr<db::Recordset> Master(int id = LineDatabase::kCard)
    {
        auto master = std::make_unique<db::Recordset>(m_db.Get());
        master->Open(db::Recordset::OpenType::Dynaset, ReadOption("ReservMasterQuery") + " WHERE sm.ID=" + IntToText(id));
        return master;
    }

    LineDatabase m_db;
};

// --- the header and its row -----------------------------------------------------------------

TEST_F(ReservFormTest, ASaleTypeThatIsMissingReadsAsTheOrdinarySale)
{
    // The column counts sale types from 1 and the header's index counts from 0, so a stored 2
    // reads as 1 and a stored 5 as 4. Null, 0 and negative values have no index of their own and
    // fall back to 0.
    for (const auto& [stored, index] : std::vector<std::pair<const char*, int>>{
             {"Null", 0}, {"0", 0}, {"-3", 0}, {"1", 0}, {"2", 1}, {"5", 4}})
    {
        m_db.Execute(wxString("UPDATE SalesMaster SET SaleType=") + stored + " WHERE ID=40");
        auto master = Master();
        EXPECT_EQ(ReadReservHeader(*master, false).saleTypeIndex, index) << stored;
    }
    // The type is missing again, but this time the header is also written back: reading gives
    // index 0, and writing stores index plus one, so the Null becomes a 1.
    m_db.Execute("UPDATE SalesMaster SET SaleType=Null, EmployeeID=3, Time=#3/15/2011 10:30:00# WHERE ID=40");
    auto master = Master();
    ReservHeader header = ReadReservHeader(*master, false);
    EXPECT_EQ(header.client, 7);
    EXPECT_EQ(header.clientCode, "7");
    EXPECT_EQ(header.masterCode, "M1");
    // The recordset must be in edit mode before the header is written into its fields, and nothing
    // reaches the table until Update.
    master->Edit();
    WriteReservHeader(*master, header, false, 9, 0, wxString());
    master->Update();
    EXPECT_EQ(m_db.Count("SELECT SaleType FROM SalesMaster WHERE ID=40"), 1);
}

// A shop day can run past midnight, so a start up to and including the end-of-day time is booked
// on the previous date. With an end of 03:00, a start at 3:00 on the 15th belongs to the 14th and
// one at 3:01 to the 15th.
TEST_F(ReservFormTest, TheAccountingDayIsTheDayBeforeForAStartAtOrBeforeTheEndOfDay)
{
    struct Case
    {
        int hour, minute;
        const char* endOfDay;
        int day;
    };
    // An empty end of day acts as 00:00, so exactly midnight still goes to the 14th while 0:01
    // does not. "0300" is read without its colon as 03:00. "25:00" is no time of day, and then the
    // start keeps its own date, even at midnight.
    const Case cases[] = {
        {0, 0, "", 14},      {0, 1, "", 15},        {0, 0, "03:00", 14}, {3, 0, "03:00", 14},
        {3, 1, "03:00", 15}, {2, 59, "0300", 14},   {0, 0, "25:00", 15}, {23, 59, "00:00", 15},
    };
    for (const Case& test : cases)
    {
        const ole::DateTime start(2011, 3, 15, test.hour, test.minute, 0);
        const ole::DateTime day = AccountingDateOf(start, test.endOfDay);
        EXPECT_EQ(day.GetDay(), test.day) << test.hour << ":" << test.minute << " " << test.endOfDay;
        // The result is a bare date: the hour of the start must not survive in it.
        EXPECT_EQ(day.GetHour(), 0);
    }
}

// The end is the start plus the duration, taken modulo 24 hours: 23:45 plus 01:00 gives 0:45, with
// no sign that the day has changed.
TEST_F(ReservFormTest, TheEndOfTheVisitWrapsPastMidnight)
{
    struct Case
    {
        int hour, minute;
        const char* duration;
        int endHour, endMinute;
    };
    // An empty duration leaves the end equal to the start. A start of -1 stands for one not
    // chosen, and it passes through as -1 instead of being added to.
    const Case cases[] = {
        {23, 45, "01:00", 0, 45}, {10, 0, "01:15", 11, 15}, {10, 20, "", 10, 20}, {-1, -1, "01:00", -1, -1},
    };
    for (const Case& test : cases)
    {
        // The outputs begin at 0, so the unset case passes only if the function itself writes -1
        // into both.
        int hour = 0, minute = 0;
        ComputeEndTime(test.hour, test.minute, test.duration, hour, minute);
        EXPECT_EQ(hour, test.endHour) << test.hour << " " << test.duration;
        EXPECT_EQ(minute, test.endMinute) << test.hour << " " << test.duration;
    }
}

// A start hour, start minute or bonus count is a whole number or refused; it never reads as 0.
TEST_F(ReservFormTest, AWholeNumberFieldRefusesWhatIsNoWholeNumber)
{
    struct Case
    {
        const char* typed;
        bool read;
        int value;
    };
    // Blanks around a number are accepted, but a letter or a decimal point refuses the whole text
    // instead of reading its leading digits. A whole number outside the range is not refused, it
    // is moved to the nearer limit: with 0 to 23, 25 gives 23 and -1 gives 0.
    const Case cases[] = {
        {"", false, 0},  {"   ", false, 0}, {"3o", false, 0}, {"1.5", false, 0}, {"abc", false, 0},
        {" 7 ", true, 7}, {"0", true, 0},    {"25", true, 23}, {"-1", true, 0},
    };
    for (const Case& test : cases)
    {
        // The marker -99 lies outside the range, so it shows that a refused text leaves the
        // caller's value untouched.
        int value = -99;
        EXPECT_EQ(ReadWholeField(test.typed, 0, 23, value), test.read) << '"' << test.typed << '"';
        EXPECT_EQ(value, test.read ? test.value : -99) << '"' << test.typed << '"';
    }
}

// Two different roundings are checked. The percent of a line goes to the nearest tenth with an
// exact half going down, so 12.35 gives 12.3 and 12.36 gives 12.4, while TruncateToTenth simply
// cuts, so 12.37 also gives 12.3.
TEST_F(ReservFormTest, TheDiscountPercentHasOneDecimalWithHalvesGoingDown)
{
    EXPECT_DOUBLE_EQ(DiscountPercentOfLine(12.36, 100), 12.4);
    EXPECT_DOUBLE_EQ(DiscountPercentOfLine(12.34, 100), 12.3);
    EXPECT_DOUBLE_EQ(DiscountPercentOfLine(12.35, 100), 12.3);
    EXPECT_DOUBLE_EQ(DiscountPercentOfLine(50, 400), 12.5);
    // A line with a base of 0 has no percent; the result is 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(DiscountPercentOfLine(10, 0), 0);
    EXPECT_DOUBLE_EQ(TruncateToTenth(12.37), 12.3);
    // Values that already have one decimal must come through unchanged. Tenths such as 12.3 and
    // 0.7 have no exact binary form, so a cut without tolerance could drop them to the tenth
    // below.
    EXPECT_DOUBLE_EQ(TruncateToTenth(12.3), 12.3);
    EXPECT_DOUBLE_EQ(TruncateToTenth(0.7), 0.7);
    EXPECT_DOUBLE_EQ(TruncateToTenth(99.99), 99.9);
}

// For an inner sale the header's client field holds an employee's ID, not a client's. Writing
// splits the two: ClientID gets the inner client, 9, and ClientEmployeeID gets the buyer, 4.
// Reading must undo this, or the form would show the inner client instead of the buyer.
TEST_F(ReservFormTest, AnInnerSaleIsWrittenToTheInnerClientWithTheBuyingEmployee)
{
    auto master = Master();
    ReservHeader header = ReadReservHeader(*master, false);
    header.saleTypeIndex = kSaleInner;
    header.client = 4; // the employee who buys
    header.master = 3;
    header.payMethod = 4;
    header.duration = "01:30";
    header.date = ole::DateTime(2011, 3, 15);
    header.startHour = 23;
    header.startMinute = 45;
    header.comments = Utf8("для себя");
    // The lookup runs as the program does it, through the IsInner flag. The assertion stops the
    // test here if the row is missing, because the checks below rely on the 9.
    const int inner = QueryInt("SELECT ID FROM [Clients] WHERE [IsInner]=True");
    ASSERT_EQ(inner, 9);
    // A result that tests false means the header may be written; otherwise it carries the message
    // key and the control concerned.
    EXPECT_FALSE(CheckReservHeader(header, true, inner));
    master->Edit();
    WriteReservHeader(*master, header, true, inner, 2, "00:00");
    master->Update();
    EXPECT_EQ(m_db.Count("SELECT ClientID FROM SalesMaster WHERE ID=40"), 9);
    EXPECT_EQ(m_db.Count("SELECT ClientEmployeeID FROM SalesMaster WHERE ID=40"), 4);
    // The stored type is the index plus one, so kSaleInner, index 1, is stored as 2.
    EXPECT_EQ(m_db.Count("SELECT SaleType FROM SalesMaster WHERE ID=40"), 2);
    EXPECT_EQ(m_db.Count("SELECT KKM FROM SalesMaster WHERE ID=40"), 2);
    EXPECT_EQ(m_db.Count("SELECT PayMethodID FROM SalesMaster WHERE ID=40"), 4);

    // Read back: the inner sale shows the employee, and the stored values come back.
    master = Master();
    // Whether the row is an inner sale must be known before the header is read, because the flag
    // passed to ReadReservHeader decides if the client is taken from the employee column.
    ASSERT_TRUE(IsInnerSaleRecord(*master));
    const ReservHeader again = ReadReservHeader(*master, true);
    EXPECT_EQ(again.client, 4);
    EXPECT_EQ(again.clientCode, "M12");
    EXPECT_EQ(again.duration, "01:30");
    EXPECT_EQ(again.startHour, 23);
    // The end is not among the values set above; it follows from the start and the duration: 23:45
    // plus 01:30 is 1:15 on the next day.
    EXPECT_EQ(again.endHour, 1);
    EXPECT_EQ(again.endMinute, 15);
    EXPECT_EQ(again.comments, Utf8("для себя"));
    EXPECT_EQ(again.saleTypeIndex, kSaleInner);

    // Without an inner client, or without master or client, nothing is written.
    EXPECT_EQ(CheckReservHeader(header, true, 0).key, "reserv/missing-inner-client");
    header.client = -1;
    EXPECT_EQ(CheckReservHeader(header, false, 9).key, "common/should-specify-client");
    EXPECT_EQ(CheckReservHeader(header, false, 9).control, 1017);
    // The client is still -1 here, so this also fixes the order of the checks: the missing master
    // is reported before the missing client.
    header.master = -1;
    EXPECT_EQ(CheckReservHeader(header, false, 9).key, "common/should-specify-worker");
}

// --- special lines and the total ------------------------------------------------------------

class ReservTotalsTest : public ReservFormTest
{
protected:
    // Adds the products behind the special lines to the base fixture. The base set-up has to run
    // first, since it prepares the database the rows go into. The bonus product's price is the
    // worth of one bonus, so three bonuses make a line of -30.
    void SetUp() override
    {
        ReservFormTest::SetUp();
        for (const char* row : {
                 "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
                 "IsAbonement) VALUES (20, 'СКИДКА', 'Скидка', 1, 50, False, 0, 'шт', False, False)",
                 "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
                 "IsAbonement) VALUES (21, 'БОНУС', 'Бонус', 1, 50, False, -10, 'шт', False, False)",
                 "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
                 "IsAbonement) VALUES (22, 'КОРР-ЗАРПЛАТА', 'Корр.', 1, 50, False, 0, 'шт', False, False)",
                 "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
                 "IsAbonement) VALUES (23, 'КОРР-СЕРТИФИКАТ', 'Корр.', 1, 50, False, 0, 'шт', False, False)",
                 "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
                 "IsAbonement) VALUES (24, 'КОРР-РАСХОД', 'Корр.', 1, 50, False, 0, 'шт', False, False)",
             })
            m_db.Execute(row);
        // One recordset of the card's lines serves the whole test, as the form's pages share one.
        // It does not see rows added or deleted by SQL until it is requeried.
        m_lines = std::make_unique<db::Recordset>(m_db.Get());
        m_lines->Open(db::Recordset::OpenType::Dynaset,
                      LinesSql());
    }

    // Narrows the program's own lines query to card 40. The filter has to stand before the sort,
    // so it is inserted by replacing the first " ORDER BY"; the option's query must contain that
    // text for the filter to take effect.
    static wxString LinesSql()
    {
        wxString sql = ReadOption("ReservQuery");
        sql.Replace(" ORDER BY", " WHERE s.Number=40 ORDER BY", false);
        return sql;
    }
    // A line of goods or services at that income.
    void Sell(const char* articul, double income)
    {
        // AddLine takes extra column names and their values as two text fragments, each starting
        // with a comma. The line is written straight to the table, hence the requery after it.
        m_db.AddLine(Utf8(articul), 1, ", Income", ", " + DoubleToText(income));
        m_lines->Requery();
    }
    // Reads the amount from the table, not from m_lines, so it shows what was really stored. The
    // sum over no lines is Null and is expected to read as 0, so it cannot tell an absent line
    // from one of 0; Lines does that.
    double Line(const char* articul)
    {
        return m_db.Number("SELECT Sum(Income) FROM Sales WHERE Number=40 AND ProductArticul='" + Utf8(articul) + "'");
    }
    // Counting also catches a recalculation that adds a second special line instead of changing
    // the existing one.
    int Lines(const char* articul)
    {
        return m_db.Count("SELECT Count(*) FROM Sales WHERE Number=40 AND ProductArticul='" + Utf8(articul) + "'");
    }
    // Fills in what the tests have in common, on a copy of the caller's input. The date matters:
    // its month, March 2011, selects the currency rates.
    ReservTotalsResult Recalc(ReservTotalsInput input)
    {
        input.card = 40;
        input.date = ole::DateTime(2011, 3, 15);
        return RecalcReservTotals(*m_lines, input, m_services);
    }

    std::unique_ptr<db::Recordset> m_lines;
    // The callbacks through which the calculation saves the card, gets the salary and renumbers
    // the lines. A test sets those it needs; the others stay empty.
    ReservTotalsServices m_services;
    int m_saves = 0;
    int m_renumbers = 0;
};

// The goods come to 1000 and the salary to 300, so the master's work sale needs a correction of
// 300 - 1000 = -700 to make the total 300. The sale type is then changed on the same card, to see
// that the correction follows it.
TEST_F(ReservTotalsTest, TheMastersWorkSaleCostsTheSalaryAndTheOrdinarySaleItsGoods)
{
    Sell("S1", 600);
    Sell("G1", 400);
    std::vector<std::pair<wxString, int>> salaryCalls;
    // Counts the call and returns true. The salary report works on the stored card, so the
    // calculation has to save it first.
    m_services.saveMaster = [this] { return ++m_saves > 0; };
    m_services.renumberLines = [this] { ++m_renumbers; };
    // The list is captured by reference and kept over the later calculations, so its size at the
    // end shows whether the report was run again.
    m_services.computeSalary = [&salaryCalls](const wxString& code, int card, double& salary) {
        salaryCalls.emplace_back(code, card);
        salary = 300.0;
        return true;
    };
    ReservTotalsInput input;
    input.saleTypeIndex = kSaleMasterWork;
    input.master = 3;
    input.masterCode = "M1";
    // Each product's purchase currency gets a rate for the card's month, so that a missing rate
    // cannot be the cause of an error in this test.
    m_db.Execute("INSERT INTO CurrencyRates (Month, [Year], Currency, Rate) VALUES (3, 2011, 'RUR', 1)");
    m_db.Execute("UPDATE Products SET NormaCurrency='RUR'");
    ReservTotalsResult result = Recalc(input);
    EXPECT_FALSE(result.error) << result.errorText.utf8_string();
    EXPECT_DOUBLE_EQ(Line("КОРР-ЗАРПЛАТА"), -700);
    EXPECT_EQ(result.totalText, "300.00");
    EXPECT_EQ(m_saves, 1);
    EXPECT_EQ(salaryCalls, (std::vector<std::pair<wxString, int>>{{"M1", 40}}));
    EXPECT_EQ(m_renumbers, 1);

    // Back to the ordinary sale: the correction goes.
    input.saleTypeIndex = kSaleOrdinary;
    result = Recalc(input);
    EXPECT_EQ(Lines("КОРР-ЗАРПЛАТА"), 0);
    EXPECT_EQ(result.totalText, "1000.00");
    // The count is still 1: an ordinary sale needs no salary, so it does not save the card either.
    EXPECT_EQ(m_saves, 1);

    // All expenses without a master: an error, and the lines stay as they were.
    input.saleTypeIndex = kSaleAllExpenses;
    input.master = -1;
    result = Recalc(input);
    EXPECT_TRUE(result.error);
    EXPECT_EQ(result.errorText, Utf8("Не указан работник."));
    EXPECT_EQ(result.totalText, Utf8("ошибка"));
    EXPECT_EQ(Lines("КОРР-РАСХОД"), 0);

    // A card that could not be written (its save said why): the report is not run on the card as
    // stored before, and the total says the salary is missing.
    m_services.saveMaster = [] { return false; };
    input.saleTypeIndex = kSaleMasterWork;
    input.master = 3;
    result = Recalc(input);
    EXPECT_TRUE(result.error);
    EXPECT_EQ(result.errorText, Utf8("Зарплата работника за карточку не рассчитана."));
    EXPECT_EQ(salaryCalls.size(), 1u);
    EXPECT_EQ(Lines("КОРР-ЗАРПЛАТА"), 0);
}

// A cost-only sale type makes the card cost its type's figure (the purchase norms m, the salary for
// the card plus m, the salary alone) however it is discounted: its correction comes after the card
// discount. Bonuses, certificates and deposits are payments: they pay toward that cost, and one
// above it is refused with both sums, so that nothing is spent on the card for nothing.
TEST_F(ReservTotalsTest, ACostOnlySaleAbsorbsDiscountsAndTakesPaymentsUpToItsCost)
{
    Sell("S1", 600);
    Sell("G1", 400);
    // This line brings the goods to 1200 and at the same time records 200 paid by certificate,
    // which has to come back as a certificate correction of -200.
    m_db.AddLine("S2", 1, ", Income, CertificateOperation, CertificateTransferSum", ", 200, -10, 200");
    m_lines->Requery();
    m_db.Execute("INSERT INTO CurrencyRates (Month, [Year], Currency, Rate) VALUES (3, 2011, 'RUR', 1)");
    // The norms are 100, 60 and 40 and the rate is 1, so m is 200. With the salary of 300 the
    // costs are 200 for materials, 500 for all expenses and 300 for the master's work.
    m_db.Execute("UPDATE Products SET NormaCurrency='RUR', Norma=IIf(Articul='S1', 100, IIf(Articul='G1', 60, "
                 "IIf(Articul='S2', 40, 0)))");
    // The master's work needs a master; the salary is the report's figure for the card.
    m_services.computeSalary = [](const wxString&, int, double& salary) {
        salary = 300.0;
        return true;
    };
    struct Case
    {
        int saleType;
        int bonusCount;
        const char* correction;
        const char* total;     // null: refused
        const char* payments;  // what the refusal names
        const char* cost;
    };
    // The certificate pays 200 of every card, 10 bonuses 100.
    const Case cases[] = {
        {kSaleAllExpenses, 3, "КОРР-РАСХОД", "270.00"},
        {kSaleMasterWork, 3, "КОРР-ЗАРПЛАТА", "70.00"},
        {kSaleMasterWork, 10, "КОРР-ЗАРПЛАТА", "0.00"},
        {kSaleMasterWork, 11, "КОРР-ЗАРПЛАТА", nullptr, "310.00", "300.00"},
        {kSaleMaterials, 3, "КОРР-МАТЕРИАЛ", nullptr, "230.00", "200.00"},
        {kSaleMaterials, 0, "КОРР-МАТЕРИАЛ", "0.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%s, %d bonuses", Utf8(c.correction), c.bonusCount).utf8_string());
        // The total must be the same at both percents. At 10 the goods fall from 1200 to 1080, so
        // the all expenses correction is -580; at 0 it is -700, and both reach 500. The lines of
        // the previous round stay on the card, so each round also tests replacing them.
        for (const double percent : {10.0, 0.0})
        {
            ReservTotalsInput input;
            input.saleTypeIndex = c.saleType;
            input.master = 3;
            input.masterCode = "M1";
            input.discountPercent = percent;
            input.bonusCount = c.bonusCount;
            const ReservTotalsResult result = Recalc(input);
            // One percent of the 1200 is 12. The certificate and the bonuses do not reduce the
            // amount the discount is taken from.
            EXPECT_DOUBLE_EQ(Line("СКИДКА"), -12 * percent);
            EXPECT_DOUBLE_EQ(Line("БОНУС"), -10 * c.bonusCount);
            EXPECT_DOUBLE_EQ(Line("КОРР-СЕРТИФИКАТ"), -200);
            // The correction is expected in refused cases too: a payment above the cost is
            // reported after the lines have been written, unlike a missing rate or master, which
            // leaves no correction line.
            EXPECT_EQ(Lines(c.correction), 1);
            EXPECT_EQ(m_db.Count(Utf8("SELECT Count(*) FROM Sales WHERE Number=40 AND ProductArticul IN "
                                      "('КОРР-МАТЕРИАЛ', 'КОРР-РАСХОД', 'КОРР-ЗАРПЛАТА')")),
                      1)
                << "one sale-type correction";
            if (c.total)
            {
                EXPECT_FALSE(result.error) << result.errorText.utf8_string();
                EXPECT_EQ(result.totalText, c.total);
            }
            else
            {
                EXPECT_TRUE(result.error);
                EXPECT_TRUE(result.paymentAboveCost);
                // The message names the payments first and the cost second, both as amounts with
                // two decimals.
                EXPECT_EQ(result.errorText, FormatMessageText("reserv/payment-above-cost", c.payments, c.cost));
            }
        }
    }
}

// The materials sale has to convert the purchase norms, so it needs a rate for each currency in
// the month of the card. The error lists the articuls concerned, and S2, whose rate exists, must
// not be among them.
TEST_F(ReservTotalsTest, ProductsWithoutACurrencyRateForTheMonthAreListedAndTheTotalIsAnError)
{
    Sell("S1", 600);
    Sell("G1", 400);
    Sell("S2", 200);
    m_db.Execute("UPDATE Products SET NormaCurrency='USD' WHERE Articul IN ('S1', 'G1')");
    m_db.Execute("UPDATE Products SET NormaCurrency='RUR' WHERE Articul='S2'");
    m_db.Execute("INSERT INTO CurrencyRates (Month, [Year], Currency, Rate) VALUES (3, 2011, 'RUR', 1)");
    // A rate for the right currency but the following month: it must not be used for a card of
    // March.
    m_db.Execute("INSERT INTO CurrencyRates (Month, [Year], Currency, Rate) VALUES (4, 2011, 'USD', 30)");
    ReservTotalsInput input;
    input.saleTypeIndex = kSaleMaterials;
    const ReservTotalsResult result = Recalc(input);
    EXPECT_TRUE(result.error);
    EXPECT_EQ(result.totalText, Utf8("ошибка"));
    EXPECT_EQ(result.errorText,
              Utf8("У товаров с артикулами: \n S1, G1\nне указан курс валют закупки\nна дату документа."))
        << result.errorText.utf8_string();
    EXPECT_EQ(Lines("КОРР-МАТЕРИАЛ"), 0);
}

TEST_F(ReservTotalsTest, DiscountBonusAndCertificateLinesFollowTheirValues)
{
    Sell("S1", 600);
    Sell("G1", 400);
    ReservTotalsInput input;
    input.discountPercent = 12.5;
    input.bonusCount = 3;
    // The line the pages show stays current: the framework's save writes them into it.
    ASSERT_TRUE(m_lines->FindFirst("ProductArticul='G1'"));
    ReservTotalsResult result = Recalc(input);
    EXPECT_EQ(GetFieldString(*m_lines, "ProductArticul"), "G1");
    EXPECT_DOUBLE_EQ(Line("СКИДКА"), -125);
    EXPECT_DOUBLE_EQ(Line("БОНУС"), -30);
    // 1000 less 12.5 percent, 125, less three bonuses of 10 gives 845.
    EXPECT_EQ(result.totalText, "845.00");
    // A bonus product priced as a positive worth still lowers the total.
    m_db.Execute("UPDATE Products SET Price=10 WHERE Articul='" + Utf8("БОНУС") + "'");
    result = Recalc(input);
    EXPECT_DOUBLE_EQ(Line("БОНУС"), -30);

    // Amounts are kept to kopecks: 3.3 % of 1000.
    input.discountPercent = 3.3;
    result = Recalc(input);
    EXPECT_DOUBLE_EQ(Line("СКИДКА"), -33);
    EXPECT_EQ(Lines("СКИДКА"), 1);

    // A certificate paid 500: a correction of -500, gone again with the payment.
    const int paidLine = m_db.AddLine("S2", 1, ", Income, CertificateOperation, CertificateTransferSum", ", 200, -10, 500");
    m_lines->Requery();
    result = Recalc(input);
    EXPECT_DOUBLE_EQ(Line("КОРР-СЕРТИФИКАТ"), -500);
    EXPECT_FALSE(result.certificateLineRemoved);
    m_db.Execute("DELETE FROM Sales WHERE ID=" + IntToText(paidLine));
    m_lines->Requery();
    // Requery gives up the current row, so G1 is selected again before checking that removing a
    // line also keeps the position.
    ASSERT_TRUE(m_lines->FindFirst("ProductArticul='G1'"));
    result = Recalc(input);
    EXPECT_EQ(Lines("КОРР-СЕРТИФИКАТ"), 0);
    // The flag reports a removal made by this very calculation; while the certificate line was
    // being written it was false.
    EXPECT_TRUE(result.certificateLineRemoved);
    EXPECT_EQ(GetFieldString(*m_lines, "ProductArticul"), "G1");

    // Percent and bonus count 0 take their lines away.
    input.discountPercent = 0;
    input.bonusCount = 0;
    result = Recalc(input);
    EXPECT_EQ(Lines("СКИДКА"), 0);
    EXPECT_EQ(Lines("БОНУС"), 0);
    EXPECT_EQ(result.totalText, "1000.00");
}

// An interval includes its From and excludes its To. A card of exactly 1000 is in the first one,
// and at 1000 + 4000 = 5000 it has left the first and gets the 0.07 of the second. The result is a
// fraction, not a percent, and it is 0 for a rule without intervals.
TEST_F(ReservTotalsTest, DiscountIntervalsAreHalfOpen)
{
    m_db.Execute("INSERT INTO SalaryRulesIntervals (RuleID, [From], [To], [Value]) VALUES (7, 1000, 5000, 0.05)");
    m_db.Execute("INSERT INTO SalaryRulesIntervals (RuleID, [From], [To], [Value]) VALUES (7, 5000, 9000, 0.07)");
    Sell("S1", 1000);
    EXPECT_DOUBLE_EQ(DiscountOfIntervals(7, 40), 0.05);
    Sell("G1", 4000);
    EXPECT_DOUBLE_EQ(DiscountOfIntervals(7, 40), 0.07);
    EXPECT_DOUBLE_EQ(DiscountOfIntervals(8, 40), 0);
}

// The code is passed as a quoted literal with its inner quotes doubled. Without that, the comma,
// the bracket or the quotes in it could end the argument early and shift those after it; the card
// number must still be the fifth.
TEST_F(ReservTotalsTest, TheMastersCodeIsOneArgumentOfTheSalaryReportWhateverItHolds)
{
    const std::vector<wxString> arguments = CardSalaryReportArguments("A,1) 'x'", 40);
    ASSERT_EQ(arguments.size(), 8u);
    EXPECT_EQ(arguments[0], "one_emp_salary_2");
    EXPECT_EQ(arguments[1], "'A,1) ''x'''");
    EXPECT_EQ(arguments[4], "40");
}

// --- lookups -------------------------------------------------------------------------------

// The spin's windows as a test sees them: the chooser is answered with the key given.
class FakeFace : public CRecSpinFace
{
public:
    wxString buddy;
    // An empty key plays the user who closes the chooser without a choice.
    wxString chosenKey;
    std::vector<wxString> chooserQueries;
    // Counts how often the spin sent the user back to the code field, which it does when a code is
    // not found.
    int focusBacks = 0;
    wxString GetBuddyText() override { return buddy; }
    void SetBuddyText(const wxString& text) override { buddy = text; }
    void FocusBuddySelectAll() override { ++focusBacks; }
    void ShowBoundControl(int, const wxString&, long, bool) override {}
    void ClearBoundControl(int, const wxString&) override {}
    bool ChooseFromQuery(const wxString& name, const wxString& sql, wxString& key) override
    {
        // The query is recorded before the answer is given, so a test can see that the chooser was
        // opened even when it was cancelled.
        chooserQueries.push_back(name + ": " + sql);
        key = chosenKey;
        return !key.empty();
    }
};

class LookupTest : public ReservFormTest
{
protected:
    // Finds the typed code with the lookup; the found row's ID, -1 when none.
    int Find(ReservLookup lookup, const wxString& typed)
    {
        // The spin is set up from the same options the form uses, so the formats and messages
        // under test are the real ones. A new spin is made for each search, while the face, with
        // its counters, is shared by the whole test.
        const ReservLookupOptions options = GetReservLookup(lookup);
        CRecSpinCtrl spin;
        spin.SetFace(&m_face);
        EXPECT_TRUE(spin.Open(&m_db.Get(), options.spinSql));
        spin.SetFindOptions(options.exactFormat, options.partialFormat, options.choiceQueryFormat, options.chooser,
                            GetMessageText(options.notFoundKey), true);
        m_face.buddy = typed;
        // Putting text into the face raises no edit event, so the spin has to be told that the
        // code was typed.
        spin.SetTyped(true);
        // A successful search alone is not enough: the ID may be read only while the recordset
        // stands on a row.
        if (!spin.FindByCode() || !spin.HasCurrentRow())
            return -1;
        return GetFieldInt(*spin.GetRecordset(), "ID");
    }
    int Chooser(ReservLookup lookup, const wxString& typed)
    {
        const ReservLookupOptions options = GetReservLookup(lookup);
        // Runs the chooser's query as a subquery and counts its rows, showing what the user would
        // be offered without opening a chooser.
        return m_db.Count("SELECT Count(*) FROM (" + CRecSpinCtrl::MakeCriteria(options.choiceQueryFormat, typed) + ")");
    }

    FakeFace m_face;
};

TEST_F(LookupTest, ATypedCodeIsFoundExactlyThenByPartThenThroughTheChooser)
{
    EXPECT_EQ(Find(ReservLookup::Master, "M1"), 3);   // exact, although M12 contains it too
    EXPECT_EQ(Find(ReservLookup::Master, "12"), 4);   // one row contains it
    m_face.chosenKey = "M12";
    EXPECT_EQ(Find(ReservLookup::Master, "M"), 4);    // two rows contain it: the chooser
    ASSERT_EQ(m_face.chooserQueries.size(), 1u);
    EXPECT_TRUE(m_face.chooserQueries[0].StartsWith("EmpChoice: "));
    EXPECT_EQ(Chooser(ReservLookup::Master, "M"), 2);
    EXPECT_EQ(Find(ReservLookup::Client, "D'Arc"), 11);
    // The inner client lookup searches the employees, so the result is an employee's ID. The code
    // holds both a quote and a star.
    EXPECT_EQ(Find(ReservLookup::InnerClient, "O'K*"), 5);
    // "*" and "?" match only themselves.
    EXPECT_EQ(Find(ReservLookup::Client, "10*"), 10);
    // From here on a chooser would answer with no choice, so the next searches succeed only if
    // they do not need it.
    m_face.chosenKey.clear();
    const size_t asked = m_face.chooserQueries.size();
    // Only the code 10* contains a star, so the partial search has a single hit. Taken as a
    // wildcard the star would match each client and open the chooser, which the unchanged query
    // count rules out.
    EXPECT_EQ(Find(ReservLookup::Client, "*"), 10);
    EXPECT_EQ(m_face.chooserQueries.size(), asked);
    // As a wildcard, "1?" would match codes such as 10* or 11 in part; taken literally it matches
    // none, and the user gets the message and returns to the field.
    EXPECT_EQ(Find(ReservLookup::Client, "1?"), -1);
    EXPECT_EQ(m_face.focusBacks, 1);
    const auto questions = m_db.Responder().GetQuestions();
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.back().text, GetMessageText("common/errors/invalid-client-code"));
}

TEST_F(LookupTest, TheServiceLookupOffersServicesOnlyWhenAsked)
{
    // A duration is stored as a time on 30 December 1899, the zero day of OLE dates, so the value
    // holds nothing but hours and minutes.
    m_db.Execute("UPDATE Products SET IsOrderType=True, Duration=#12/30/1899 01:15:00# WHERE Articul='S1'");
    const ReservLookupOptions kinds = GetReservLookup(ReservLookup::Service, false);
    const ReservLookupOptions all = GetReservLookup(ReservLookup::Service, true);
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM (" + kinds.comboSql + ")"), 1);
    EXPECT_GT(m_db.Count("SELECT Count(*) FROM (" + all.comboSql + ")"), 1);
    EXPECT_EQ(m_db.Text("SELECT DurationStr FROM (" + kinds.spinSql + ") WHERE Articul='S1'"), "01:15");
    // The combo beside the spin selects the row by its ID.
    db::Recordset spin(m_db.Get());
    spin.Open(db::Recordset::OpenType::Dynaset, kinds.spinSql, db::ReadOnly);
    ASSERT_TRUE(spin.FindFirst(CRecSpinCtrl::MakeCriteria(kinds.exactFormat, "S1")));
    EXPECT_EQ(GetFieldInt(spin, "ID"), 2);
    EXPECT_EQ(GetFieldString(spin, "DurationStr"), "01:15");
    // The chooser lists only rows whose articul holds the text.
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM (" + CRecSpinCtrl::MakeCriteria(all.choiceQueryFormat, "S") + ")"), 3);
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM (" + DurationsSql() + ")"), 0);
    m_db.Execute("INSERT INTO Durations (Duration, Name) VALUES (#12/30/1899 01:15:00#, '1 час 15 минут')");
    // The list gives the duration as text in the same form the header uses, so the two can be
    // compared directly.
    EXPECT_EQ(m_db.Text(DurationsSql()), "01:15");
    m_db.Execute("INSERT INTO PayMethods (ID, Name) VALUES (1, 'a')");
    m_db.Execute("INSERT INTO PayMethods (ID, Name) VALUES (3, 'b')");
    m_db.Execute("INSERT INTO PayMethods (ID, Name) VALUES (4, 'c')");
    // Of the three methods each list offers two, so the flag changes which one is left out, not
    // how many.
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM (" + PayMethodsSql(true) + ")"), 2);
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM (" + PayMethodsSql(false) + ")"), 2);
}

// The prefix decides first whether a scan is a client card at all, so another barcode is told
// apart from an unknown client. The comparison respects case: cl0010 is no client code.
TEST_F(LookupTest, AScannedClientCardNamesItsClientWhenItHasTheClientPrefix)
{
    wxString code;
    EXPECT_EQ(FindClientByScan("CL0010", "CL", code), ScannedClient::Found);
    // The result is the client's code, as one would type it into the lookup, not the ID or the
    // scanned text.
    EXPECT_EQ(code, "10*");
    EXPECT_EQ(FindClientByScan("cl0010", "CL", code), ScannedClient::NotClientCode);
    EXPECT_EQ(FindClientByScan("4600000000017", "CL", code), ScannedClient::NotClientCode);
    EXPECT_EQ(FindClientByScan("CL9999", "CL", code), ScannedClient::NotFound);
    // The code found earlier is cleared, so a caller cannot go on with the previous client. The
    // next scan holds a quote, which must end as not found and not as an SQL error.
    EXPECT_EQ(code, wxString());
    EXPECT_EQ(FindClientByScan("CL'0", "CL", code), ScannedClient::NotFound);
    EXPECT_EQ(ScannedClientNotFoundText("CL9999"), Utf8("Клиент с указанным штрих-кодом CL9999 не найден."));
}

TEST_F(LookupTest, TheClientInformationShowsTheDiscountLineAndTheCard)
{
    ClientInfoInput input;
    input.clientKey = 10;
    input.programsMode = 1;
    input.clientDiscount = 0.075;
    EXPECT_EQ(MakeClientInfo(input), Utf8("Постоянная скидка: 7.5%\n"));
    input.clientKey = -1;
    EXPECT_EQ(MakeClientInfo(input), wxString());

    // A card of 5 March 2010 of a type with a programme; purchases from that day count.
    m_db.Execute("INSERT INTO Discounts (ID, Name) VALUES (2, 'Золото')");
    m_db.Execute("INSERT INTO CardsType (ID, Name, DiscountsID) VALUES (1, 'Золотая', 2)");
    m_db.Execute("INSERT INTO ClientCards (ID, CardNumber, ClientID, TypeID, CreateDate, Debit2, AccumSum, PreAccumSum) "
                 "VALUES (5, 'N-77', 7, 1, #3/5/2010#, 12.9, 1500.7, 100)");
    // The bonus product's price turns the card's points into money; this fixture does not have the
    // product yet.
    m_db.Execute("INSERT INTO Products (ID, Articul, Name, TypeID, Price) VALUES (30, 'БОНУС', 'Бонус', 50, -10)");
    m_db.Execute("INSERT INTO Sales (Number, ClientID, Time, ProductArticul, Income) VALUES (1, 7, #3/5/2010 09:00#, 'S1', 250)");
    m_db.Execute("INSERT INTO Sales (Number, ClientID, Time, ProductArticul, Income) VALUES (1, 7, #3/4/2010 09:00#, 'S1', 999)");
    input.clientKey = 7;
    input.programsMode = 3;
    input.clientCard = 5;
    // Amounts are cut to whole numbers: 12.9 points show as 12 and are worth 12 times 10, 120, and
    // 1500.7 shows as 1500. The card's sum is its earlier 100 plus the 250 bought on its first
    // day, 350; the 999 of the day before is left out.
    EXPECT_EQ(MakeClientInfo(input), Utf8("Программа скидок: \"Золото\"\nВсего: 12 / 120 руб. (Карта № N-77 \"Золотая\" "
                                          "05/03/10) \nнакопления на бонус: 1500 руб. на карту: 350 руб."));
    // Mode 3 without a card shows no discount line; mode 2 names the client's own programme.
    input.clientCard = 0;
    EXPECT_EQ(MakeClientInfo(input), wxString());
    m_db.Execute("INSERT INTO Discounts (ID, Name) VALUES (1, 'Базовая')");
    input.programsMode = 2;
    EXPECT_EQ(MakeClientInfo(input), Utf8("Программа скидок: \"Базовая\"\n"));
}

} // namespace
