// The fix-ups of an import, group by group, on a copy of the demonstration database with rows of
// an older data model added: each group's rows afterwards as a table, and the notices it shows.
#include "ScriptingDatabase.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ole/DateTime.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Texts in the failures as the user reads them.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}

namespace {

// The conversion names UTF-8 explicitly, so the Cyrillic literals do not depend on the locale in
// which the tests run.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

using Rows = std::vector<wxString>;

// A test adds old-style rows with Run, calls RunFixUps once or more, then compares Select, Int and
// Notices with what it expects. Added rows carry an "fx-" text or a number above the demonstration
// data, by which the queries find them again.
class FixUpsTest : public testing::Test
{
protected:
    // Error reports are kept outside the fixture, and RunFixUps fails on whichever it finds, so
    // those of an earlier test have to go first.
    FixUpsTest() { ClearRecentErrorReports(); }

    void Run(const char* utf8Sql) { database.Execute(utf8Sql); }
    // By default neither special step is asked for: oldCards removes the service cards of the
    // source, and casualClients applies the linked list of casual clients.
    void RunFixUps(bool oldCards = false, bool casualClients = false)
    {
        // The log is emptied before each run, so Notices tells of the latest run alone.
        database.Responder().ClearLog();
        import::RunFixUps(oldCards, casualClients);
        // A report becomes a test failure here, so the tests need not look for errors themselves.
        // ADD_FAILURE does not stop the test, and its later comparisons still show what the rows
        // became.
        for (const auto& report : GetRecentErrorReports())
            ADD_FAILURE() << report.description.utf8_string() << " " << report.additional.utf8_string();
    }
    // Each row's fields joined by "|", Null as "-".
    Rows Select(const char* utf8Sql)
    {
        // A query without rows gives an empty list, which a comparison with expected rows then
        // reports as a difference.
        Rows rows;
        db::Recordset recordset(database.Get());
        recordset.Open(db::Recordset::OpenType::Snapshot, U(utf8Sql));
        for (; !recordset.IsEOF(); recordset.MoveNext())
        {
            wxString row;
            for (int i = 0; i < recordset.GetFieldCount(); ++i)
            {
                const ole::Variant value = recordset.GetFieldValue(i);
                // The dash keeps Null apart from an empty text: the fields 9002, Null and ""
                // become "9002|-|".
                row += (i ? "|" : "") + (value.IsNull() ? wxString("-") : VariantToText(value));
            }
            rows.push_back(row);
        }
        return rows;
    }
    // It takes a std::string so that ids found during a test can be joined into the query.
    int Int(const std::string& utf8Sql) { return SelectInt(database.Get(), U(utf8Sql.c_str())); }
    std::vector<wxString> Notices()
    {
        std::vector<wxString> texts;
        for (const auto& question : database.Responder().GetQuestions())
            texts.push_back(question.text);
        return texts;
    }
    // The text has the same form as Format(..., 'yyyy-mm-dd') in the queries, so the two compare
    // as strings.
    static wxString Today() { return ole::DateTime::Today().Format("%Y-%m-%d"); }

    ScriptingDatabase database;
};

TEST_F(FixUpsTest, TheDemonstrationDatabaseNeedsNoCorrectionsAndASecondRunChangesNothing)
{
    // These four tables are the ones to which other groups add a missing product, product group,
    // inner client or cash desk. Equal counts show that nothing was added a second time.
    const int products = Int("SELECT Count(*) FROM Products");
    const int groups = Int("SELECT Count(*) FROM ProductGroups");
    const int clients = Int("SELECT Count(*) FROM Clients");
    const int desks = Int("SELECT Count(*) FROM KKM");
    RunFixUps();
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(Int("SELECT Count(*) FROM Products"), products);
    EXPECT_EQ(Int("SELECT Count(*) FROM ProductGroups"), groups);
    EXPECT_EQ(Int("SELECT Count(*) FROM Clients"), clients);
    EXPECT_EQ(Int("SELECT Count(*) FROM KKM"), desks);
}

TEST_F(FixUpsTest, Group1WorkingDaysGetTheirSessionByTheDayOfTheWeek)
{
    // Employee number 9001 marks the rows of this test, and the final query selects by it. Monday
    // to Friday give session 1, Saturday and Sunday session 2.
    Run("INSERT INTO WorkDays ([Day], EmployeeID, SessionID) VALUES (#2024-01-01#, 9001, Null)"); // Monday
    Run("INSERT INTO WorkDays ([Day], EmployeeID, SessionID) VALUES (#2024-01-05#, 9001, Null)"); // Friday
    Run("INSERT INTO WorkDays ([Day], EmployeeID, SessionID) VALUES (#2024-01-06#, 9001, Null)"); // Saturday
    Run("INSERT INTO WorkDays ([Day], EmployeeID, SessionID) VALUES (#2024-01-07#, 9001, Null)"); // Sunday
    // This day is a Saturday too, so by the weekday rule it would get 2. That it keeps 1 shows
    // that only a missing session is filled in.
    Run("INSERT INTO WorkDays ([Day], EmployeeID, SessionID) VALUES (#2024-01-13#, 9001, 1)");    // kept
    RunFixUps();
    EXPECT_EQ(Select("SELECT Format([Day],'yyyy-mm-dd'), SessionID FROM WorkDays WHERE EmployeeID=9001 ORDER BY [Day]"),
              (Rows{"2024-01-01|1", "2024-01-05|1", "2024-01-06|2", "2024-01-07|2", "2024-01-13|1"}));
}

TEST_F(FixUpsTest, Group2ProductsGetAUnitAndATypeFromTheirOldFlags)
{
    // Type Null, 0 or 15 is settled by the service flag: True gives 20, False or Null gives 10.
    // Type 30 without a flag becomes 10 as well, but with the flag set it stays 30. Type 60 is
    // kept and loses its flag, and an empty unit gets the default one.
    const char* const rows[] = {
        "INSERT INTO Products (Articul, TypeID, IsService, MeasureUnit) VALUES ('fx-unit', 10, False, '')",
        "INSERT INTO Products (Articul, TypeID, IsService, MeasureUnit) VALUES ('fx-goods', Null, False, 'мл')",
        "INSERT INTO Products (Articul, TypeID, IsService, MeasureUnit) VALUES ('fx-service', 0, True, 'шт')",
        "INSERT INTO Products (Articul, TypeID, IsService, MeasureUnit) VALUES ('fx-none', Null, Null, 'шт')",
        "INSERT INTO Products (Articul, TypeID, IsService, MeasureUnit) VALUES ('fx-15', 15, False, 'шт')",
        "INSERT INTO Products (Articul, TypeID, IsService, MeasureUnit) VALUES ('fx-kind', 30, Null, 'шт')",
        "INSERT INTO Products (Articul, TypeID, IsService, MeasureUnit) VALUES ('fx-cert', 60, True, 'шт')",
        "INSERT INTO Products (Articul, TypeID, IsService, MeasureUnit) VALUES ('fx-kept', 30, True, 'шт')",
    };
    for (const char* row : rows)
        Run(row);
    RunFixUps();
    // IIf mixes text and a Boolean, so the flag comes back as a number: -1 for True, 0 for False,
    // and "-" for Null.
    EXPECT_EQ(Select("SELECT Articul, TypeID, IIf(IsNull(IsService),'-',IsService), MeasureUnit FROM Products WHERE "
                     "Articul LIKE 'fx-*' ORDER BY Articul"),
              (Rows{U("fx-15|10|0|шт"), U("fx-cert|60|-|шт"), U("fx-goods|10|0|мл"), U("fx-kept|30|-1|шт"),
                    U("fx-kind|10|-|шт"), U("fx-none|10|-|шт"), U("fx-service|20|-1|шт"),
                    U("fx-unit|10|0|") + GetMessageText("common/unit")}));
}

TEST_F(FixUpsTest, Group3TheCorrectionGroupAndProductsAreMadeWhenMissing)
{
    const wxString bonus = GetMessageText("common/bonus-articul");
    const wxString discount = GetMessageText("common/discount-articul");
    // Only a discount product missing: made again without the notice.
    database.Get().Execute("DELETE * FROM Products WHERE Articul=" + SqlTextLiteral(discount));
    RunFixUps();
    EXPECT_TRUE(Notices().empty());
    // Seven is the full set of correction products, the discount just made again included.
    EXPECT_EQ(Int("SELECT Count(*) FROM Products WHERE TypeID=50"), 7);

    // The group, its node and the bonus product gone; an old correction line in another group.
    Run("DELETE * FROM ProductGroups WHERE Name='Корректировки'");
    Run("DELETE * FROM ProductGroupsTreeInfo WHERE Name='Корректировки'");
    database.Get().Execute("DELETE * FROM Products WHERE Articul=" + SqlTextLiteral(bonus));
    // The row lies in group 1 and has the correction type, so the run has to move it into the
    // group it makes.
    Run("INSERT INTO Products (Articul, TypeID, GroupID) VALUES ('fx-corr', 50, 1)");
    RunFixUps();
    EXPECT_EQ(Notices(), std::vector<wxString>{GetMessageText("scripter/transport/corrections")});
    // The group gets a new ID when it is made, so it is looked up after the run and used in the
    // comparisons below.
    const int group = Int("SELECT ID FROM ProductGroups WHERE Name='Корректировки'");
    EXPECT_EQ(Select("SELECT ParentID, IsSystem, ImageID, ProductsOnly, ServicesOnly FROM ProductGroups WHERE "
                     "Name='Корректировки'"),
              Rows{"-1|True|6|False|False"});
    // The tree node finds its products by type and not by group, so its filter has to be made
    // along with the group.
    EXPECT_EQ(Select("SELECT Filter, ParentID FROM ProductGroupsTreeInfo WHERE Name='Корректировки'"),
              Rows{"TypeID=50|-1"});
    EXPECT_EQ(Select(("SELECT Name, Price, TypeID, IIf(IsNull(IsService),'-',IsService), MeasureUnit, PriceCurrency, "
                      "GroupID FROM Products WHERE Articul=" +
                      SqlTextLiteral(bonus).utf8_string())
                         .c_str()),
              Rows{GetMessageText("common/bonus-name") + U("|32|50|-|шт|RUR|") + IntToText(group)});
    // The seven products of the set and the added "fx-corr" make eight.
    EXPECT_EQ(Int("SELECT Count(*) FROM Products WHERE TypeID=50"), 8);
    EXPECT_EQ(Int(("SELECT Count(*) FROM Products WHERE TypeID=50 AND GroupID<>" + std::to_string(group)).c_str()), 0);
}

TEST_F(FixUpsTest, Group4TheCertificateGroupIsMadeWhenMissingAndTakesCertificatesAndDeposits)
{
    Run("DELETE * FROM ProductGroups WHERE Name='Сертификаты и Абонементы'");
    Run("DELETE * FROM ProductGroupsTreeInfo WHERE Name='Сертификаты и Абонементы'");
    // The deposit starts in a foreign group with its service flag set. Both have to change: the
    // group to the new one, the flag to Null.
    Run("INSERT INTO Products (Articul, TypeID, IsService, GroupID) VALUES ('fx-deposit', 70, True, 1)");
    RunFixUps();
    EXPECT_EQ(Notices(), std::vector<wxString>{GetMessageText("scripter/transport/abonements-certificates")});
    const int group = Int("SELECT ID FROM ProductGroups WHERE Name='Сертификаты и Абонементы'");
    EXPECT_EQ(Select("SELECT ParentID, IsSystem, ImageID FROM ProductGroups WHERE Name='Сертификаты и Абонементы'"),
              Rows{"-1|True|8"});
    EXPECT_EQ(Select("SELECT Filter FROM ProductGroupsTreeInfo WHERE Name='Сертификаты и Абонементы'"),
              Rows{"(TypeID=60) OR (TypeID=70)"});
    EXPECT_EQ(Select("SELECT IIf(IsNull(IsService),'-',IsService), GroupID FROM Products WHERE Articul='fx-deposit'"),
              Rows{"-|" + IntToText(group)});
    // This count also takes in the certificates and deposits that the database held before, whose
    // group was deleted above.
    EXPECT_EQ(Int("SELECT Count(*) FROM Products WHERE (TypeID=60 OR TypeID=70) AND (GroupID<>" +
                  std::string(IntToText(group).utf8_string()) + " OR NOT IsNull(IsService))"),
              0);
}

TEST_F(FixUpsTest, Group5TheSaleTypeAndThePriceCurrencies)
{
    // A missing sale type follows from the buyer: Null without a client employee becomes 1, and 0
    // with client employee 5 becomes 2. The third card already has type 3 and keeps it.
    Run("INSERT INTO SalesMaster (ID, [Time], SaleType, ClientEmployeeID, KKM) VALUES (900001, Now(), Null, Null, 1)");
    Run("INSERT INTO SalesMaster (ID, [Time], SaleType, ClientEmployeeID, KKM) VALUES (900002, Now(), 0, 5, 1)");
    Run("INSERT INTO SalesMaster (ID, [Time], SaleType, ClientEmployeeID, KKM) VALUES (900003, Now(), 3, Null, 1)");
    // The two empty currencies are filled differently: NormaCurrency takes the product's own USD,
    // but PriceCurrency becomes RUR.
    Run("INSERT INTO Products (Articul, TypeID, [Currency], NormaCurrency, PriceCurrency) VALUES ('fx-a', 10, 'USD', "
        "Null, Null)");
    // Both currencies are given here, so they stay EUR although the product's own currency is USD.
    Run("INSERT INTO Products (Articul, TypeID, [Currency], NormaCurrency, PriceCurrency) VALUES ('fx-b', 10, 'USD', "
        "'EUR', 'EUR')");
    RunFixUps();
    EXPECT_EQ(Select("SELECT ID, SaleType FROM SalesMaster WHERE ID>900000 ORDER BY ID"),
              (Rows{"900001|1", "900002|2", "900003|3"}));
    EXPECT_EQ(Select("SELECT Articul, NormaCurrency, PriceCurrency FROM Products WHERE Articul LIKE 'fx-*' ORDER BY "
                     "Articul"),
              (Rows{"fx-a|USD|RUR", "fx-b|EUR|EUR"}));
}

TEST_F(FixUpsTest, Group6CasualClientsTheInnerClientAndTheCards)
{
    // The client must be neither casual nor a system one beforehand, so that the flag found later
    // can come only from the linked list.
    const int client = Int("SELECT Min(ID) FROM Clients WHERE IsSystem=False AND IsCasual=False");
    // This is the type a card without one should get: the lowest Merit, and among equals the
    // smallest ID.
    const int lowest = Int("SELECT TOP 1 ID FROM CardsType WHERE Merit=(SELECT Min(Merit) FROM CardsType) ORDER BY ID");
    // The list of casual clients as the import links it.
    database.Get().Execute(wxString("CREATE TABLE [") + import::kCasualClientsLink + "] (ClientID LONG)");
    database.Get().Execute(wxString("INSERT INTO [") + import::kCasualClientsLink + "] (ClientID) VALUES (" +
                           IntToText(client) + ")");
    // With the inner client gone, the run has to make one, which is checked by its name and its
    // system flag.
    Run("DELETE * FROM Clients WHERE IsInner=True");
    const wxString c = IntToText(client);
    // A card with nothing filled in gets today's date and the lowest type, and stays open.
    database.Get().Execute("INSERT INTO ClientCards (CardNumber, ClientID, TypeID, CreateDate, CloseDate) VALUES "
                           "('fx-1', " + c + ", Null, Null, Null)");
    // Type 0 counts as missing like Null. The time of day is cut from the creation date, 15:30 to
    // 00:00, and the closing date makes the card closed.
    database.Get().Execute("INSERT INTO ClientCards (CardNumber, ClientID, TypeID, CreateDate, CloseDate) VALUES "
                           "('fx-2', " + c + ", 0, #2020-03-04 15:30:00#, #2021-01-01#)");
    // No client has the number 99999, so this card is removed and the expected rows end with
    // "fx-2".
    database.Get().Execute("INSERT INTO ClientCards (CardNumber, ClientID, TypeID, CreateDate) VALUES ('fx-3', 99999, "
                           "Null, Null)");
    Run("INSERT INTO BonusTransfers ([Count], CreateDate) VALUES (9001, Null)");
    // The second argument makes the run read the list created above.
    RunFixUps(false, true);

    EXPECT_EQ(Int(("SELECT Count(*) FROM Clients WHERE IsCasual=True AND ID=" + c.utf8_string()).c_str()), 1);
    EXPECT_EQ(Select("SELECT LastName, IsSystem FROM Clients WHERE IsInner=True"),
              Rows{GetMessageText("common/inner-client") + "|True"});
    const wxString type = IntToText(lowest);
    EXPECT_EQ(Select("SELECT CardNumber, Format(CreateDate,'yyyy-mm-dd hh:nn'), TypeID, IsClosed FROM ClientCards "
                     "WHERE CardNumber LIKE 'fx-*' ORDER BY CardNumber"),
              (Rows{"fx-1|" + Today() + " 00:00|" + type + "|False", "fx-2|2020-03-04 00:00|" + type + "|True"}));
    EXPECT_EQ(Select("SELECT Format(CreateDate,'yyyy-mm-dd') FROM BonusTransfers WHERE [Count]=9001"), Rows{Today()});
}

TEST_F(FixUpsTest, Group7AdvancesBecomePaymentsAndPaymentsGetTheirType)
{
    // The demonstration advances go first, so the single row added next is the one to be
    // converted.
    Run("DELETE * FROM Advances");
    // An advance becomes a payment of type 10. Its one day fills PayDay, FromDate and ToDate, and
    // 1500 goes into both the sum and the calculated amount.
    Run("INSERT INTO Advances (EmployeeID, [Day], Advance) VALUES (9001, #2008-12-05#, 1500)");
    // A payment whose type is Null or 0 gets type 20, and its empty dates stay empty.
    Run("INSERT INTO EmpPayments (EmployeeID, TypeID, [Sum]) VALUES (9002, Null, 10)");
    Run("INSERT INTO EmpPayments (EmployeeID, TypeID, [Sum]) VALUES (9003, 0, 20)");
    RunFixUps();
    EXPECT_EQ(Select("SELECT EmployeeID, TypeID, Format(PayDay,'yyyy-mm-dd'), Format(FromDate,'yyyy-mm-dd'), "
                     "Format(ToDate,'yyyy-mm-dd'), [Sum], Calculated FROM EmpPayments WHERE EmployeeID>9000 ORDER BY "
                     "EmployeeID"),
              (Rows{"9001|10|2008-12-05|2008-12-05|2008-12-05|1500|1500", "9002|20|-|-|-|10|0", "9003|20|-|-|-|20|0"}));
    // The converted advances are removed, so another run would find none to turn into payments
    // again.
    EXPECT_EQ(Int("SELECT Count(*) FROM Advances"), 0);
}

TEST_F(FixUpsTest, Group8CardsDesksAndTheCardCounter)
{
    // Without a desk the run has to make the main one, to which the card and the user without a
    // desk are then tied.
    Run("DELETE * FROM KKM");
    Run("INSERT INTO Users (Login, KKM) VALUES ('fx-user', Null)");
    // The number is one above the highest card, so the added card cannot clash with an existing
    // one.
    const int card = Int("SELECT Max(ID) FROM SalesMaster") + 1;
    const wxString id = IntToText(card);
    // Desk 0 counts as missing, and the accounting date is taken from the card's time with the
    // hours cut off, 14:15 to 00:00.
    database.Get().Execute("INSERT INTO SalesMaster (ID, [Time], AccountingDate, KKM) VALUES (" + id +
                           ", #2024-02-03 14:15:00#, Null, 0)");
    // A line of a card far above every card: new cards must start above it.
    database.Get().Execute("INSERT INTO Sales (Number, [Time], AccountingDate, CertificateOperation) VALUES (" +
                           IntToText(card + 50) + ", #2024-02-03 14:15:00#, Null, Null)");
    RunFixUps();
    const int desk = Int("SELECT ID FROM KKM WHERE Name='Основная касса'");
    ASSERT_GT(desk, 0);
    EXPECT_EQ(Select(("SELECT Format(AccountingDate,'yyyy-mm-dd hh:nn'), KKM FROM SalesMaster WHERE ID=" +
                      id.utf8_string())
                         .c_str()),
              Rows{"2024-02-03 00:00|" + IntToText(desk)});
    // The line gets its accounting date in the same way as the card, and its empty certificate
    // operation becomes 0.
    EXPECT_EQ(Select(("SELECT Format(AccountingDate,'yyyy-mm-dd hh:nn'), CertificateOperation FROM Sales WHERE "
                      "Number=" +
                      std::to_string(card + 50))
                         .c_str()),
              Rows{"2024-02-03 00:00|0"});
    EXPECT_EQ(Select("SELECT KKM FROM Users WHERE Login='fx-user'"), Rows{IntToText(desk)});
    // The insert names no ID, so the database hands out the next one and shows where the counter
    // stands.
    Run("INSERT INTO SalesMaster ([Time]) VALUES (Now())");
    // The next card is two above the line's number: if card were 101, the line would have 151 and
    // the new card 153.
    EXPECT_EQ(Int("SELECT Max(ID) FROM SalesMaster"), card + 52);

    // A source without a data-model version loses its service cards.
    RunFixUps(true);
    EXPECT_EQ(Int("SELECT Count(*) FROM SalesMaster"), 0);
}

TEST_F(FixUpsTest, Group9SalaryCategoriesBecomeRules)
{
    // Rules, their groups and the old special rates are emptied, so the rules read at the end come
    // from the two categories set below.
    Run("DELETE * FROM SalaryRulesGroups");
    Run("DELETE * FROM SalaryRules");
    Run("DELETE * FROM QualificationsEx");
    Run("UPDATE Qualifications SET Algorithm=Null, [Percent]=Null");
    const std::string first = std::to_string(Int("SELECT Min(ID) FROM Qualifications"));
    const std::string second = std::to_string(Int("SELECT Max(ID) FROM Qualifications"));
    // Lowest and highest ID must differ, since one category gets special rates and the other none.
    ASSERT_NE(first, second);
    database.Execute(("UPDATE Qualifications SET Algorithm=12, [Percent]=0.3 WHERE ID=" + first).c_str());
    database.Execute(("UPDATE Qualifications SET Algorithm=20, [Percent]=0.1 WHERE ID=" + second).c_str());
    // Each text holds an algorithm, a percent and a product group. The first two differ only in
    // the group, so they should join into one rule with groups 3 and 4.
    for (const char* special : {"10, 5, 3", "10, 5, 4", "11, 5, 7"})
        database.Execute(("INSERT INTO QualificationsEx (QualificationID, Algorithm, [Percent], ProductGroupID) VALUES (" +
                          first + ", " + special + ")")
                             .c_str());
    RunFixUps();
    EXPECT_EQ(Notices(), std::vector<wxString>{GetMessageText("scripter/transport/claff-updated")});
    // Each rule with its groups; 10 without an amount takes its percent as one (step 14).
    Rows rules;
    for (const wxString& rule : Select("SELECT ID, QualificationID, Algorithm, [Percent], GroupUse FROM SalaryRules "
                                       "ORDER BY ID"))
    {
        // The groups are read by a second query for each rule and appended in rising order, so a
        // rule without groups adds nothing.
        wxString groups;
        for (const wxString& group :
             Select(("SELECT GroupID FROM SalaryRulesGroups WHERE RuleID=" + rule.BeforeFirst('|').utf8_string() +
                     " ORDER BY GroupID")
                        .c_str()))
            groups += " " + group;
        // The rule's ID served to find its groups and is cut off, because its value depends on the
        // counter.
        rules.push_back(rule.AfterFirst('|') + groups);
    }
    const wxString q1 = wxString::FromUTF8(first.c_str());
    const wxString q2 = wxString::FromUTF8(second.c_str());
    // The main rule of the first category has GroupUse 2 and lists 3, 4 and 7, the groups with a
    // special rate. The special rules have GroupUse 1 and list the groups they apply to. The
    // second category had no special rates, so its rule has GroupUse 0 and no groups.
    EXPECT_EQ(rules, (Rows{q1 + "|12|0.3|2 3 4 7", q1 + "|10|5|1 3 4", q1 + "|11|5|1 7", q2 + "|20|0.1|0"}));
    EXPECT_EQ(Int("SELECT Count(*) FROM QualificationsEx"), 0);
    // The old fields are set back to Null, so a converted category is not taken for an unconverted
    // one in a later run.
    EXPECT_EQ(Int("SELECT Count(*) FROM Qualifications WHERE NOT IsNull(Algorithm) OR NOT IsNull([Percent])"), 0);
}

TEST_F(FixUpsTest, Group10InvoicesOfSaleLinesAndUnpaidPurchases)
{
    // The purchase flag of the sending place is what marks the next two invoices as purchases.
    Run("INSERT INTO Places (Name, IsPurchase) VALUES ('fx-supplier', True)");
    const std::string supplier = std::to_string(Int("SELECT ID FROM Places WHERE Name='fx-supplier'"));
    // An unpaid purchase without a payment date is taken as paid on the day of the invoice: 11:00
    // on 2 March gives 2 March at 00:00 and IsPaid True.
    database.Execute(("INSERT INTO Transfers ([Time], FromID, TypeID, PayDate, IsPaid, Comments) VALUES (#2024-03-02 "
                      "11:00:00#, " + supplier + ", Null, Null, False, 'fx-purchase')")
                         .c_str());
    // With a payment date given, the purchase keeps that date and stays unpaid.
    database.Execute(("INSERT INTO Transfers ([Time], FromID, TypeID, PayDate, IsPaid, Comments) VALUES (#2024-03-02 "
                      "11:00:00#, " + supplier + ", Null, #2024-03-10#, False, 'fx-dated')")
                         .c_str());
    Run("INSERT INTO Transfers ([Time], FromID, TypeID, Comments) VALUES (#2024-03-02 11:00:00#, Null, Null, 'fx-sale')");
    const std::string sale = std::to_string(Int("SELECT ID FROM Transfers WHERE Comments='fx-sale'"));
    // The sale line points to the invoice by TransferID, and that link gives the invoice type 100.
    database.Execute(("INSERT INTO Sales (Number, TransferID) VALUES (1, " + sale + ")").c_str());
    RunFixUps();
    EXPECT_EQ(Select("SELECT Comments, TypeID, Format(PayDate,'yyyy-mm-dd hh:nn'), IsPaid FROM Transfers WHERE "
                     "Comments LIKE 'fx-*' ORDER BY Comments"),
              (Rows{"fx-dated|-|2024-03-10 00:00|False", "fx-purchase|-|2024-03-02 00:00|True", "fx-sale|100|-|False"}));
}

TEST_F(FixUpsTest, Group11And14TheOldGroupRulesAndAlgorithms)
{
    // Old categories would be turned into rules as well, so they are emptied along with the rules,
    // which leaves the five rows below.
    Run("DELETE * FROM QualificationsEx");
    Run("UPDATE Qualifications SET Algorithm=Null, [Percent]=Null");
    Run("DELETE * FROM SalaryRulesGroups");
    Run("DELETE * FROM SalaryRules");
    // No product group is named, so the missing GroupUse becomes 0.
    Run("INSERT INTO SalaryRules (QualificationID, Algorithm, [Percent], Amount, GroupUse, ProductGroupID) VALUES (1, "
        "20, 0.1, 0, Null, Null)");
    // The single product group of the old form becomes GroupUse 1 and one row for group 5 in
    // SalaryRulesGroups.
    Run("INSERT INTO SalaryRules (QualificationID, Algorithm, [Percent], Amount, GroupUse, ProductGroupID) VALUES (2, "
        "21, 0.2, 0, Null, 5)");
    // Algorithm 15 becomes 10 and its percent an amount, a hundred times as large: 3 gives 300.
    Run("INSERT INTO SalaryRules (QualificationID, Algorithm, [Percent], Amount, GroupUse, ProductGroupID) VALUES (3, "
        "15, 3, 0, 0, Null)");
    // An amount is already there, so 700 stays and the percent does not replace it.
    Run("INSERT INTO SalaryRules (QualificationID, Algorithm, [Percent], Amount, GroupUse, ProductGroupID) VALUES (4, "
        "11, 2, 700, 0, Null)");
    // Percent and amount are both 0, so nothing can be carried over and the rule stays as it is.
    Run("INSERT INTO SalaryRules (QualificationID, Algorithm, [Percent], Amount, GroupUse, ProductGroupID) VALUES (5, "
        "10, 0, 0, 0, Null)");
    RunFixUps();
    EXPECT_EQ(Notices(), std::vector<wxString>{GetMessageText("scripter/transport/claff-updated")});
    // The inner query counts the rows for group 5 of each rule, which is 1 for the second rule and
    // 0 for the others.
    EXPECT_EQ(Select("SELECT QualificationID, Algorithm, Amount, GroupUse, (SELECT Count(*) FROM SalaryRulesGroups g "
                     "WHERE g.RuleID=r.ID AND g.GroupID=5) FROM SalaryRules r ORDER BY QualificationID"),
              (Rows{"1|20|0|0|0", "2|21|0|1|1", "3|10|300|0|0", "4|11|700|0|0", "5|10|0|0|0"}));
}

TEST_F(FixUpsTest, Group12UnitsOfTheRatesAreAddedOnce)
{
    // The units are gathered from both sides of the rates: "fx-cl" stands only as a target, and
    // "fx-l" occurs in all three rows but must be added once.
    Run("INSERT INTO UnitsRates (SourceUnit, DestUnit) VALUES ('fx-l', 'fx-ml')");
    Run("INSERT INTO UnitsRates (SourceUnit, DestUnit) VALUES ('fx-l', 'fx-cl')");
    Run("INSERT INTO UnitsRates (SourceUnit, DestUnit) VALUES ('fx-ml', 'fx-l')");
    RunFixUps();
    EXPECT_EQ(Select("SELECT Code FROM Units WHERE Code LIKE 'fx-*' ORDER BY Code"), (Rows{"fx-cl", "fx-l", "fx-ml"}));
}

} // namespace
