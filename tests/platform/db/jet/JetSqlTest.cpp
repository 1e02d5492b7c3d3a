// Jet statements run on an in-memory engine with the Jet functions registered. Cases state the
// rows Jet gives, not the SQL text, so any translation that gives the same rows passes.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/db/Exception.h"
#include "platform/db/jet/JetFunctions.h"
#include "platform/db/jet/JetTranslator.h"
#include "platform/ole/Clock.h"

namespace {

const char* const kSchema[] = {
    "CREATE TABLE Products (ID COUNTER, Articul TEXT(20), Name TEXT(50), IsService YESNO, Price CURRENCY, "
    "Norma DOUBLE, NormaCurrency TEXT(3), TypeID LONG, CONSTRAINT ArticulIndex UNIQUE (Articul))",
    "CREATE TABLE Sales (ID COUNTER, [Number] LONG, ProductArticul TEXT(20), Quantity DOUBLE, Income CURRENCY, "
    "[Time] DATETIME, TransferID LONG, IsMaterial YESNO, ClientID LONG)",
    // the same columns in another order: INSERT … SELECT * must match them by name
    "CREATE TABLE ArcSales (ClientID LONG, IsMaterial YESNO, TransferID LONG, [Time] DATETIME, Income CURRENCY, "
    "Quantity DOUBLE, ProductArticul TEXT(20), [Number] LONG, ID LONG NOT NULL, CONSTRAINT PrimaryKey PRIMARY KEY (ID))",
    "CREATE TABLE SalesMaster (ID COUNTER, [Time] DATETIME, ClientID LONG, SalarySum CURRENCY)",
    "CREATE TABLE Clients (ID COUNTER, LastName TEXT(50), FirstName TEXT(50))",
    "CREATE TABLE Reports (ID LONG NOT NULL, MinTime LONG, MaxTime LONG, AvgTime LONG, CONSTRAINT PrimaryKey PRIMARY KEY (ID))",
    "CREATE TABLE Transfers (ID COUNTER, Applied YESNO, [Time] DATETIME)",
    "CREATE TABLE TransfersDetails (ID COUNTER, TransferID LONG, ProductArticul TEXT(20))",
    "CREATE TABLE StockBalance (ID COUNTER, PlaceID LONG, ProductArticul TEXT(20), InStock DOUBLE)",
    "CREATE TABLE CurrencyRates ([Month] SHORT, [Year] SHORT, [Currency] TEXT(3), Rate DOUBLE)",
    "CREATE TABLE EmpPlansIntervals (ID COUNTER, PlanID LONG, [From] DOUBLE, [To] DOUBLE, [Value] DOUBLE)",
    "CREATE TABLE Qualifications (ID COUNTER, Algorithm LONG, [Percent] DOUBLE)",
    "CREATE TABLE SalaryRules (ID COUNTER, QualificationID LONG, Algorithm LONG, [Percent] DOUBLE, GroupUse LONG)",
    "CREATE TABLE Durations (Duration DATETIME, Name TEXT(20))",
    "CREATE TABLE TempVisits (EmployeeID LONG, [Primary] LONG, Secondary LONG, Permanent LONG)",
};

const char* const kRows[] = {
    "INSERT INTO Products (Articul, Name, IsService, Price, Norma, NormaCurrency, TypeID) VALUES ('A1', 'Шампунь', False, 100, 0.15, 'USD', 10)",
    "INSERT INTO Products (Articul, Name, IsService, Price, Norma, NormaCurrency, TypeID) VALUES ('S1', 'Стрижка', True, 500, 0.2, 'RUR', 20)",
    "INSERT INTO Products (Articul, Name, IsService, Price, Norma, NormaCurrency, TypeID) VALUES ('M1', 'Краска', False, 300, 0.1, 'USD', 10)",
    "INSERT INTO Sales ([Number], ProductArticul, Quantity, Income, [Time], TransferID, IsMaterial) VALUES (1, 'A1', 2, 200, #3/5/2011 10:00:00#, Null, False)",
    "INSERT INTO Sales ([Number], ProductArticul, Quantity, Income, [Time], TransferID, IsMaterial) VALUES (1, 'S1', 1, 500, #3/5/2011 10:00:00#, Null, False)",
    "INSERT INTO Sales ([Number], ProductArticul, Quantity, Income, [Time], TransferID, IsMaterial) VALUES (2, 'M1', 1, 300, #3/6/2011#, Null, True)",
    "INSERT INTO Sales ([Number], ProductArticul, Quantity, Income, [Time], TransferID, IsMaterial) VALUES (2, 'A1', 1, 100, #3/6/2011#, 9, False)",
    "INSERT INTO SalesMaster ([Time], ClientID, SalarySum) VALUES (#3/5/2011 10:00#, 7, 50)",
    "INSERT INTO SalesMaster ([Time], ClientID, SalarySum) VALUES (#3/6/2011#, 8, 60)",
    "INSERT INTO Clients (LastName, FirstName) VALUES ('Иванов', 'Иван')",
    "INSERT INTO Clients (LastName, FirstName) VALUES ('Петров', Null)",
    "INSERT INTO Clients (LastName, FirstName) VALUES ('борисов', 'Борис')",
    "INSERT INTO Clients (LastName, FirstName) VALUES ('Ёжиков', 'Ёж')",
    "INSERT INTO Clients (LastName, FirstName) VALUES ('Ежов', 'Егор')",
    "INSERT INTO Reports (ID, MinTime, MaxTime, AvgTime) VALUES (1, 10, 20, 20)",
    "INSERT INTO Reports (ID) VALUES (2)",
    "INSERT INTO Transfers (Applied, [Time]) VALUES (False, #3/5/2011#)",
    "INSERT INTO Transfers (Applied, [Time]) VALUES (False, #3/6/2011#)",
    "INSERT INTO TransfersDetails (TransferID, ProductArticul) VALUES (1, 'A1')",
    "INSERT INTO TransfersDetails (TransferID, ProductArticul) VALUES (2, 'S1')",
    "INSERT INTO TransfersDetails (TransferID, ProductArticul) VALUES (99, 'M1')",
    "INSERT INTO StockBalance (PlaceID, ProductArticul, InStock) VALUES (1, 'A1', 5)",
    "INSERT INTO StockBalance (PlaceID, ProductArticul, InStock) VALUES (1, 'S1', 2)",
    "INSERT INTO StockBalance (PlaceID, ProductArticul, InStock) VALUES (2, 'A1', 3)",
    "INSERT INTO CurrencyRates ([Month], [Year], [Currency], Rate) VALUES (3, 2011, 'USD', 30)",
    "INSERT INTO CurrencyRates ([Month], [Year], [Currency], Rate) VALUES (3, 2011, 'RUR', 1)",
    "INSERT INTO EmpPlansIntervals (PlanID, [From], [To], [Value]) VALUES (1, 1000, 5000, 0.15)",
    "INSERT INTO EmpPlansIntervals (PlanID, [From], [To], [Value]) VALUES (1, 0, 1000, 0.1)",
    "INSERT INTO Qualifications (Algorithm, [Percent]) VALUES (10, 0.3)",
    "INSERT INTO Durations (Duration, Name) VALUES (0.5, 'полдня')",
    "INSERT INTO Durations (Duration, Name) VALUES (#1:30#, 'полтора часа')",
};

class Schema : public db::SchemaInfo
{
public:
    explicit Schema(sqlite3* db) : m_db(db) {}
    bool GetColumns(const std::string& table, std::vector<std::pair<std::string, db::FieldType>>& columns) const override
    {
        sqlite3_stmt* statement = nullptr;
        std::string sql = "PRAGMA table_info([" + table + "])";
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string declared = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
            static const std::map<std::string, db::FieldType> kTypes = {
                {"LONG", db::FieldType::Long}, {"SHORT", db::FieldType::Integer}, {"DOUBLE", db::FieldType::Double},
                {"CURRENCY", db::FieldType::Currency}, {"DATETIME", db::FieldType::Date},
                {"YESNO", db::FieldType::Boolean}, {"INTEGER", db::FieldType::Long}};
            auto known = kTypes.find(declared);
            db::FieldType type = declared.rfind("TEXT", 0) == 0 ? db::FieldType::Text
                                 : known != kTypes.end()         ? known->second
                                                                 : db::FieldType::Unknown;
            columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)), type);
        }
        sqlite3_finalize(statement);
        return !columns.empty();
    }

private:
    sqlite3* m_db;
};

class JetSql : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ole::Clock::SetFixed(ole::DateTime(2011, 3, 5, 14, 30, 0));
        ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &m_db));
        db::RegisterJetFunctions(m_db);
        for (const char* sql : kSchema)
            Execute(sql);
        for (const char* sql : kRows)
            Execute(sql);
    }

    void TearDown() override
    {
        sqlite3_close(m_db);
        ole::Clock::Reset();
    }

    // Runs a Jet statement; the engine's message when it fails, empty otherwise.
    std::string TryExecute(const std::string& jet)
    {
        Schema schema(m_db);
        db::Translation translation = db::TranslateJetSql(jet, &schema, m_literals);
        EXPECT_FALSE(translation.statements.empty()) << jet;
        for (const std::string& sql : translation.statements) {
            sqlite3_stmt* statement = Prepare(sql, translation.parameters);
            int rc = statement ? SQLITE_ROW : SQLITE_ERROR;
            while (rc == SQLITE_ROW)
                rc = sqlite3_step(statement);
            sqlite3_finalize(statement);
            if (rc != SQLITE_DONE)
                return std::string(sqlite3_errmsg(m_db)) + " in " + sql;
        }
        return std::string();
    }

    // Prepared with the lifted literals bound, as the database layer binds them.
    sqlite3_stmt* Prepare(const std::string& sql, const std::vector<db::BoundValue>& parameters)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return nullptr;
        for (int i = 0; i < static_cast<int>(parameters.size()) && i < sqlite3_bind_parameter_count(statement); ++i) {
            const db::BoundValue& value = parameters[i];
            switch (value.kind) {
            case db::BoundValue::Kind::Integer: sqlite3_bind_int64(statement, i + 1, value.integer); break;
            case db::BoundValue::Kind::Real: sqlite3_bind_double(statement, i + 1, value.real); break;
            case db::BoundValue::Kind::Text:
                sqlite3_bind_text(statement, i + 1, value.text.data(), static_cast<int>(value.text.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        return statement;
    }

    void Execute(const std::string& jet) { ASSERT_EQ("", TryExecute(jet)) << jet; }

    // Rows joined by ";", columns by "|"; Null reads "null", reals as "%.15g".
    std::string Rows(const std::string& sql, const std::vector<db::BoundValue>& parameters = {})
    {
        sqlite3_stmt* statement = Prepare(sql, parameters);
        if (!statement)
            return std::string("error: ") + sqlite3_errmsg(m_db) + " in " + sql;
        std::string out;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!out.empty())
                out += ";";
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i)
                    out += "|";
                switch (sqlite3_column_type(statement, i)) {
                case SQLITE_NULL: out += "null"; break;
                case SQLITE_INTEGER: out += std::to_string(sqlite3_column_int64(statement, i)); break;
                case SQLITE_FLOAT: {
                    char buffer[64];
                    snprintf(buffer, sizeof buffer, "%.15g", sqlite3_column_double(statement, i));
                    out += buffer;
                    break;
                }
                default: out += reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                }
            }
        }
        if (rc != SQLITE_DONE)
            out += std::string(" error: ") + sqlite3_errmsg(m_db);
        sqlite3_finalize(statement);
        return out;
    }

    std::string Query(const std::string& jet)
    {
        Schema schema(m_db);
        const db::Translation translation = db::TranslateJetSql(jet, &schema, m_literals);
        return Rows(translation.sql, translation.parameters);
    }

    sqlite3* m_db = nullptr;
    db::LiteralMode m_literals = db::LiteralMode::Keep;
};

// Every case runs twice: with its literals in the SQL text, and with those the layer binds
// lifted out as parameters, which must give the same rows.
template <class Case>
class EitherLiterals : public JetSql, public ::testing::WithParamInterface<std::tuple<Case, db::LiteralMode>>
{
protected:
    void SetUp() override
    {
        m_literals = std::get<1>(this->GetParam());
        JetSql::SetUp();
    }
    const Case& TheCase() const { return std::get<0>(this->GetParam()); }
};

const auto kBothModes = ::testing::Values(db::LiteralMode::Keep, db::LiteralMode::Bind);

struct QueryCase
{
    const char* jet;
    const char* expected;
};

const QueryCase kQueries[] = {
    // arithmetic: "/" never truncates, "\" and Mod round their operands first
    {R"(SELECT (20+15)/2, 7\2, 7 Mod 3, -7 Mod 3, 2^10, 8.6\2)", "17.5|3|1|-1|1024|4"},
    {R"(SELECT Int((20+15)/2), Int(-2.5), Fix(-2.5), Round(2.5), Round(3.5), Round(2.675, 2))", "17|-3|-2|2|4|2.68"},
    // & treats Null as empty and prints numbers as Jet does; + on texts propagates Null
    {R"(SELECT 'a' & Null & 'b', Null & Null, 1.5 & 'x', 3.0 & '', 'a' + Null, 'a' + 'b', '1' + 2)", "ab|null|1.5x|3|null|ab|3"},
    {R"(SELECT cc.LastName&(" "+cc.FirstName) FROM Clients AS cc WHERE ID IN (1,2) ORDER BY ID)", "Иванов Иван;Петров"},
    {R"(SELECT 'Продажа ' & s.[Time], s.[Time] & '', CStr([Time] + 1) FROM Sales AS s WHERE ID=1)", "Продажа 05.03.2011 10:00:00|05.03.2011 10:00:00|06.03.2011 10:00:00"},
    {R"(SELECT 'с ' & #3/5/2011#, CStr(DateAdd('h', 14, #3/5/2011#)), 'в ' & TimeSerial(9, 5, 0), Format(Date()))", "с 05.03.2011|05.03.2011 14:00:00|в 9:05:00|05.03.2011"},
    {R"(SELECT [Articul]+[Name], Price+Norma FROM Products WHERE ID=1)", "A1Шампунь|100.15"},
    {R"(SELECT True, False, Not True, 1<2, IsNull(Null)=True, IsNull(1)=False, (1=1) XOR True, True XOR (1=2))", "-1|0|0|-1|-1|-1|0|-1"},
    // date literals are day numbers, with their time as the fraction
    {R"(SELECT #3/5/2011#, Hour(#3/5/2011 14:30:05#), Minute(#3/5/2011 2:30:05 PM#), Second(#3/5/2011 14:30:05#))", "40607|14|30|5"},
    {R"(SELECT ID FROM Sales WHERE Time<#3/6/2011#ORDER BY ID)", "1;2"},
    {R"(SELECT Count(*) FROM Sales WHERE [Time]=#3/5/2011 10:00:00#)", "2"},
    {R"(SELECT Count(*) FROM Sales WHERE [Time] BETWEEN #3/5/2011# AND #3/5/2011 23:59:59#)", "2"},
    {R"(SELECT IIf(1>2,'a','b'), IIf(Null,'a','b'), IIf(IsNull(Null),1,2))", "b|b|1"},
    {R"(SELECT Name FROM Products WHERE IIf(IsService, Price>400, Price<200) ORDER BY ID)", "Шампунь;Стрижка"},
    {R"(SELECT Articul FROM Products WHERE IsService ORDER BY ID)", "S1"},
    // LIKE: Jet wildcards, case ignored for Cyrillic too
    {R"(SELECT 'Иванов' LIKE 'иван*', 'abc' LIKE 'a?c', 'a1c' LIKE 'a#c', 'abc' LIKE 'a#c', 'bcd' LIKE '[a-c]cd', 'bcd' LIKE '[!b]cd', 'a*c' LIKE 'a[*]c', 'abc' NOT LIKE 'A*', 'a%c' LIKE 'abc')",
     "-1|-1|-1|0|-1|0|-1|0|0"},
    {R"(SELECT 'abcbc' LIKE '*bc', 'ab' LIKE 'a*b*', '' LIKE '*', 'ab' LIKE 'a*c', String(5000, 'a') LIKE '*a*a*a*a*a*a*a*a*a*a*a*a*b')", "-1|-1|-1|0|0"},
    {R"(SELECT LastName FROM Clients WHERE LastName LIKE 'И*' OR LastName LIKE 'Б*' ORDER BY ID)", "Иванов;борисов"},
    {R"(SELECT 12.5 LIKE '12.#', 1234 LIKE '1*4', 1234 LIKE '1?4', 'ЁЖИК' LIKE 'ё[а-я]*', 'ЕЖ' LIKE 'ё*')", "-1|-1|0|-1|0"},
    // text compares and sorts without case, Cyrillic and Ё included
    {R"(SELECT Count(*) FROM Clients WHERE LastName='ИВАНОВ')", "1"},
    {R"(SELECT 'ёлка'='ЁЛКА', 'abc'<>'ABC', UCase('ёлка')='ЁЛКА', 'b'>'A', LCase('Б') IN ('Б', 'x'))", "-1|0|-1|-1|-1"},
    {R"(SELECT LastName FROM Clients ORDER BY LastName)", "борисов;Ежов;Ёжиков;Иванов;Петров"},
    {R"(SELECT LastName FROM Clients WHERE LastName IN ('ИВАНОВ','петров') ORDER BY ID)", "Иванов;Петров"},
    {R"(SELECT Count(*) FROM (SELECT LastName FROM Clients UNION SELECT 'иванов'))", "5"},
    {R"(SELECT Count(*) FROM (SELECT DISTINCT x FROM (SELECT LastName & '' AS x FROM Clients UNION ALL SELECT 'ИВАНОВ' & '')))", "5"},
    // Format: number patterns with literal points, date patterns, named formats
    {R"(SELECT Format(123450, '0\.00'), Format(15, '0\.00'), Format(0, '0\.00'), Format(0.0625, 'hh\:mm'), Format(15, '0.0'))",
     "1234.50|0.15|0.00|01:30|15.0"},
    {R"(SELECT Format(1234567.891, '#,##0.00'), Format(2.5, '0'), Format(-1.5, '0.00'), Format(0.5, '0%'), Format(5, '#.##'), Format(1234.5, 'Currency'), Format(0.123, 'Percent'), Format(-2, '0;(0)'))",
     "1,234,567.89|3|-1.50|50%|5.|1,234.50|12.30%|(2)"},
    {R"(SELECT Format(2.675, '0.00'), Format(0.05, '0.0'), Format(999.996, '0.00'), Format(0.004, '0.00'), Format(1e20, '0'), Format(123.456, '0.00E+00'), Format(0.0001234, '0.0E-00'))",
     "2.68|0.1|1000.00|0.00|100000000000000000000|1.23E+02|1.2E-04"},
    {R"(SELECT Format(#3/5/2011#, 'dd.mm.yyyy'), Format(#3/5/2011 14:30:05#, 'yyyy-mm-dd hh:nn:ss'), Format(#3/5/2011#, 'Short Date'), Format(#3/5/2011#, "dd/mm/yyyy"), Format(#3/5/2011 9:05#, 'h:mm'), Format(#3/5/2011#, 'mmmm yyyy'), Format(#3/5/2011#, 'Long Date'))",
     "05.03.2011|2011-03-05 14:30:05|05.03.2011|05.03.2011|9:05|Март 2011|5 марта 2011 г."},
    {R"(SELECT DateValue(Format(#3/5/2011 14:30#, "dd/mm/yyyy")), Format(Null, '0.00'), Format(1.5), Format(True, 'Yes/No'), Format(0, 'True/False'), Format(#3/5/2011 14:30#, 'General Date'), Format(0.125, 'General Date'))",
     "40607|null|1.5|Yes|False|05.03.2011 14:30:00|3:00:00"},
    {R"(SELECT Format(Sum(tr.[Income]) * 100, '0\.00')&' '&'RUR' AS [TotalSum] FROM Sales tr WHERE [Number]=1)", "700.00 RUR"},
    {R"(SELECT Format([Duration], 'hh\:mm'), [Name] FROM [Durations] ORDER BY [Duration])", "01:30|полтора часа;12:00|полдня"},
    // date functions
    {R"(SELECT DateAdd('d', 1, #3/5/2011#), Format(DateAdd('m', 1, #1/31/2011#), 'dd.mm.yyyy'), Format(DateAdd('yyyy', -1, #2/29/2012#), 'dd.mm.yyyy'), Hour(DateAdd('h', 2, #3/5/2011 23:00#)), Format(DateAdd('ww', 1, #3/5/2011#), 'dd.mm'), Format(DateAdd('q', 1, #3/5/2011#), 'dd.mm'), Format(DateAdd('n', 90, #3/5/2011#), 'hh:nn'), DateAdd('D', 1, #3/5/2011#))",
     "40608|28.02.2011|28.02.2011|1|12.03|05.06|01:30|40608"},
    {R"(SELECT DateDiff('d', #3/1/2011#, #3/5/2011 23:00#), DateDiff('m', #1/31/2011#, #2/1/2011#), DateDiff('yyyy', #12/31/2010#, #1/1/2011#), DateDiff('h', #3/5/2011 10:59#, #3/5/2011 11:01#), DateDiff('ww', #3/5/2011#, #3/6/2011#), DateDiff('d', #3/5/2011#, #3/1/2011#))",
     "4|1|1|1|1|-4"},
    {R"(SELECT DatePart('w', #3/5/2011#), DatePart('yyyy', #3/5/2011#), DatePart('q', #3/5/2011#), DatePart('y', #3/5/2011#), Weekday(#3/6/2011#), DatePart('ww', #1/2/2011#), Weekday(#3/6/2011#, 2))",
     "7|2011|1|64|1|2|7"},
    {R"(SELECT Format(DateSerial(2011, 13, 1), 'dd.mm.yyyy'), Format(DateSerial(2011, 3, 0), 'dd.mm.yyyy'), Format(TimeSerial(14, 30, 0), 'hh:nn'), Format((#3/5/2011# + TimeSerial(14,30,0)), 'dd.mm.yyyy hh:nn'), Year(#3/5/2011#), Month(#3/5/2011#), Day(#3/5/2011#))",
     "01.01.2012|28.02.2011|14:30|05.03.2011 14:30|2011|3|5"},
    {R"(SELECT DateValue('5.3.2011'), TimeValue('14:30') * 24, CDate('2011-03-05'), Int(#3/5/2011 14:30#))", "40607|14.5|40607|40607"},
    {R"(SELECT Date(), Year(Now()), Hour(Now()), Now() - Date() > 0.6, Time() < 0.7)", "40607|2011|14|-1|-1"},
    {R"(SELECT ID FROM Sales WHERE [Time] < DateAdd('D', 1, #3/5/2011#) ORDER BY ID)", "1;2"},
    // conversions
    {R"(SELECT CLng(2.5), CLng(3.5), CInt('12'), CStr(1.5), CDbl('2.5'), CCur(1.23456), CBool(5), CByte(200), CStr(ID) FROM Products WHERE ID=1)",
     "2|4|12|1.5|2.5|1.2346|-1|200|1"},
    {R"(SELECT Val('12abc'), Val(' 1 2 3'), Val('1.5e2'), Str(5), Str(-5), Asc(Chr(124)), Chr(200), Asc('И'), Asc('A'))",
     "12|123|150| 5|-5|124|И|200|65"},
    {R"(SELECT String(3, 200), String(2, 65), String(2, 'Ёж'))", "ИИИ|AA|ЁЁ"},
    // &H and &O numbers: four digits are a 16-bit value, a trailing & makes it a Long
    {R"(SELECT Val('&H1F'), Val('&HFFFF'), Val('&HFFFF&'), Val('&h10000'), Val('&O17'), Val('&HFFFFFFFF'), Val(' &H 1F zz'), Val('&HG'))",
     "31|-1|65535|65536|15|-1|31|0"},
    {R"(SELECT Switch(1>2, 'a', 2>1, 'b'), Switch(False, 1), Choose(2, 'x', 'y', 'z'), Choose(0, 'x'), Choose(2.6, 'x', 'y', 'z'), Choose(4, 'x'))",
     "b|null|y|null|z|null"},
    {R"(SELECT Left('Привет', 2), Right('Привет', 3), Mid('Привет', 2, 3), Mid('Привет', 4), Len('Привет'), InStr('Привет', 'ВЕТ'), InStr(3, 'abcabc', 'b'), UCase('ёлка'), LCase('ЁЛКА Q'), Trim('  a  ') & ']', Replace('a-b-c', '-', '+'), Space(2) & ']', Nz(Null, 5), Nz(Null) & ']')",
     "Пр|вет|рив|вет|6|4|5|ЁЛКА|ёлка q|a]|a+b+c|  ]|5|]"},
    // aggregates
    {R"(SELECT Count(*), Sum(Income), Avg(Quantity), Min(Income), Max(Time), First(ProductArticul), Last(ProductArticul), Count(TransferID) FROM Sales)",
     "4|1100|1.25|100|40608|A1|A1|1"},
    {R"(SELECT StDev(Quantity), Var(Quantity), StDevP(Quantity), VarP(Quantity) FROM Sales)", "0.5|0.25|0.433012701892219|0.1875"},
    {R"(SELECT Sum(Income) AS Total, Count(*) FROM Sales GROUP BY [Number] HAVING Count(*)>1 ORDER BY [Number])", "700|2;400|2"},
    // query forms
    {"-- a remark line, as saved query files carry them\nSELECT 3--1", "4"},
    {R"(SELECT TOP 1 Articul FROM Products ORDER BY Articul DESC)", "S1"},
    {R"(SELECT TOP 50 PERCENT ID FROM Sales ORDER BY ID DESC)", "4;3"},
    {R"(SELECT TOP 60 PERCENT Articul FROM Products ORDER BY Articul)", "A1;M1"},
    // TOP n keeps the rows that tie with the n-th in the order, Nulls first
    {R"(SELECT TOP 2 Quantity FROM Sales ORDER BY Quantity DESC)", "2;1;1;1"},
    {R"(SELECT TOP 25 PERCENT Quantity FROM Sales ORDER BY Quantity)", "1;1;1"},
    {R"(SELECT TOP 1 TransferID FROM Sales ORDER BY TransferID)", "null;null;null"},
    {R"(SELECT TOP 10 ID FROM Sales ORDER BY ID)", "1;2;3;4"},
    {R"(SELECT TOP 1 [Number], Count(*) FROM Sales GROUP BY [Number] ORDER BY Count(*) DESC, 1)", "1|2"},
    {R"(SELECT Count(*) FROM (SELECT TOP 1 [Number], Count(*) AS n FROM Sales GROUP BY [Number] ORDER BY Count(*) DESC))", "2"},
    {R"(SELECT TOP 1 LastName FROM Clients WHERE ID IN (1, 2) ORDER BY Left(LastName, 0))", "Иванов;Петров"},
    {R"(SELECT p.Articul, (SELECT Count(*) FROM Sales AS s WHERE s.ID IN (SELECT TOP 1 x.ID FROM Sales AS x WHERE x.ProductArticul = p.Articul ORDER BY x.IsMaterial)) FROM Products AS p ORDER BY p.ID)",
     "A1|2;S1|1;M1|1"},
    // a subquery read as one value may give one row or none, never more
    {R"(SELECT (SELECT ID FROM Sales WHERE ID=2), (SELECT ID FROM Sales WHERE ID=99), (SELECT Max(ID) FROM Sales))", "2|null|4"},
    {R"(SELECT (SELECT ID FROM Sales))", " error: At most one record can be returned by this subquery."},
    {R"(SELECT ID FROM Sales WHERE Quantity = (SELECT Quantity FROM Sales WHERE ID > 1))", " error: At most one record can be returned by this subquery."},
    {R"(SELECT ID FROM Sales AS s WHERE Income > (SELECT TOP 1 Price FROM Products WHERE Articul = s.ProductArticul) ORDER BY ID)", "1"},
    {R"(SELECT DISTINCTROW Articul FROM Products WHERE ID=1)", "A1"},
    // one row per product that has sales, however many sales it has
    {R"(SELECT DISTINCTROW p.Articul, p.Price FROM Products AS p INNER JOIN Sales AS s ON s.ProductArticul=p.Articul ORDER BY p.Articul)", "A1|100;M1|300;S1|500"},
    {R"(SELECT DISTINCTROW p.Articul, s.ID FROM Products AS p INNER JOIN Sales AS s ON s.ProductArticul=p.Articul ORDER BY s.ID)", "A1|1;S1|2;M1|3;A1|4"},
    {R"(SELECT To,Value FROM EmpPlansIntervals WHERE PlanID=1 ORDER BY [From])", "1000|0.1;5000|0.15"},
    {R"(SELECT epi.[From], epi.[To] FROM EmpPlansIntervals epi WHERE epi.[Value]>0.12)", "1000|5000"},
    {R"(SELECT * FROM (SELECT Count(*) AS RecCount, ProductArticul FROM Sales GROUP BY ProductArticul) WHERE RecCount>1 )", "2|A1"},
    {R"(SELECT Sum(c.Rate*p.Norma) FROM ((Sales AS s LEFT JOIN Products AS p ON (s.ProductArticul=p.Articul))LEFT JOIN CurrencyRates AS c ON (p.NormaCurrency=c.Currency))WHERE   (s.Number=1) AND (c.Year=Year(s.Time)) AND (c.Month=Month(s.Time))  AND (p.TypeID<>50))",
     "4.7"},
    {R"(SELECT p.Articul, s.ID FROM Sales AS s RIGHT JOIN Products AS p ON s.ProductArticul=p.Articul AND s.[Number]=2 ORDER BY p.Articul)", "A1|4;M1|3;S1|null"},
    {R"(SELECT Count(*) FROM Products AS p LEFT JOIN (Sales AS s INNER JOIN SalesMaster AS sm ON s.[Number]=sm.ID) ON p.Articul=s.ProductArticul)", "4"},
    {R"(SELECT Articul FROM Products WHERE ID=1 UNION ALL SELECT Articul FROM Products WHERE ID=1)", "A1;A1"},
    {R"(SELECT (SELECT Count(*) FROM Sales WHERE ProductArticul=s.ProductArticul), ProductArticul FROM Sales AS s GROUP BY ProductArticul ORDER BY 1 DESC, 2)", "2|A1;1|M1;1|S1"},
    {R"(SELECT ClientID, DateSerial(Year(sm.Time),Month(sm.Time),Day(sm.Time)) AS [Day] FROM SalesMaster AS sm WHERE EXISTS (SELECT * FROM Sales WHERE Number = sm.ID) ORDER BY ClientID, sm.Time )", "7|40607;8|40608"},
    {R"(SELECT Articul FROM Products AS p WHERE NOT EXISTS (SELECT * FROM Sales WHERE ProductArticul=p.Articul AND [Number]=2) ORDER BY Articul)", "S1"},
    {R"(SELECT [Products].[Articul] FROM [Products] WHERE [Products].[Price]>=300 AND [NormaCurrency]="rur" OR [ID]=1 ORDER BY [ID])", "A1;S1"},
};

using JetQueries = EitherLiterals<QueryCase>;

TEST_P(JetQueries, GiveTheRowsJetGives)
{
    const QueryCase& c = TheCase();
    std::string rows;
    try {
        rows = Query(c.jet);
    } catch (const db::Exception& e) {
        rows = std::string("exception: ") + e.what();
    }
    EXPECT_EQ(c.expected, rows) << c.jet;
}

INSTANTIATE_TEST_SUITE_P(Cases, JetQueries, ::testing::Combine(::testing::ValuesIn(kQueries), kBothModes));

struct StatementCase
{
    std::vector<const char*> statements;
    const char* check; // SQLite, to read the outcome without the translator
    const char* expected;
};

const StatementCase kStatements[] = {
    {{R"(UPDATE [Reports] [rep] SET [rep].[AvgTime]=iif(IsNull([rep].[AvgTime]), 15, Int(([rep].[AvgTime]+15)/2)) WHERE [rep].[ID]=1)",
      R"(UPDATE [Reports] [rep] SET [rep].[AvgTime]=iif(IsNull([rep].[AvgTime]), 15, Int(([rep].[AvgTime]+15)/2)) WHERE [rep].[ID]=2)",
      R"(UPDATE [Reports] [rep] SET [rep].[MinTime]=iif(IsNull([rep].[MinTime]) OR [rep].[MinTime]>5, 5, [rep].[MinTime]) WHERE [rep].[ID]=1)",
      R"(UPDATE [Reports] [rep] SET [rep].[MaxTime]=iif(IsNull([rep].[MaxTime]) OR [rep].[MaxTime]<30, 30, [rep].[MaxTime]) WHERE [rep].[ID]=2)"},
     "SELECT ID, MinTime, MaxTime, AvgTime FROM Reports ORDER BY ID", "1|5|20|17;2|null|30|15"},
    {{R"(UPDATE [Transfers] SET [Transfers].[Applied]=True WHERE [Transfers].[ID]=1)"},
     "SELECT ID, Applied FROM Transfers ORDER BY ID", "1|-1;2|0"},
    {{R"(UPDATE [Sales] sal, Products prd SET sal.[TransferID]=5 WHERE sal.ProductArticul=prd.Articul AND prd.IsService=False AND sal.IsMaterial=False AND IsNull(sal.[TransferID]))"},
     "SELECT ID, TransferID FROM Sales ORDER BY ID", "1|5;2|null;3|null;4|9"},
    {{R"(UPDATE [Sales] s, [SalesMaster] sm SET s.[ClientID]=sm.[ClientID], s.[Time]=sm.[Time], sm.[SalarySum]=Null WHERE sm.ID=s.Number AND s.Number=1 )"},
     "SELECT s.ID, s.ClientID, sm.SalarySum FROM Sales s LEFT JOIN SalesMaster sm ON sm.ID=s.Number ORDER BY s.ID",
     "1|7|null;2|7|null;3|null|60;4|null|60"},
    {{R"(UPDATE Sales INNER JOIN Products ON Sales.ProductArticul = Products.Articul SET Sales.Income = Products.Price * Sales.Quantity * 2 WHERE Products.IsService = True)"},
     "SELECT ID, Income FROM Sales ORDER BY ID", "1|200;2|1000;3|300;4|100"},
    {{R"(UPDATE [Products], [StockBalance] SET [Products].[Norma]=[StockBalance].[InStock] WHERE [Products].[Articul]=[StockBalance].[ProductArticul] AND [StockBalance].[PlaceID]=2)"},
     "SELECT Articul, Norma FROM Products ORDER BY ID", "A1|3;S1|0.2;M1|0.1"},
    {{R"(UPDATE Transfers t SET t.Applied=True WHERE EXISTS (SELECT * FROM TransfersDetails WHERE TransferID=t.ID AND ProductArticul='s1'))"},
     "SELECT ID, Applied FROM Transfers ORDER BY ID", "1|0;2|-1"},
    // the alias reaches the outer row even where the inner query names the same table
    {{R"(UPDATE Sales s SET s.Quantity=(SELECT Count(*) FROM Sales WHERE ProductArticul=s.ProductArticul))"},
     "SELECT ID, Quantity FROM Sales ORDER BY ID", "1|2;2|1;3|1;4|2"},
    {{R"(UPDATE Sales SET ProductArticul = '_'+ProductArticul WHERE (SELECT IsService FROM Products WHERE Articul=ProductArticul)=TRUE)"},
     "SELECT ProductArticul FROM Sales ORDER BY ID", "A1;_S1;M1;A1"},
    {{R"(DELETE * FROM TransfersDetails AS det WHERE NOT EXISTS (SELECT * FROM Transfers WHERE ID=det.TransferID))"},
     "SELECT ID FROM TransfersDetails ORDER BY ID", "1;2"},
    {{R"(DELETE FROM [StockBalance] sb WHERE sb.[PlaceID]=1 AND sb.[ProductArticul] IN (SELECT DISTINCT [ProductArticul]  FROM [TransfersDetails]  WHERE [TransferID]=2))"},
     "SELECT PlaceID, ProductArticul FROM StockBalance ORDER BY ID", "1|A1;2|A1"},
    {{R"(DELETE sb.* FROM StockBalance AS sb INNER JOIN Products AS p ON sb.ProductArticul=p.Articul WHERE p.IsService=False AND sb.PlaceID=1)"},
     "SELECT PlaceID, ProductArticul FROM StockBalance ORDER BY ID", "1|S1;2|A1"},
    {{R"(DELETE DISTINCTROW sb.* FROM StockBalance AS sb INNER JOIN Products AS p ON sb.ProductArticul=p.Articul WHERE p.IsService=False AND sb.PlaceID=1)"},
     "SELECT PlaceID, ProductArticul FROM StockBalance ORDER BY ID", "1|S1;2|A1"},
    {{R"(DELETE DISTINCTROW StockBalance.* FROM StockBalance INNER JOIN Sales ON StockBalance.ProductArticul=Sales.ProductArticul)"},
     "SELECT PlaceID, ProductArticul FROM StockBalance ORDER BY ID", ""},
    // a multi-table UPDATE chooses its rows and values on the rows as they were before it
    {{R"(UPDATE Sales s, SalesMaster sm SET s.[Number]=99, sm.SalarySum=0 WHERE sm.ID=s.[Number] AND s.[Number]=1)"},
     "SELECT ID, SalarySum, (SELECT Count(*) FROM Sales WHERE [Number]=99) FROM SalesMaster ORDER BY ID", "1|0|2;2|60|2"},
    {{R"(UPDATE Sales s INNER JOIN SalesMaster sm ON sm.ID=s.[Number] SET s.Income=0, sm.SalarySum=s.Income WHERE s.ID=1)"},
     "SELECT sm.SalarySum, s.Income FROM SalesMaster sm, Sales s WHERE sm.ID=1 AND s.ID=1", "200|0"},
    {{R"(DELETE FROM Sales AS sl WHERE NOT EXISTS (SELECT * FROM SalesMaster WHERE ID=sl.Number AND ClientID=8) AND Time>(SELECT MIN(sll.Time) FROM Sales AS sll))"},
     "SELECT ID FROM Sales ORDER BY ID", "1;2;3;4"},
    {{R"(INSERT INTO SalaryRules SELECT q.ID AS QualificationID, q.Algorithm, q.[Percent], 0 AS GroupUse FROM Qualifications q WHERE q.ID=1)"},
     "SELECT QualificationID, Algorithm, [Percent], GroupUse FROM SalaryRules", "1|10|0.3|0"},
    {{R"(INSERT INTO ArcSales SELECT * FROM Sales WHERE Time<=#3/5/2011 23:00#)"},
     "SELECT ID, [Number], ProductArticul, Income FROM ArcSales ORDER BY ID", "1|1|A1|200;2|1|S1|500"},
    {{R"(INSERT INTO EmpPlansIntervals([From],[To],[Value],[PlanID]) VALUES (1,2,3,9))",
      R"(INSERT INTO TempVisits(EmployeeID, Primary, Secondary, Permanent) VALUES(1, 2, 3, 4))"},
     "SELECT [From], [To], [Value], (SELECT [Primary] FROM TempVisits) FROM EmpPlansIntervals WHERE PlanID=9", "1|2|3|2"},
    {{R"(INSERT INTO CurrencyRates (Month, Year, [Currency],Rate) VALUES(Month(Now()),Year(Now()),'RUR',1.0))"},
     "SELECT Count(*) FROM CurrencyRates WHERE Month=3 AND Year=2011 AND Currency='rur'", "2"},
    {{R"(SELECT Articul, Price * 2 AS Twice, Name & '' INTO PriceCopy FROM Products WHERE IsService=False)"},
     "SELECT Count(*), Sum(Twice), group_concat(Expr1000) FROM PriceCopy WHERE Articul='a1' OR Articul='M1'", "2|800|Шампунь,Краска"},
    {{R"(SELECT Articul, Price INTO PriceCopy FROM Products)"},
     "SELECT sql FROM sqlite_master WHERE name='PriceCopy'",
     "CREATE TABLE [PriceCopy] ([Articul] TEXT(255) COLLATE JETTEXT, [Price] CURRENCY)"},
    {{R"(ALTER TABLE Clients ADD COLUMN Phone TEXT(20))", R"(UPDATE Clients SET Phone='12' WHERE ID=1)"},
     "SELECT Count(*) FROM Clients WHERE Phone='12'", "1"},
    {{R"(CREATE INDEX ByName ON Clients (LastName DESC, FirstName))", R"(DROP INDEX ByName ON Clients)",
      R"(CREATE UNIQUE INDEX ByName ON Products (Name))", R"(DROP TABLE TempVisits)"},
     "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name", "Products$ByName"},
};

using JetStatements = EitherLiterals<StatementCase>;

TEST_P(JetStatements, LeaveTheRowsJetLeaves)
{
    const StatementCase& c = TheCase();
    for (const char* jet : c.statements)
        Execute(jet);
    EXPECT_EQ(c.expected, Rows(c.check));
}

INSTANTIATE_TEST_SUITE_P(Cases, JetStatements, ::testing::Combine(::testing::ValuesIn(kStatements), kBothModes));

TEST_F(JetSql, CounterColumnsNumberNewRowsAndKeysRejectDuplicatesIgnoringCase)
{
    EXPECT_EQ("1;2;3", Rows("SELECT ID FROM Products ORDER BY ID"));
    Execute("CREATE UNIQUE INDEX ByName ON Clients (LastName)");
    EXPECT_NE("", TryExecute("INSERT INTO Clients (LastName) VALUES ('иванов')"));
    Execute("DROP INDEX ByName ON Clients");
    EXPECT_EQ("", TryExecute("INSERT INTO Clients (LastName) VALUES ('иванов')"));
    EXPECT_NE("", TryExecute("INSERT INTO Products (Articul) VALUES ('a1')"));
}

TEST_F(JetSql, DroppingOrChangingAColumnIsHandedToTheDatabase)
{
    db::Translation drop = db::TranslateJetSql("ALTER TABLE [Clients] DROP COLUMN [FirstName]");
    EXPECT_EQ(db::TranslationKind::DropColumn, drop.kind);
    EXPECT_EQ("Clients", drop.table);
    EXPECT_EQ("FirstName", drop.column);
    db::Translation alter = db::TranslateJetSql("ALTER TABLE Clients ALTER COLUMN LastName TEXT(80)");
    EXPECT_EQ(db::TranslationKind::AlterColumn, alter.kind);
    EXPECT_EQ("LastName", alter.column);
    EXPECT_EQ("[LastName] TEXT(80) COLLATE JETTEXT", alter.columnDefinition);
}

TEST_F(JetSql, ColumnTypesOnDiskFollowTheJetTypes)
{
    Execute("CREATE TABLE Kinds (C COUNTER, L LONG, I INTEGER, B BYTE, S SINGLE, D DOUBLE, M CURRENCY, "
            "T DATETIME, Y YESNO, X TEXT(40), Z TEXT, N MEMO)");
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(m_db, "PRAGMA table_info(Kinds)", -1, &statement, nullptr));
    std::string types;
    while (sqlite3_step(statement) == SQLITE_ROW)
        types += std::string(types.empty() ? "" : ";") + reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)) +
                 "|" + reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
    sqlite3_finalize(statement);
    EXPECT_EQ("C|INTEGER;L|LONG;I|SHORT;B|BYTE;S|SINGLE;D|DOUBLE;M|CURRENCY;T|DATETIME;Y|YESNO;X|TEXT(40);Z|TEXT(255);N|LONGTEXT",
              types);
    EXPECT_NE(std::string::npos, Rows("SELECT sql FROM sqlite_master WHERE name='Kinds'").find("[C] INTEGER PRIMARY KEY AUTOINCREMENT"));
}

TEST_F(JetSql, ResultColumnsAreNamedAsJetNamesThem)
{
    sqlite3_stmt* statement = nullptr;
    std::string sql = db::TranslateJetSql("SELECT Sum(Income), Count(*), Max([Time]), Income*2, Income AS Total, ID FROM Sales").sql;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr));
    std::string names;
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        names += std::string(i ? "," : "") + sqlite3_column_name(statement, i);
    sqlite3_finalize(statement);
    EXPECT_EQ("SumOfIncome,Expr1000,MaxOfTime,Expr1001,Total,ID", names);
}

TEST_F(JetSql, ComputedColumnsCarryTheirJetType)
{
    using db::FieldType;
    db::Translation t = db::TranslateJetSql(
        "SELECT Now(), CLng(Price), CCur(1), Price>1, Count(*), Name, Format(Price,'0'), #1/1/2011#, Year(Now()), "
        "DateAdd('d', 1, [Time]), Sum(CInt(Price)), IIf(IsService, 'a', 'b'), 1.5 FROM Products");
    std::vector<FieldType> expected = {FieldType::Date, FieldType::Long, FieldType::Currency, FieldType::Boolean,
                                       FieldType::Long, FieldType::Unknown, FieldType::Text, FieldType::Date,
                                       FieldType::Integer, FieldType::Date, FieldType::Long, FieldType::Text,
                                       FieldType::Double};
    EXPECT_EQ(expected, t.columnTypeHints);

    Schema schema(m_db);
    t = db::TranslateJetSql("SELECT Price * 2, Name, [Time] + 1, s.Quantity, (SELECT Max(Price) FROM Products) FROM Sales AS s, Products", &schema);
    expected = {FieldType::Currency, FieldType::Text, FieldType::Date, FieldType::Double, FieldType::Currency};
    EXPECT_EQ(expected, t.columnTypeHints);
}

TEST_F(JetSql, CriteriaAndSortsTranslateAlone)
{
    EXPECT_EQ("3;4;1;2", Rows("SELECT s.ID FROM Sales s ORDER BY " + db::TranslateJetExpression("s.[Time] DESC,s.[ID]")));
    EXPECT_EQ("S1", Rows("SELECT Articul FROM Products WHERE " + db::TranslateJetExpression("IsService")));
    EXPECT_EQ("M1", Rows("SELECT Articul FROM Products WHERE " +
                         db::TranslateJetExpression("[Name] LIKE 'к*' AND Price > 150")));
}

class RowValues : public db::ColumnResolver
{
public:
    bool Resolve(const std::string& qualifier, const std::string& column, std::string& sql) const override
    {
        if (column == "Articul") { sql = "'M1'"; return true; }
        if (column == "Price") { sql = "?1"; return true; }
        return false;
    }
};

TEST_F(JetSql, CriteriaColumnsCanBeReplacedByTheCaller)
{
    RowValues values;
    std::string criteria = db::TranslateJetExpression("[Articul] LIKE 'm*' AND Price > 150", &values);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(m_db, ("SELECT " + criteria).c_str(), -1, &statement, nullptr)) << criteria;
    sqlite3_bind_int(statement, 1, 300);
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement));
    EXPECT_NE(0, sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
}

TEST(JetSyntax, TextThatCannotBeReadIsASyntaxErrorWithItsPosition)
{
    const char* const bad[] = {"SELECT * FROM", "SELECT #-1/-1/-1#", "SELECT 'abc", "SELECT a FROM t WHERE (b=1",
                               "UPDATE t SET", "SELECT a b c FROM t", "DELETE FROM",
                               // the number of arguments is checked before anything reads them
                               "SELECT IIf(1,2)", "SELECT (SELECT IIf(1))", "SELECT a FROM t ORDER BY IIf(a)",
                               "SELECT Left('a')", "SELECT Switch(1, 2, 3)", "SELECT Choose(1)", "SELECT Nz()"};
    const std::string deep = "SELECT " + std::string(5000, '(') + "1" + std::string(5000, ')');
    std::string negated = "SELECT a FROM t WHERE ";
    for (int i = 0; i < 5000; ++i)
        negated += "NOT ";
    negated += "a";
    std::vector<std::string> texts(std::begin(bad), std::end(bad));
    texts.push_back(deep);
    texts.push_back(negated);
    // Statements too tall for any walk over them are refused as they are read.
    const auto repeat = [](const std::string& head, const std::string& part, int times, const std::string& tail) {
        std::string text = head;
        for (int i = 0; i < times; ++i)
            text += part;
        return text + tail;
    };
    texts.push_back(repeat("SELECT a FROM t WHERE a=0", " OR a=1", 19500, ""));
    texts.push_back(repeat("SELECT 'x'", " & 'x'", 105000, ""));
    texts.push_back(repeat("SELECT 1", " + 1", 8000, ""));
    texts.push_back(repeat("SELECT * FROM ", "(SELECT * FROM ", 8100, "t" + std::string(8100, ')')));
    texts.push_back(repeat("SELECT * FROM t0", " INNER JOIN t ON a=b", 50000, ""));
    texts.push_back(repeat("SELECT a FROM t WHERE a IN ", "(SELECT a FROM t WHERE a IN ", 8000, "(1)" + std::string(8000, ')')));
    for (const std::string& text : texts) {
        const char* jet = text.c_str();
        try {
            db::TranslateJetSql(jet);
            ADD_FAILURE() << "accepted: " << jet;
        } catch (const db::Exception& e) {
            EXPECT_EQ(db::kErrorSyntax, e.GetCode()) << jet;
            EXPECT_NE(std::string::npos, std::string(e.what()).find("position")) << e.what();
            EXPECT_EQ(wxString::FromUTF8(jet), e.GetSql());
        }
    }
    try {
        db::TranslateJetSql("PARAMETERS [Day] DateTime; SELECT * FROM Sales WHERE [Time] > [Day]");
        ADD_FAILURE() << "PARAMETERS accepted";
    } catch (const db::Exception& e) {
        EXPECT_EQ(db::kErrorNotSupported, e.GetCode());
        EXPECT_FALSE(e.GetMessage().empty());
    }
}

// Below the bound a long chain translates, each operand's type found once.
TEST_F(JetSql, LongChainsBelowTheBoundTranslate)
{
    std::string sum = "SELECT 0", flags = "SELECT Count(*) FROM Sales WHERE ID=0", text = "SELECT ''";
    for (int i = 0; i < 900; ++i) {
        sum += " + ID";
        flags += " OR ID=" + std::to_string(i % 7);
        text += " & 'ab'";
    }
    EXPECT_EQ("900", Query(sum + " FROM Sales WHERE ID=1"));
    EXPECT_EQ("4", Query(flags));
    EXPECT_EQ(std::string(1800, 'a').size(), Query(text).size());
}

TEST(JetSyntax, TheSameTextTranslatesTheSameFromSeveralThreads)
{
    const std::string jet = "SELECT [t].[a] & 'x' FROM [t] WHERE [b] LIKE 'y*' AND c=#3/5/2011#";
    const std::string expected = db::TranslateJetSql(jet).sql;
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 200; ++k)
                results[i] = db::TranslateJetSql(k % 2 ? jet : jet + " AND d=" + std::to_string(k)).sql;
        });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(expected, r);
}

} // namespace

namespace {

std::string Parameters(const db::Translation& translation)
{
    std::string out;
    for (const db::BoundValue& value : translation.parameters) {
        out += out.empty() ? "" : " ";
        char buffer[64];
        switch (value.kind) {
        case db::BoundValue::Kind::Integer: out += "i:" + std::to_string(value.integer); break;
        case db::BoundValue::Kind::Real: snprintf(buffer, sizeof buffer, "r:%.17g", value.real); out += buffer; break;
        case db::BoundValue::Kind::Text: out += "t:" + value.text; break;
        }
    }
    return out;
}

} // namespace

TEST(JetLiterals, PlainValuesBecomeParametersAndTheRestStays)
{
    struct Case
    {
        const char* jet;
        const char* sql;
        const char* parameters;
    };
    const Case cases[] = {
        {"SELECT [Visits] FROM [Clients] WHERE [ID]=42", "SELECT [Visits] FROM [Clients] WHERE ([ID] = ?1)", "i:42"},
        {"SELECT * FROM T WHERE a=-5 AND b<>'it''s' OR c>=1.5e2",
         "SELECT * FROM [T] WHERE ((([a] = ?1) AND ([b] <> ?2)) OR ([c] >= ?3))", "i:-5 t:it's r:150"},
        {"SELECT * FROM T WHERE d BETWEEN #1/2/2020# AND #1/3/2020 10:30# AND n IN (1, -2, 'x')",
         "SELECT * FROM [T] WHERE (([d] BETWEEN ?1 AND ?2) AND ([n] IN (?3, ?4, ?5)))",
         "r:43832 r:43833.4375 i:1 i:-2 t:x"},
        // the same value twice is one parameter
        {"UPDATE T SET a=5, b='x' WHERE c=5", "UPDATE [T] SET [a] = ?1, [b] = ?2 WHERE ([c] = ?1)", "i:5 t:x"},
        {"INSERT INTO T (a, b, c) VALUES (1, 'a', 'a')", "INSERT INTO [T] ([a], [b], [c]) VALUES (?1, ?2, ?2)", "i:1 t:a"},
        // what the translation or the engine reads stays: TOP, an ORDER BY ordinal, patterns
        {"SELECT TOP 3 a FROM T ORDER BY 2", "SELECT [a] FROM [T] ORDER BY 2 LIMIT 3", ""},
        {"SELECT Format(d, 'dd.mm.yyyy') FROM T WHERE Format(d, 'yyyy')='2020' AND DatePart('m', d)=3 AND a LIKE 'x*'",
         "SELECT (jet_format([d], 'dd.mm.yyyy') COLLATE JETTEXT) AS [Expr1000] FROM [T] WHERE "
         "((jet_format([d], 'yyyy') = ?1 COLLATE JETTEXT) AND (jet_datepart('m', [d]) = ?2) AND (jet_like([a], 'x*')))",
         "t:2020 i:3"},
        // parts of a larger operand, Null, numbers the translator types otherwise
        {"SELECT * FROM T WHERE a=5+b AND c=5 Mod 2 AND e=Null AND f=3000000000",
         "SELECT * FROM [T] WHERE (([a] = (5 + [b])) AND ([c] = jet_mod(5, 2)) AND ([e] = NULL) AND ([f] = 3000000000))", ""},
        // a text with parameters of its own keeps its literals
        {"SELECT * FROM T WHERE a=? AND b=5", "SELECT * FROM [T] WHERE (([a] = ?) AND ([b] = 5))", ""},
        {"CREATE TABLE T2 (a TEXT(20))", "CREATE TABLE [T2] ([a] TEXT(20) COLLATE JETTEXT)", ""},
    };
    for (const Case& c : cases) {
        const db::Translation translation = db::TranslateJetSql(c.jet, nullptr, db::LiteralMode::Bind);
        EXPECT_EQ(c.sql, translation.sql) << c.jet;
        EXPECT_EQ(c.parameters, Parameters(translation)) << c.jet;
    }
}

TEST_F(JetSql, ALongListKeepsTheValuesPastTheEnginesParameterLimitInItsText)
{
    m_literals = db::LiteralMode::Bind;
    std::string jet = "SELECT Count(*) FROM Clients WHERE ID IN (";
    for (int i = 1200; i >= 1; --i)
        jet += std::to_string(i) + (i > 1 ? ", " : ")");
    const db::Translation translation = db::TranslateJetSql(jet, nullptr, m_literals);
    EXPECT_EQ(900u, translation.parameters.size());
    EXPECT_EQ("5", Query(jet));
}

TEST(JetLiterals, TextsThatDifferOnlyInLiftedValuesShareATranslation)
{
    const auto sql = [](const std::string& jet) { return db::TranslateJetSql(jet, nullptr, db::LiteralMode::Bind).sql; };
    EXPECT_EQ(sql("SELECT a FROM T WHERE b=1 AND c='x'"), sql("SELECT a FROM T WHERE b=2 AND c='y'"));
    // the numbering of repeated values is part of the shape
    EXPECT_EQ("INSERT INTO [T] ([a], [b]) VALUES (?1, ?1)", sql("INSERT INTO T (a, b) VALUES ('p', 'p')"));
    EXPECT_EQ("INSERT INTO [T] ([a], [b]) VALUES (?1, ?2)", sql("INSERT INTO T (a, b) VALUES ('p', 'q')"));
    // a text translated with its literals first is not handed out lifted, nor the other way
    EXPECT_EQ("SELECT [a] FROM [T] WHERE ([b] = 7)", db::TranslateJetSql("SELECT a FROM T WHERE b=7").sql);
    EXPECT_EQ("SELECT [a] FROM [T] WHERE ([b] = ?1)", sql("SELECT a FROM T WHERE b=7"));
    EXPECT_EQ("SELECT [a] FROM [T] WHERE ([b] = 7)", db::TranslateJetSql("SELECT a FROM T WHERE b=7").sql);
}

TEST(JetLiterals, TranslationsThatAskTheSchemaAreKeptUnderItsVersion)
{
    class CountingSchema : public db::SchemaInfo
    {
    public:
        bool GetColumns(const std::string&, std::vector<std::pair<std::string, db::FieldType>>& columns) const override
        {
            ++asked;
            columns = {{"a", db::FieldType::Text}, {"b", db::FieldType::Text}};
            return true;
        }
        uint64_t SchemaVersion() const override { return version; }
        mutable int asked = 0;
        uint64_t version = 0;
    };
    CountingSchema schema;
    const std::string jet = "SELECT a + b FROM SchemaVersionTable WHERE a = 'x'";
    const auto translate = [&] { return db::TranslateJetSql(jet, &schema, db::LiteralMode::Bind).sql; };
    const std::string expected = translate(); // version 0: never kept
    EXPECT_NE(std::string::npos, expected.find("||")) << expected;
    translate();
    EXPECT_EQ(2, schema.asked);
    schema.version = 1000001;
    EXPECT_EQ(expected, translate());
    EXPECT_EQ(expected, translate());
    EXPECT_EQ(3, schema.asked);
    schema.version = 1000002; // the schema changed
    EXPECT_EQ(expected, translate());
    EXPECT_EQ(4, schema.asked);
}
