// The fix-ups after an import: rows of an older data model brought to the current one. Most
// statements fill in only what is missing, so a second run finds nothing left to do.
#include "scripting/Import.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"

namespace import {

namespace {

// Literals in this file are UTF-8. The explicit conversion keeps Cyrillic names intact whatever
// the system locale, which the plain char constructor of wxString would depend on.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Gives the message already quoted as an SQL literal, so it goes into a statement's placeholder
// without quotes of its own. Text from U() has to pass through SqlTextLiteral first.
wxString Text(const char* key)
{
    return SqlTextLiteral(GetMessageText(key));
}

// Integer IDs and flags pass through here too: a double holds every 32-bit integer exactly, so no
// ID is rounded on its way.
wxString Number(double value)
{
    return DoubleToText(value);
}

void Notice(const char* key, long icon)
{
    ui::MessageBox(GetMessageText(key), wxString(), ui::MB_OK | icon);
}

// DatePart('w') counts from Sunday = 1 when no first day is given: 2 to 6 are Monday to Friday and
// get session 1, while 1 and 7 are Sunday and Saturday and get session 2. A day that already has a
// session keeps it.
void WorkDays()
{
    ExecSql("UPDATE WorkDays SET SessionID = 1 WHERE IsNull(SessionID) AND DatePart('w',[Day])>1 AND "
            "DatePart('w',[Day])<7");
    ExecSql("UPDATE WorkDays SET SessionID = 2 WHERE IsNull(SessionID) AND (DatePart('w',[Day])=1 OR "
            "DatePart('w',[Day])=7)");
}

void ProductTypes()
{
    ExecSql("UPDATE Products SET MeasureUnit={0} WHERE MeasureUnit='' OR IsNull(MeasureUnit)", Text("common/unit"));
    // The test for Null or 0 leaves alone a type that the product already has. A Null IsService
    // counts as False here, so such a row becomes 10.
    ExecSql("UPDATE Products pp SET pp.TypeID=10 WHERE (IsNull(pp.TypeID) OR pp.TypeID=0) AND (IsNull(pp.IsService) "
            "OR pp.IsService=False)");
    ExecSql("UPDATE Products pp SET pp.TypeID=20 WHERE (IsNull(pp.TypeID) OR pp.TypeID=0) AND (IsNull(pp.IsService) "
            "OR pp.IsService=True)");
    ExecSql("UPDATE Products pp SET pp.TypeID=30 WHERE (IsNull(pp.TypeID) OR pp.TypeID=0) AND "
            "(IsNull(pp.IsOrderType) OR pp.IsOrderType=True)");
    ExecSql("UPDATE Products pp SET pp.TypeID=40 WHERE (IsNull(pp.TypeID) OR pp.TypeID=0) AND "
            "(IsNull(pp.IsAbonement) OR pp.IsAbonement=True)");
    // Types 50, 60 and 70 carry a Null IsService on purpose, set by Corrections() and
    // Certificates(), so they are left out. Without the exclusion a second run would turn them
    // into type 10.
    ExecSql("UPDATE Products pp SET pp.TypeID=10 WHERE (pp.TypeID<>50 AND pp.TypeID<>60 AND pp.TypeID<>70) AND "
            "IsNull(pp.IsService)");
    ExecSql("UPDATE Products pp SET pp.TypeID=10 WHERE pp.TypeID=15");
}

// A system group with its node of the tree of groups; true when the group was made now.
bool EnsureSystemGroup(const wxString& name, const wxString& filter, int image, double& id)
{
    // The name is the key of both the group and its tree node, so the same literal serves every
    // statement below.
    const wxString literal = SqlTextLiteral(name);
    bool made = false;
    if (!QueryExists("SELECT * FROM ProductGroups WHERE ProductGroups.Name={0}", literal))
    {
        ExecSql("INSERT INTO ProductGroups (Name,ProductsOnly,ServicesOnly,ParentID,IsSystem,ImageID) VALUES "
                "({0},FALSE,FALSE,-1,TRUE,{1})",
                literal, Number(image));
        made = true;
    }
    // Read back by name, so that the caller gets the ID of a group that was there before as well
    // as of a new one.
    id = QueryDouble("SELECT ID FROM ProductGroups WHERE ProductGroups.Name={0}", literal);
    // Tested apart from the group: a group that lacks only its node gets one, and this does not
    // count as made now.
    if (!QueryExists("SELECT * FROM ProductGroupsTreeInfo WHERE ProductGroupsTreeInfo.Name={0}", literal))
        ExecSql("INSERT INTO ProductGroupsTreeInfo (Name,Filter,ParentID) VALUES ({0},{1},-1)", literal,
                SqlTextLiteral(filter));
    return made;
}

// The group comes first because the new products need its ID. Products are then added only where
// their article is missing. The user is told once, at the end, if the group was new or a product
// marked for notice was added.
void Corrections()
{
    double group = 0;
    bool notice = EnsureSystemGroup(U("Корректировки"), "TypeID=50", 6, group);
    // A group that came with the import may have another picture, and EnsureSystemGroup() sets the
    // image only on a group it makes.
    ExecSql("UPDATE ProductGroups SET ImageID=6 WHERE ID={0}", Number(group));
    // Here articul and name are message keys, not the texts themselves; Text() looks them up when
    // the product is needed.
    struct Product
    {
        const char* articul;
        const char* name;
        int price;
        bool raisesNotice;
    };
    static const Product products[] = {
        {"common/discount-articul", "common/discount-name", 0, false},
        {"common/discount-sum-articul", "common/discount-sum-name", 0, false},
        {"common/bonus-articul", "common/bonus-name", 32, true},
        {"common/correction-material-articul", "common/correction-material-name", 0, true},
        {"common/correction-expense-articul", "common/correction-expense-name", 0, true},
        {"common/correction-salary-articul", "common/correction-salary-name", 0, true},
        {"common/correction-certificate-articul", "common/correction-certificate-name", 0, true},
    };
    for (const Product& product : products)
    {
        // The article is the message's present text, and it alone decides whether the product
        // exists. If that text is changed, the next run finds no match and adds a further product.
        const wxString articul = Text(product.articul);
        if (QueryExists("SELECT * FROM [Products] WHERE [Articul]={0}", articul))
            continue;
        // The placeholders do not stand in the order of the arguments: {3}, the group, comes
        // before {1}, the name, and {2}, the price.
        ExecSql("INSERT INTO Products (Articul, IsService, IsAbstract, IsOrderType, IsAbonement, GroupID, Name, Price, "
                "Norma, PriceCurrency, TypeID, MeasureUnit) VALUES({0}, Null, False, False, False, {3}, {1}, {2}, 0, "
                "'RUR', 50, {4})",
                articul, Text(product.name), Number(product.price), Number(group), SqlTextLiteral(U("шт")));
        ExecSql("UPDATE Products pp SET pp.IsService=Null, pp.TypeID=50 WHERE pp.Articul={0}", articul);
        notice = notice || product.raisesNotice;
    }
    // Also moves the correction products that existed before and were skipped by the loop.
    ExecSql("UPDATE Products SET Products.GroupID = {0} WHERE Products.TypeID=50", Number(group));
    if (notice)
        Notice("scripter/transport/corrections", ui::MB_ICONWARNING);
}

// Works like Corrections() for types 60 and 70, which share one group, but adds no products. The
// types must be settled by then, so it runs after ProductTypes().
void Certificates()
{
    double group = 0;
    const bool notice = EnsureSystemGroup(U("Сертификаты и Абонементы"), "(TypeID=60) OR (TypeID=70)", 8, group);
    ExecSql("UPDATE Products pp SET pp.IsService=Null WHERE pp.TypeID=60 OR pp.TypeID=70");
    ExecSql("UPDATE Products SET Products.GroupID = {0} WHERE Products.TypeID=60 OR Products.TypeID=70",
            Number(group));
    ExecSql("UPDATE ProductGroups SET ImageID=8 WHERE ID={0}", Number(group));
    if (notice)
        Notice("scripter/transport/abonements-certificates", ui::MB_ICONWARNING);
}

void CardsAndPrices()
{
    // A card without a type gets 1 when ClientEmployeeID is Null and 2 when it names somebody; a
    // type other than 0 stays.
    ExecSql("UPDATE SalesMaster SET SalesMaster.SaleType=IIF(IsNull(ClientEmployeeID),1,2) WHERE "
            "IsNull(SalesMaster.SaleType) OR SalesMaster.SaleType=0");
    ExecSql("UPDATE Products SET Products.NormaCurrency = Products.Currency WHERE IsNull(Products.NormaCurrency)");
    ExecSql("UPDATE Products SET Products.PriceCurrency = 'RUR' WHERE IsNull(Products.PriceCurrency)");
}

void ClientsAndCards(bool casualClients)
{
    // The statement names the link, so it may run only while that link exists; the caller's flag
    // says so.
    if (casualClients)
        ExecSql(wxString("UPDATE Clients c SET c.IsCasual=True WHERE EXISTS (SELECT * FROM [") + kCasualClientsLink +
                "] n WHERE n.ClientID=c.ID)");
    // Any client marked IsInner is enough, whatever its name, so a renamed one does not lead to a
    // second.
    if (!QueryExists("SELECT * FROM [Clients] WHERE [IsInner]=True"))
        ExecSql("INSERT INTO Clients (LastName, IsInner, IsSystem) VALUES ({0}, True, True)", Text("common/inner-client"));
    // Cards without an owner go first, so the updates below deal only with cards that stay.
    ExecSql("DELETE * FROM ClientCards cc WHERE NOT EXISTS (SELECT * FROM Clients WHERE ID=cc.ClientID)");
    const wxString today = SqlDateLiteral(ole::DateTime::Today());
    ExecSql("UPDATE ClientCards SET CreateDate={0} WHERE IsNull(CreateDate)", today);
    // Cuts off the time of day: 14.03.2020 15:30 becomes 14.03.2020 00:00.
    ExecSql("UPDATE ClientCards SET CreateDate=DateSerial(Year(CreateDate),Month(CreateDate),Day(CreateDate))");
    const wxString lowest = QueryString("SELECT Min(Merit) FROM CardsType");
    if (!lowest.empty())
    {
        // Among types of equal merit the lowest ID wins: with merit 5 under IDs 2 and 3, untyped
        // cards get type 2.
        const int type = QueryInt("SELECT TOP 1 ID FROM CardsType WHERE Merit={0} ORDER BY ID", lowest);
        ExecSql("UPDATE ClientCards SET TypeID={0} WHERE IsNull(TypeID) OR TypeID=0", Number(type));
    }
    ExecSql("UPDATE ClientCards SET IsClosed=TRUE WHERE IsNull(ClientCards.CloseDate)=FALSE");
    ExecSql("UPDATE BonusTransfers SET CreateDate={0} WHERE IsNull(CreateDate)", today);
}

void EmployeePayments()
{
    ExecSql("UPDATE EmpPayments SET TypeID=20 WHERE IsNull(TypeID) OR TypeID=0");
    // The old rows are deleted only once the copy has succeeded, otherwise a failed insert would
    // lose them. Emptying the table also keeps a second run from copying the same advances again.
    // The one day of an advance serves as pay day and as both ends of the period.
    if (ExecSql("INSERT INTO EmpPayments([EmployeeID],[PayDay],[FromDate],[ToDate],[Sum],[Calculated],[TypeID]) SELECT "
                "adv.EmployeeID,adv.Day,adv.Day,adv.Day,adv.Advance,adv.Advance,10 FROM Advances adv"))
        ExecSql("DELETE * FROM [Advances]");
}

void CardsRegistersCounters(bool oldCards)
{
    // Deleted before the other steps, so that the updates and the highest ID below see only the
    // cards that remain.
    if (oldCards)
        ExecSql("DELETE * FROM [SalesMaster]");
    ExecSql("UPDATE SalesMaster sm SET sm.AccountingDate=DateValue(Format(sm.Time,\"dd/mm/yyyy\")) WHERE "
            "IsNull(sm.AccountingDate)");
    ExecSql("UPDATE Sales sl SET sl.AccountingDate=DateValue(Format(sl.Time,\"dd/mm/yyyy\")) WHERE "
            "IsNull(sl.AccountingDate)");
    // At least one register must exist, as the next step takes its ID for users and cards that
    // have none.
    if (!QueryExists("SELECT * FROM KKM"))
        ExecSql("INSERT INTO KKM (Name) VALUES ({0})", SqlTextLiteral(U("Основная касса")));
    const wxString desk = Number(QueryInt("SELECT TOP 1 ID FROM KKM"));
    ExecSql("UPDATE Users us SET us.KKM={0} WHERE IsNull(us.KKM) OR us.KKM=0", desk);
    ExecSql("UPDATE SalesMaster sm SET sm.KKM={0} WHERE IsNull(sm.KKM) OR sm.KKM=0", desk);
    ExecSql("UPDATE Sales s SET s.CertificateOperation=0 WHERE IsNull(s.CertificateOperation)");
    // Sale lines count as well as cards, since lines may carry higher numbers than any card left,
    // above all after the cards were deleted.
    const int lines = TextToInt(QueryString("SELECT Max(Number) FROM Sales"));
    const int cards = TextToInt(QueryString("SELECT Max(ID) FROM SalesMaster"));
    const wxString next = Number(std::max(lines, cards) + 1);
    // Access goes on counting from an explicitly inserted ID even after its row is deleted. With
    // lines up to 1200 and cards up to 950, row 1201 is inserted and removed, and the next card
    // gets a number above it.
    ExecSql("INSERT INTO SalesMaster (ID) VALUES ({0})", next);
    ExecSql("DELETE FROM SalesMaster WHERE ID={0}", next);
}

// Salary categories of the older model become salary rules; true when it ran.
bool SalaryCategories()
{
    // Nothing to convert when no category has an algorithm of its own and there are no rows for
    // separate groups. The clean-up at the end brings about just this state, so a second run stops
    // here.
    if (!QueryExists("SELECT * FROM QualificationsEx") &&
        !QueryExists("SELECT * FROM Qualifications WHERE IsNull(Algorithm)=False"))
        return false;
    // The IDs are collected first, so the recordset is closed before the loop starts writing.
    std::vector<int> categories;
    if (auto walk = OpenSqlRecordset(db::Recordset::OpenType::Snapshot,
                                     "SELECT * FROM Qualifications q WHERE IsNull(q.Algorithm)=False OR "
                                     "EXISTS(select * from QualificationsEx where QualificationID=q.ID)"))
        for (; !walk->IsEOF(); walk->MoveNext())
            categories.push_back(GetFieldInt(*walk, "ID"));
    for (int category : categories)
    {
        const wxString q = Number(category);
        // A category without rows for separate groups becomes a single rule with GroupUse 0 and no
        // group list.
        if (!QueryExists("select * from QualificationsEx where QualificationID={0}", q))
        {
            ExecSql("INSERT INTO SalaryRules (QualificationID, Algorithm, [Percent], GroupUse) SELECT q.ID, "
                    "q.Algorithm, q.[Percent], 0 FROM Qualifications q WHERE q.ID={0}",
                    q);
            continue;
        }
        // Otherwise the category's own terms become a rule with GroupUse 2, whose list holds every
        // group that has terms of its own. Those terms follow as rules with GroupUse 1, each
        // listing the groups it is for.
        ExecSql("INSERT INTO SalaryRules (QualificationID, Algorithm, [Percent], GroupUse) SELECT q.ID, q.Algorithm, "
                "q.[Percent], 2 FROM Qualifications q WHERE q.ID={0}",
                q);
        // The new rule is known only as the highest ID, so this must directly follow its insert,
        // with no other rule added in between.
        wxString rule = Number(QueryDouble("select Max(ID) from SalaryRules"));
        ExecSql("INSERT INTO SalaryRulesGroups (RuleID, GroupID) SELECT DISTINCT {0}, e.ProductGroupID FROM "
                "QualificationsEx e WHERE e.QualificationID={1}",
                rule, q);
        // The sorting puts equal terms side by side, so comparing with the previous row is enough.
        // Rows (10, 0.3) for groups A and B and (10, 0.5) for group C give two rules, the first
        // listing A and B. Unsorted, equal terms could be split over several rules.
        auto special = OpenSqlRecordset(db::Recordset::OpenType::Snapshot,
                                        "select * from QualificationsEx where QualificationID={0} order by "
                                        "Algorithm, [Percent]",
                                        q);
        if (!special)
            continue;
        // Makes the first row open a rule even when its algorithm and percent are both 0, the
        // starting values compared with.
        bool first = true;
        double algorithm = 0;
        double percent = 0;
        for (; !special->IsEOF(); special->MoveNext())
        {
            const double a = GetFieldDouble(*special, "Algorithm");
            const double p = GetFieldDouble(*special, "Percent");
            if (first || a != algorithm || p != percent)
            {
                ExecSql("INSERT INTO SalaryRules (QualificationID, Algorithm, [Percent], GroupUse) VALUES ({0}, {1}, "
                        "{2}, 1)",
                        q, Number(a), Number(p));
                // From here the groups are listed under this rule, no longer under the one with
                // GroupUse 2.
                rule = Number(QueryDouble("select Max(ID) from SalaryRules"));
                algorithm = a;
                percent = p;
                first = false;
            }
            ExecSql("INSERT INTO SalaryRulesGroups (RuleID, GroupID) VALUES ({0}, {1})", rule,
                    Number(GetFieldDouble(*special, "ProductGroupID")));
        }
    }
    // Clears what was converted; left in place, it would be turned into rules once more by the
    // next run.
    ExecSql("DELETE FROM QualificationsEx");
    ExecSql("UPDATE Qualifications q SET q.Algorithm=Null, q.[Percent]=Null");
    return true;
}

// Makes one condition per portion of invoices and runs the updates for each. When all were
// brought, the single condition is "True" and the IDs are ignored; an empty list without that flag
// gives no condition, and no invoice is touched.
void Invoices(const BroughtRows& invoices, bool oldModel)
{
    // A few hundred invoices at a time, when only some are the import's.
    std::vector<wxString> conditions;
    if (invoices.all)
        conditions.push_back("True");
    const size_t chunk = 500;
    // 1200 IDs give three lists, of 500, 500 and 200.
    for (size_t start = 0; !invoices.all && start < invoices.ids.size(); start += chunk)
    {
        wxString list;
        for (size_t i = start; i < invoices.ids.size() && i < start + chunk; ++i)
            list += (list.empty() ? "" : ",") + Number(invoices.ids[i]);
        conditions.push_back("t.ID IN (" + list + ")");
    }
    for (const wxString& brought : conditions)
    {
        // Only an invoice of no kind: the automatic invoices of sold products and used materials
        // (120, 130) that the sale lines name keep theirs.
        ExecSql("UPDATE Transfers t SET t.TypeID=100 WHERE ({0}) AND (IsNull(t.TypeID) OR t.TypeID=0) AND EXISTS "
                "(SELECT * FROM Sales WHERE TransferID=t.ID)",
                brought);
        if (!oldModel)
            continue;
        // The place an invoice comes from decides whether it is a purchase. The payment date is
        // the day of the invoice itself, and an invoice that has a payment date is passed over.
        ExecSql("UPDATE Transfers t SET t.PayDate=DateValue(Format(t.Time,\"dd/mm/yyyy\")), t.IsPaid=TRUE WHERE ({0}) "
                "AND EXISTS (SELECT * FROM Transfers tr LEFT JOIN Places pl ON tr.FromID=pl.ID WHERE tr.ID=t.ID AND "
                "pl.IsPurchase=TRUE AND IsNull(tr.PayDate))",
                brought);
    }
}

// Group rules of the older model (one group per rule); true when there were any.
bool GroupRules()
{
    // Collected before any change, because the updates below set the GroupUse that the query
    // selects by. Rules just made by SalaryCategories() have theirs set and are not picked up. The
    // optional keeps a Null group apart from a group numbered 0.
    std::vector<std::pair<int, std::optional<int>>> rules;
    if (auto walk = OpenSqlRecordset(db::Recordset::OpenType::Snapshot,
                                     "SELECT rul.ID, rul.ProductGroupID FROM SalaryRules rul INNER JOIN "
                                     "SalaryAlgorithms alg ON rul.Algorithm=alg.ID WHERE alg.IsGroup=True AND "
                                     "IsNull(rul.GroupUse)"))
        for (; !walk->IsEOF(); walk->MoveNext())
            rules.emplace_back(GetFieldInt(*walk, "ID"),
                               IsFieldNull(*walk, "ProductGroupID")
                                   ? std::nullopt
                                   : std::optional<int>(GetFieldInt(*walk, "ProductGroupID")));
    for (const auto& [id, group] : rules)
    {
        // A rule that names no group becomes one with GroupUse 0 and gets no list.
        if (!group)
        {
            ExecSql("update SalaryRules rul set rul.GroupUse=0 where rul.ID={0}", Number(id));
            continue;
        }
        ExecSql("update SalaryRules rul set rul.GroupUse=1 where rul.ID={0}", Number(id));
        ExecSql("insert into SalaryRulesGroups (RuleID, GroupID) values ({0}, {1})", Number(id), Number(*group));
    }
    return !rules.empty();
}

void UnitsAndRules()
{
    ExecSql("INSERT INTO Units(Code) SELECT DISTINCT SourceUnit FROM UnitsRates ur WHERE NOT EXISTS (SELECT * FROM "
            "Units WHERE Code=ur.SourceUnit)");
    // Runs second so that it sees the codes just added: a unit that is the source of one rate and
    // the target of another is inserted once.
    ExecSql("INSERT INTO Units(Code) SELECT DISTINCT DestUnit FROM UnitsRates ur WHERE NOT EXISTS (SELECT * FROM "
            "Units WHERE Code=ur.DestUnit)");
}

void SalaryRules()
{
    // Comes before the amounts, so that rules changed from 15 to 10 get theirs as well.
    ExecSql("UPDATE SalaryRules sr SET sr.Algorithm=10 WHERE sr.Algorithm=15");
    // A share becomes an amount per hundred: 0.25 gives 25. An amount other than 0 is kept, so a
    // repeated run changes nothing.
    ExecSql("UPDATE SalaryRules sr SET sr.Amount=sr.[Percent]*100 WHERE (sr.Algorithm=10 OR sr.Algorithm=11) AND "
            "sr.[Percent]<>0 AND sr.Amount=0");
}

} // namespace

// The order matters in places: types are settled before the system groups gather products by them,
// and salary rules are made before SalaryRules() adjusts them. Each step works on what the earlier
// ones left in the tables.
void RunFixUps(bool oldCards, bool casualClients, const BroughtRows& invoices, bool oldModel)
{
    WorkDays();
    ProductTypes();
    Corrections();
    Certificates();
    CardsAndPrices();
    ClientsAndCards(casualClients);
    EmployeePayments();
    CardsRegistersCounters(oldCards);
    bool salaryNotice = SalaryCategories();
    Invoices(invoices, oldModel);
    // The call stands on the left so that it runs in any case; the other way round, a true
    // salaryNotice would skip it.
    salaryNotice = GroupRules() || salaryNotice;
    UnitsAndRules();
    if (salaryNotice)
        Notice("scripter/transport/claff-updated", ui::MB_ICONINFORMATION);
    // Last of all, so that it also reaches the rules that SalaryCategories() made from the old
    // categories, which may carry algorithm 15.
    SalaryRules();
}

} // namespace import
