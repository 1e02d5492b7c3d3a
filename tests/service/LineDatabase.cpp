/*
 * Sets up the data a service card's lines need and a stand-alone card to show them through.
 * LineDatabase fills the catalogue, stock, clients and constants, and AddLine puts lines in by
 * SQL. FixtureCard answers from public fields that a test may set, and goes to the database only
 * for the certificate count, the client's card and the lines document. Its queries name no
 * database, so a LineDatabase must exist before they are used.
 */
#include "LineDatabase.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/Options.h"

LineDatabase::LineDatabase()
{
    db::Transaction transaction(Get());
    RunSchemaFiles({"stock.sql", "staff.sql"});
    CreateQueries({"SalesQueryReserv", "DiscountRulesGroupsQuery", "ProductsQuery", "SalesOfStoredCards",
                   "SalesOfSavedCards"});
    // Several rows differ on purpose. A pack of G1 is 10 pieces, more than the 5 in place 1 but
    // within the 30 in place 2. CERT lists S1 twice, 2 and 1, beside one S2: three entries for two
    // articles. S2 has no group, client 8 no DiscountsID, and cards 40 and 41 belong to the same
    // client.
    const char* rows[] = {
        "INSERT INTO Units (Code) VALUES ('шт')",
        "INSERT INTO Units (Code) VALUES ('уп')",
        "INSERT INTO ProductGroups (ID, Name, ParentID) VALUES (1, 'Уход', 0)",
        "INSERT INTO ProductGroups (ID, Name, ParentID) VALUES (2, 'Маникюр', 0)",
        "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
        "IsAbonement) VALUES (8, 'S3', 'Маникюр', 2, 20, True, 300, 'шт', False, False)",
        "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
        "IsAbonement) VALUES (9, 'СКИДКА-СУММА', 'Скидка суммой', 1, 50, False, 0, 'шт', False, False)",
        "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, InnerPrice, MeasureUnit, "
        "ScanCode, IsObsolete, IsAbonement) VALUES (1, 'G1', 'Шампунь', 1, 10, False, 95, 60, 'шт', '4600001', "
        "False, False)",
        "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, InnerPrice, MeasureUnit, "
        "IsObsolete, IsAbonement) VALUES (2, 'S1', 'Стрижка', 1, 20, True, 500, 300, 'шт', False, False)",
        "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
        "IsAbonement) VALUES (3, 'S2', 'Укладка', Null, 20, True, 200, 'шт', False, False)",
        "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
        "IsAbonement) VALUES (4, 'CERT', 'Сертификат', 1, 60, False, 1000, 'шт', False, False)",
        "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
        "IsAbonement) VALUES (5, 'DEP', 'Депозит', 1, 70, False, 0, 'шт', False, False)",
        "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
        "IsAbonement, LifeTime) VALUES (6, 'AB', 'Абонемент', 1, 20, False, 2000, 'шт', False, True, 0)",
        "INSERT INTO Products (ID, Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, IsObsolete, "
        "IsAbonement) VALUES (7, 'КОРР-МАТЕРИАЛ', 'Корректировка', 1, 50, False, 0, 'шт', False, False)",
        "INSERT INTO UnitsRates (ProductID, SourceRate, SourceUnit, DestRate, DestUnit) VALUES (1, 1, 'уп', 10, 'шт')",
        "INSERT INTO SetEntries (ProductArticul, EntryArticul, Quantity, PosUnit, UnitQuantity, ProductUnit) "
        "VALUES ('CERT', 'S1', 2, 'шт', 2, 'шт')",
        "INSERT INTO SetEntries (ProductArticul, EntryArticul, Quantity, PosUnit, UnitQuantity, ProductUnit) "
        "VALUES ('CERT', 'S2', 1, 'шт', 1, 'шт')",
        "INSERT INTO SetEntries (ProductArticul, EntryArticul, Quantity, PosUnit, UnitQuantity, ProductUnit) "
        "VALUES ('CERT', 'S1', 1, 'шт', 1, 'шт')",
        "INSERT INTO SetEntries (ProductArticul, EntryArticul, Quantity, PosUnit, UnitQuantity, ProductUnit) "
        "VALUES ('AB', 'S1', 5, 'шт', 5, 'шт')",
        "INSERT INTO Places (ID, Name, HasBalance) VALUES (1, 'Торговый зал', True)",
        "INSERT INTO Places (ID, Name, HasBalance) VALUES (2, 'Кабинеты', True)",
        "INSERT INTO StockBalance (ProductArticul, PlaceID, InStock) VALUES ('G1', 1, 5)",
        "INSERT INTO StockBalance (ProductArticul, PlaceID, InStock) VALUES ('G1', 2, 30)",
        "INSERT INTO Clients (ID, Code, LastName, DiscountsID) VALUES (7, '7', 'Анна', 1)",
        "INSERT INTO Clients (ID, Code, LastName) VALUES (8, '8', 'Ольга')",
        "INSERT INTO SalesMaster (ID, ClientID) VALUES (40, 7)",
        "INSERT INTO SalesMaster (ID, ClientID) VALUES (41, 7)",
    };
    for (const char* row : rows)
        Execute(row);
    // All options are loaded, among them the ReservQuery that GetLinesDocument opens.
    LoadOptions("Options-scripting-and-services.tsv");
    transaction.Commit();
    SetConstant("%products_sales_from_id%", "1");
    SetConstant("%set_entries_sales_from_id%", "2");
    SetConstant("%permit_negative_balance%", "True");
    SetConstant("%price_round%", "1");
    SetConstant("%sale_material%", "False");
    SetConstant("%certificate_prefix%", "CT");
    SetConstant("%client_prefix%", "CL");
}

// The extra columns and values are appended directly, so each must begin with a comma and both
// must have the same number of items: ", Income" with ", 500". The quantity is also stored as
// UnitQuantity, as for a line sold in its base unit.
int LineDatabase::AddLine(const wxString& articul, double quantity, const wxString& extraColumns,
                             const wxString& extraValues, int number)
{
    Execute("INSERT INTO Sales (Number, ClientID, Time, ProductArticul, Quantity, UnitQuantity" + extraColumns +
            ") VALUES (" + IntToText(number) + ", 7, #3/1/2011 10:00:00#, " + SqlTextLiteral(articul) + ", " +
            DoubleToText(quantity) + ", " + DoubleToText(quantity) + extraValues + ")");
    // The insert gives no ID, so the new line is found as the highest one; this holds while
    // nothing else adds sales in between.
    return Count("SELECT Max(ID) FROM Sales");
}

namespace {

// The card's lines: a new line gets the card's number, as the card document gives it.
class FixtureLines : public CRecordsetDoc
{
public:
    explicit FixtureLines(int number) : m_number(number) {}
    // The base class runs first, so that its defaults cannot replace the number. A line with
    // another number would fall outside the document's filter.
    void InitNewRecord(db::Recordset& recordset) override
    {
        CRecordsetDoc::InitNewRecord(recordset);
        recordset.SetFieldValue("Number", ole::Variant(int32_t(m_number)));
    }

private:
    int m_number;
};

} // namespace

FixtureCard::FixtureCard(int number) : number(number)
{
}

// The count is a snapshot: GetCertificateLinesCount returns the last one, or a value the test set,
// until this is called again after lines change.
void FixtureCard::CountCertificateLines()
{
    certificateLines = QueryInt("SELECT Count(*) FROM Sales WHERE Number={0} AND CertificateOperation={1}",
                                IntToText(number), "60");
}

// Finds a card of the client that was valid on the service card's date: made by then, and either
// open or closed no earlier. For 15 March 2011 a card closed on the 15th still counts, one closed
// on the 14th does not.
int FixtureCard::GetClientCardID()
{
    const wxString day = SqlDateLiteral(date);
    return QueryInt("SELECT ID FROM ClientCards WHERE ClientID={0} AND CreateDate<={1} AND (IsClosed=FALSE OR "
                    "CloseDate>={1})",
                    IntToText(clientId), day);
}

// Opened at the first call and kept for later ones. The number for new lines is fixed at that
// moment, while RequeryLines reads the field each time, so a test should set number before the
// first call.
CRecordsetDoc& FixtureCard::GetLinesDocument()
{
    if (!m_lines)
    {
        m_lines = std::make_unique<FixtureLines>(number);
        m_lines->OpenSql(ReadOption("ReservQuery"));
        m_lines->SetFilter("Number=" + IntToText(number));
    }
    return *m_lines;
}

// Sets the same filter again to take in lines written by SQL. Before the first GetLinesDocument
// there is nothing to refresh, and the opening reads the current rows.
void FixtureCard::RequeryLines()
{
    if (m_lines)
        m_lines->SetFilter("Number=" + IntToText(number));
}
