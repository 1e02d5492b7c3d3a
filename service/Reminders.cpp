#include "service/Reminders.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "clients/CardBalance.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "platform/db/Recordset.h"
#include "platform/ole/Clock.h"

namespace {

// A named constant as a whole number; a missing one reads as 0.
int ConstantNumber(const char* key)
{
    CAppConst* constants = GetAppConstants();
    return constants ? TextToInt(constants->GetConstant(key)) : 0;
}

// The start-up's progress: one step per row that the sections walk.
class ReminderProgress
{
public:
    explicit ReminderProgress(double rows)
        : m_own(!GetProgressDlg() || GetProgressDlg()->GetMode() == CProgressDlg::Mode::None),
          m_step(rows > 0 ? 1.0 / rows : 0.0)
    {
        BeginProgress();
        if (CProgressDlg* progress = GetProgressDlg())
        {
            progress->SetText(GetMessageText("action/create-reminders"));
            progress->SetProgress(0.0);
        }
    }
    ~ReminderProgress()
    {
        if (CProgressDlg* progress = GetProgressDlg())
        {
            progress->SetProgress(1.0);
            // In the status bar the text would stay after the bar has gone.
            if (m_own)
                progress->SetText(wxString());
        }
        if (m_own)
            EndProgress();
    }
    ReminderProgress(const ReminderProgress&) = delete;
    ReminderProgress& operator=(const ReminderProgress&) = delete;

    void Step()
    {
        if (CProgressDlg* progress = GetProgressDlg())
            progress->StepProgress(m_step);
    }

private:
    bool m_own;
    double m_step;
};

void Step(ReminderProgress* progress)
{
    if (progress)
        progress->Step();
}

std::unique_ptr<db::Recordset> OpenRows(db::Database& database, const wxString& sql)
{
    auto rows = std::make_unique<db::Recordset>(database);
    rows->Open(db::Recordset::OpenType::ForwardOnly, sql, db::ReadOnly | db::ForwardOnlyOption);
    return rows;
}

// The rows of a birthday query over the table whose [Birthday] it reads that can fall from today
// to days later, found through the index on the birthdays: for each year of birth a range of
// dates around the days of the window, two days wider on each side (29 February, a time of day
// rounding to the next day, dates before 1900). Sorted by [IndexedBirthday] and then ID, its rows
// come in the order the query alone gives them. Empty when the window or the years are too wide
// for ranges to pay; every row must then be read.
wxString NearBirthdaysSql(const LoyaltySql& sql, const wxString& query, const wxString& table,
                          const ole::DateTime& today, int days)
{
    const int widest = 300;
    if (days > widest)
        return wxString();
    const ole::DateTime first = sql.Date("SELECT Min([Birthday]) FROM [" + table + "]");
    const ole::DateTime last = sql.Date("SELECT Max([Birthday]) FROM [" + table + "]");
    if (!first.IsValid() || !last.IsValid())
        return wxString();
    const int from = first.GetYear() - 1;
    const int to = last.GetYear();
    if (first.GetYear() < 0 || to < 0 || to - from > widest)
        return wxString();
    wxString ranges;
    double coveredTo = -1e9;
    for (int year = from; year <= to; ++year)
    {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const int day = today.GetMonth() == 2 && today.GetDay() == 29 && !leap ? 28 : today.GetDay();
        const ole::DateTime start(year, today.GetMonth(), day);
        if (!start.IsValid())
            continue;
        const double low = std::max(start.GetValue() - 2, coveredTo);
        const double high = start.GetValue() + days + 3;
        coveredTo = high;
        ranges += MakeSql("{0}(b.[Birthday] >= {1} AND b.[Birthday] < {2})", ranges.empty() ? "" : " OR ",
                          DoubleToText(low), DoubleToText(high));
    }
    if (ranges.empty())
        return wxString();
    // Sorted by the caller: an ORDER BY here would make the engine walk the whole index.
    return MakeSql("SELECT q.*, CDbl(b.[Birthday]) AS [IndexedBirthday] FROM [{0}] AS b INNER JOIN [{1}] AS q "
                   "ON q.[ID] = b.[ID] WHERE {2}",
                   table, query, ranges);
}

// The birthdays of one query (ID, ClosestBirthday) that fall from today to days after now, both
// ends included (the query gives a birthday as its day at 00:00, so today's counts all day); a
// person already reminded of at that Time, by a reminder of any type, is left out. With a table,
// only the rows near the window are read (see NearBirthdaysSql).
void CreateBirthdayReminders(const LoyaltySql& sql, const ole::DateTime& now, const wxString& query,
                             const wxString& table, const wxString& column, int type, int days,
                             ReminderProgress* progress)
{
    struct Due
    {
        double indexed; // the birthday as the index orders it
        int id;
        ole::DateTime birthday;
    };
    std::vector<Due> due;
    {
        const wxString near = table.empty() ? wxString() : NearBirthdaysSql(sql, query, table, DatePart(now), days);
        auto rows = OpenRows(sql.GetDatabase(), near.empty() ? "SELECT * FROM " + query : near);
        const ole::DateTime last = now + double(days);
        for (; !rows->IsEOF(); rows->MoveNext())
        {
            Step(progress);
            const ole::DateTime birthday = VariantToDate(rows->GetFieldValue("ClosestBirthday"));
            if (!birthday.IsValid() || birthday < DatePart(now) || birthday > last)
                continue;
            due.push_back({near.empty() ? 0.0 : VariantToDouble(rows->GetFieldValue("IndexedBirthday")),
                           VariantToInt(rows->GetFieldValue("ID")), birthday});
        }
        if (!near.empty())
            std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
                return a.indexed < b.indexed || (a.indexed == b.indexed && a.id < b.id);
            });
    }
    const bool client = type == kClientBirthdayReminder;
    for (const auto& [indexed, id, birthday] : due)
    {
        const wxString person = IntToText(id);
        const wxString time = SqlDateTimeLiteral(birthday);
        if (sql.Exists(MakeSql("SELECT ID FROM Reminders WHERE {0}={1} AND [Time]={2}", column, person, time)))
            continue;
        sql.Execute(MakeSql("INSERT INTO Reminders ([Time], [CreateTime], [TypeID], [ClientID], [EmployeeID]) "
                            "VALUES ({0}, {1}, {2}, {3}, {4})",
                            time, SqlDateTimeLiteral(now), IntToText(type), client ? person : wxString("0"),
                            client ? wxString("0") : person));
    }
}

struct OpenCard
{
    int clientId = 0;
    int typeId = 0;
    ole::DateTime created;
    float preAccumulated = 0; // kept in single precision, as the card has it
    double accumulated = 0;   // the client's sales since the card was made
};

struct CardType
{
    int id = 0;
    wxString name;
    double merit = 0;
};

// Clients whose sales since their open card was made, with what they brought along and the gap,
// reach a card type of a higher merit than their own: one reminder per client and target type,
// ever (also once it is done), at the client's next booked visit or now.
void CreateCardUpgradeReminders(const LoyaltySql& sql, const ole::DateTime& now, int gap,
                                ReminderProgress* progress)
{
    db::Database& database = sql.GetDatabase();
    std::vector<CardType> types;
    for (auto rows = OpenRows(database, "SELECT ID, Name, Merit FROM CardsType ORDER BY ID"); !rows->IsEOF();
         rows->MoveNext())
        types.push_back({VariantToInt(rows->GetFieldValue(0)), VariantToText(rows->GetFieldValue(1)),
                         VariantToDouble(rows->GetFieldValue(2))});

    // Every open card's accumulation in one pass over the sales instead of a sum per card.
    std::unordered_map<int, double> accumulated;
    for (auto rows = OpenRows(database, "SELECT cc.ID, Sum(s.Income) FROM ClientCards AS cc INNER JOIN Sales AS s "
                                        "ON s.ClientID = cc.ClientID WHERE cc.IsClosed=FALSE AND s.Time > cc.CreateDate "
                                        "GROUP BY cc.ID");
         !rows->IsEOF(); rows->MoveNext())
        accumulated[VariantToInt(rows->GetFieldValue(0))] = VariantToDouble(rows->GetFieldValue(1));

    std::set<std::pair<int, wxString>> reminded;
    for (auto rows = OpenRows(database, "SELECT ClientID, AutoComments FROM Reminders WHERE AutoComments Is Not Null");
         !rows->IsEOF(); rows->MoveNext())
        reminded.emplace(VariantToInt(rows->GetFieldValue(0)), VariantToText(rows->GetFieldValue(1)));

    std::vector<OpenCard> cards;
    for (auto rows = OpenRows(database, "SELECT ID, ClientID, TypeID, CreateDate, PreAccumSum FROM ClientCards "
                                        "WHERE IsClosed=FALSE");
         !rows->IsEOF(); rows->MoveNext())
    {
        OpenCard card;
        const auto sum = accumulated.find(VariantToInt(rows->GetFieldValue(0)));
        card.accumulated = sum == accumulated.end() ? 0.0 : sum->second;
        card.clientId = VariantToInt(rows->GetFieldValue(1));
        card.typeId = VariantToInt(rows->GetFieldValue(2));
        card.created = VariantToDate(rows->GetFieldValue(3));
        card.preAccumulated = static_cast<float>(VariantToDouble(rows->GetFieldValue(4)));
        cards.push_back(card);
    }

    std::map<int, double> merits;
    const auto nameOf = [&types](int typeId) {
        for (const CardType& type : types)
            if (type.id == typeId)
                return type.name;
        return wxString();
    };
    for (const OpenCard& card : cards)
    {
        Step(progress);
        auto merit = merits.find(card.typeId);
        if (merit == merits.end())
            merit = merits.emplace(card.typeId, ReadCardType(sql, card.typeId).merit).first;
        const double reach = gap + card.accumulated + card.preAccumulated;
        // The best type within reach above the card's own; of types of equal merit the first.
        const CardType* better = nullptr;
        for (const CardType& type : types)
            if (type.merit > merit->second && type.merit <= reach && (!better || type.merit > better->merit))
                better = &type;
        if (!better)
            continue;
        const wxString target = IntToText(better->id);
        if (reminded.count({card.clientId, target}))
            continue;
        const wxString client = IntToText(card.clientId);
        const ole::DateTime visit =
            sql.Date(MakeSql("SELECT Min([Time]) FROM SalesMaster WHERE [Time]>{0} AND ClientID={1}",
                             SqlDateTimeLiteral(now), client));
        const ole::DateTime time = visit.IsValid() ? visit : now;
        sql.Execute(MakeSql("INSERT INTO Reminders ([Time], [CreateTime], [TypeID], [ClientID], [AutoComments], "
                            "[Comments]) VALUES({0}, {1}, {2}, {3}, {4}, {5})",
                            SqlDateTimeLiteral(time), SqlDateTimeLiteral(now), IntToText(kCardUpgradeReminder),
                            client, SqlTextLiteral(target),
                            SqlTextLiteral(nameOf(card.typeId) + " -> " + better->name)));
        reminded.emplace(card.clientId, target);
    }
}

// Open cards whose first anniversary lies from now to days later (the anniversary counts at its
// 00:00): one clearing reminder per client, ever.
void CreateCardClearReminders(const LoyaltySql& sql, const ole::DateTime& now, int days,
                              ReminderProgress* progress, CKeptErrorReports& failures)
{
    std::vector<std::pair<int, ole::DateTime>> due;
    for (auto rows = OpenRows(sql.GetDatabase(), "SELECT ClientID, CreateDate FROM ClientCards WHERE IsClosed=FALSE");
         !rows->IsEOF(); rows->MoveNext())
    {
        Step(progress);
        // 29 February gives 28 February of the next year.
        const ole::DateTime anniversary = AddMonths(VariantToDate(rows->GetFieldValue(1)), 12);
        if (!anniversary.IsValid())
            continue;
        if (anniversary - double(days) <= now && now <= anniversary)
            due.emplace_back(VariantToInt(rows->GetFieldValue(0)), anniversary);
    }
    const wxString comments = SqlTextLiteral(wxString::FromUTF8("Нужно обнулить накопления по карте данного клиента."));
    for (const auto& [clientId, anniversary] : due)
    {
        const wxString client = IntToText(clientId);
        try
        {
            if (sql.Exists(MakeSql("SELECT ID FROM Reminders WHERE ClientID={0} AND TypeID={1}", client,
                                   IntToText(kCardClearReminder))))
                continue;
            sql.Execute(MakeSql("INSERT INTO Reminders (TypeID, ClientID, [Time], CreateTime, [Comments], ObjID) "
                                "VALUES({0}, {1}, {2}, {3}, {4}, 0)",
                                IntToText(kCardClearReminder), client, SqlDateLiteral(anniversary),
                                SqlDateLiteral(now), comments));
        }
        catch (const db::Exception& error)
        {
            failures.KeepDaoError(error, "RemindersClientCardClear", error.GetSql(), __FILE__, __LINE__);
        }
    }
}

// Certificates ending within days: the saved query leaves out those already reminded of. The
// days are added to now rather than taken from each end date, so that the index on the end
// date finds the few.
void CreateCertificateReminders(const LoyaltySql& sql, const ole::DateTime& now, int days)
{
    sql.Execute(MakeSql("INSERT INTO Reminders (TypeID,ClientID,[Time],EmployeeID,CreateTime,ObjID,[Comments]) "
                        "SELECT {2}, ct.ClientID,ct.EndDate,0,{1},ct.ID,ct.Number FROM CertificatesRemindersQuery AS ct "
                        "WHERE ct.EndDate<=DateAdd('D',{0},{1})",
                        IntToText(days), SqlDateTimeLiteral(now), IntToText(kCertificateEndReminder)));
}

// Runs one section; a database error is kept with the section's key and ends only it. The
// section's reminders are written together, in one write of the file instead of one a reminder;
// what it made before a failure stays. What a section met is told once its writes are over: no
// other workstation waits on the box.
template <typename Section>
void RunSection(db::Database& database, const char* errorKey, CKeptErrorReports& failures, Section section)
{
    try
    {
        db::Transaction together(database);
        try
        {
            section();
        }
        catch (const db::Exception&)
        {
            together.Commit();
            throw;
        }
        together.Commit();
    }
    catch (const db::Exception& error)
    {
        failures.KeepDaoError(error, errorKey, error.GetSql(), __FILE__, __LINE__);
    }
    catch (const CUserException&)
    {
        // Reported where it was raised.
    }
    catch (const std::exception&)
    {
        // Nothing leaves the start-up: the next section still runs.
        failures.KeepError(errorKey, __FILE__, __LINE__);
    }
}

// The four kinds in their order, each told by sectionEnded once it is over.
void MakeAutoReminders(db::Database& database, const AutoReminderSettings& settings, ReminderProgress* progress,
                       CKeptErrorReports& failures, const std::function<void()>& sectionEnded)
{
    const LoyaltySql sql(database);
    const ole::DateTime now = ole::Clock::Now();
    RunSection(database, "velmoraapp/remidnersfilling-birthdays", failures, [&] {
        CreateBirthdayReminders(sql, now, "ClientsBirthdayQuery", "Clients", "ClientID", kClientBirthdayReminder,
                                settings.clientDays, progress);
        CreateBirthdayReminders(sql, now, "EmployeesBirthdayQuery", wxString(), "EmployeeID",
                                kEmployeeBirthdayReminder, settings.employeeDays, progress);
    });
    sectionEnded();
    if (settings.cardGap != 0)
    {
        RunSection(database, "velmoraapp/remidnersfilling-client-cards", failures,
                   [&] { CreateCardUpgradeReminders(sql, ole::Clock::Now(), settings.cardGap, progress); });
        sectionEnded();
    }
    if (settings.clearDays != 0)
    {
        RunSection(database, "velmoraapp/remidnersfilling-client-cards", failures,
                   [&] { CreateCardClearReminders(sql, now, settings.clearDays, progress, failures); });
        sectionEnded();
    }
    if (settings.certificateDays != 0)
    {
        RunSection(database, "velmoraapp/remidnersfilling-certificates", failures,
                   [&] { CreateCertificateReminders(sql, now, settings.certificateDays); });
        sectionEnded();
    }
}

} // namespace

AutoReminderSettings ReadAutoReminderSettings()
{
    AutoReminderSettings settings;
    settings.employeeDays = std::max(ConstantNumber("%employees_plus%"), 1);
    settings.clientDays = std::max(ConstantNumber("%clients_plus%"), 1);
    settings.cardGap = ConstantNumber("%remind_client_card_gap%");
    settings.clearDays = ConstantNumber("%remind_client_card_clear%");
    settings.certificateDays = ConstantNumber("%certificates_plus%");
    return settings;
}

void CreateAutoReminders()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    const AutoReminderSettings settings = ReadAutoReminderSettings();
    const double rows = QueryInt("SELECT Count(*) FROM {0}", "ClientsBirthdayQuery") +
                        QueryInt("SELECT Count(*) FROM {0}", "EmployeesBirthdayQuery") +
                        2.0 * QueryInt("SELECT Count(*) FROM ClientCards");
    ReminderProgress progress(rows);
    CKeptErrorReports failures;
    MakeAutoReminders(*database, settings, &progress, failures, [&failures] { failures.Report(); });
}

void CreateAutoReminders(db::Database& database, const AutoReminderSettings& settings, CKeptErrorReports& failures)
{
    MakeAutoReminders(database, settings, nullptr, failures, [] {});
}

bool CheckActiveReminders()
{
    const ole::DateTime tomorrow = DatePart(ole::Clock::Now()) + 1.0;
    return QueryExists("SELECT * FROM Reminders WHERE Time<{0} AND IsDone=FALSE", SqlDateLiteral(tomorrow));
}
