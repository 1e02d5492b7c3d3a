#include "maintenance/DocArchive.h"

#include <algorithm>
#include <vector>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "platform/db/Database.h"
#include "platform/ole/Clock.h"
#include "platform/ui/MessageBox.h"

const int CDocArchive::kMonthCounts[CDocArchive::ChoiceCount] = {kNoMonths, kNoMonths, 1, 2, 3, 6, 12, kNoMonths};

namespace {

// One step of a move: a statement, or (without one) the raise of the working table's counter
// above its archive's.
struct MoveStep
{
    const char* sql;
    const char* archiveTable;
    const char* workTable;
};

const MoveStep kAllToWork[] = {
    {"INSERT INTO Sales \t\tSELECT * FROM ArcSales", nullptr, nullptr},
    {"DELETE * FROM ArcSales", nullptr, nullptr},
    {"INSERT INTO SalesMaster \t\tSELECT * FROM ArcSalesMaster", nullptr, nullptr},
    {"DELETE * FROM ArcSalesMaster", nullptr, nullptr},
    {"INSERT INTO Transfers \t\tSELECT * FROM ArcTransfers", nullptr, nullptr},
    {"DELETE * FROM ArcTransfers", nullptr, nullptr},
    {"INSERT INTO TransfersDetails \t\tSELECT * FROM ArcTransfersDetails", nullptr, nullptr},
    {"DELETE * FROM ArcTransfersDetails", nullptr, nullptr},
};

const MoveStep kAllToArchive[] = {
    {"INSERT INTO ArcSales \t\tSELECT * FROM Sales", nullptr, nullptr},
    {"DELETE * FROM Sales", nullptr, nullptr},
    {"INSERT INTO ArcSalesMaster \t\tSELECT * FROM SalesMaster", nullptr, nullptr},
    {"DELETE * FROM SalesMaster", nullptr, nullptr},
    {"INSERT INTO ArcTransfers \t\tSELECT * FROM Transfers", nullptr, nullptr},
    {"DELETE * FROM Transfers", nullptr, nullptr},
    {"INSERT INTO ArcTransfersDetails \t\tSELECT * FROM TransfersDetails", nullptr, nullptr},
    {"DELETE * FROM TransfersDetails", nullptr, nullptr},
    {nullptr, "ArcSales", "Sales"},
    {nullptr, "ArcSalesMaster", "SalesMaster"},
    {nullptr, "ArcTransfers", "Transfers"},
    {nullptr, "ArcTransfersDetails", "TransfersDetails"},
};

// A card's lines go with their card, by the card's time wherever the card is; a line of no card
// (the older single-form window stores none) by its own time ({1}: the lines of [Sales] that go to
// the archive, {2}: those of [ArcSales] that come back). Invoice lines go by the time of their
// invoice, in the table where the invoice still is: they move before the invoices do.
const MoveStep kSplit[] = {
    {"INSERT INTO ArcSales SELECT * FROM Sales WHERE {1}", nullptr, nullptr},
    {"DELETE * FROM Sales WHERE {1}", nullptr, nullptr},
    {nullptr, "ArcSales", "Sales"},
    {"INSERT INTO Sales SELECT * FROM ArcSales WHERE {2}", nullptr, nullptr},
    {"DELETE * FROM ArcSales WHERE {2}", nullptr, nullptr},
    {"INSERT INTO ArcSalesMaster SELECT * FROM SalesMaster WHERE Time<={0}", nullptr, nullptr},
    {"DELETE * FROM SalesMaster WHERE Time<={0}", nullptr, nullptr},
    {nullptr, "ArcSalesMaster", "SalesMaster"},
    {"INSERT INTO SalesMaster SELECT * FROM ArcSalesMaster WHERE Time>{0}", nullptr, nullptr},
    {"DELETE * FROM ArcSalesMaster WHERE Time>{0}", nullptr, nullptr},
    {"INSERT INTO ArcTransfersDetails SELECT * FROM TransfersDetails WHERE TransferID IN "
     "(SELECT ID FROM Transfers WHERE Time<={0})",
     nullptr, nullptr},
    {"DELETE * FROM TransfersDetails WHERE TransferID IN (SELECT ID FROM Transfers WHERE Time<={0})", nullptr,
     nullptr},
    {nullptr, "ArcTransfersDetails", "TransfersDetails"},
    {"INSERT INTO TransfersDetails SELECT * FROM ArcTransfersDetails WHERE TransferID IN "
     "(SELECT ID FROM ArcTransfers WHERE Time>{0})",
     nullptr, nullptr},
    {"DELETE * FROM ArcTransfersDetails WHERE TransferID IN (SELECT ID FROM ArcTransfers WHERE Time>{0})", nullptr,
     nullptr},
    {"INSERT INTO ArcTransfers SELECT * FROM Transfers WHERE Time<={0}", nullptr, nullptr},
    {"DELETE * FROM Transfers WHERE Time<={0}", nullptr, nullptr},
    {nullptr, "ArcTransfers", "Transfers"},
    {"INSERT INTO Transfers SELECT * FROM ArcTransfers WHERE Time>{0}", nullptr, nullptr},
    {"DELETE * FROM ArcTransfers WHERE Time>{0}", nullptr, nullptr},
};

// The lines of the table whose moment compares with the boundary as op says.
wxString LinesGoing(const wxString& table, const wxString& op, const wxString& boundary)
{
    const wxString time = "Time" + op + boundary;
    return MakeSql("({0}.Number IN (SELECT ID FROM SalesMaster WHERE {1}) OR {0}.Number IN (SELECT ID FROM "
                   "ArcSalesMaster WHERE {1}) OR ({0}.{1} AND NOT EXISTS (SELECT * FROM SalesMaster WHERE "
                   "ID={0}.Number) AND NOT EXISTS (SELECT * FROM ArcSalesMaster WHERE ID={0}.Number)))",
                   table, time);
}

// The steps over one working table and its archive, run together. A move of much of the two tables
// runs on them without their indexes, which are made again afterwards (in one sort each instead
// of a change for every row moved).
struct MoveGroup
{
    const char* work = nullptr;
    const char* archive = nullptr;
    const MoveStep* first = nullptr;
    size_t count = 0;
    bool rebuild = false;
    double weight = 1; // its share of the progress
};

// The working table a step changes (or whose counter it raises), as its group is named.
wxString StepTable(const MoveStep& step)
{
    if (!step.sql)
        return step.workTable;
    const wxString sql = wxString::FromUTF8(step.sql);
    wxString rest;
    if (!sql.StartsWith("INSERT INTO ", &rest))
        sql.StartsWith("DELETE * FROM ", &rest);
    const wxString table = rest.BeforeFirst(' ').BeforeFirst('\t');
    return table.StartsWith("Arc") ? table.Mid(3) : table;
}

// How many rows a move touches against how many the two tables hold, from the headers' times: a
// card's lines and an invoice's lines go with it. A move of all documents moves everything.
bool MovesMuch(const wxString& work, bool whole, const wxString& boundary)
{
    const bool cards = work == "Sales" || work == "SalesMaster";
    const wxString headers = cards ? "SalesMaster" : "Transfers";
    const wxString archived = cards ? "ArcSalesMaster" : "ArcTransfers";
    const int total = QueryInt("SELECT Count(*) FROM {0}", headers) + QueryInt("SELECT Count(*) FROM {0}", archived);
    if (whole)
        return total > 0;
    const int moving = QueryInt("SELECT Count(*) FROM {0} WHERE Time<={1}", headers, boundary) +
                       QueryInt("SELECT Count(*) FROM {0} WHERE Time>{1}", archived, boundary);
    // Made again from scratch, an index costs about what changing it for a sixteenth of its rows does.
    return moving > 0 && moving * 16 >= total;
}

std::vector<MoveGroup> GroupSteps(const MoveStep* first, size_t count, bool whole, const wxString& boundary)
{
    std::vector<MoveGroup> groups;
    for (size_t i = 0; i < count; ++i)
    {
        const wxString table = StepTable(first[i]);
        // The counter raises that close a move of everything come after all four moves.
        const bool raise = !first[i].sql && whole;
        if (groups.empty() || raise != !groups.back().work || (!raise && table != groups.back().work))
        {
            MoveGroup group;
            group.first = first + i;
            if (!raise)
            {
                static const char* const kWork[] = {"Sales", "SalesMaster", "TransfersDetails", "Transfers"};
                static const char* const kArchive[] = {"ArcSales", "ArcSalesMaster", "ArcTransfersDetails", "ArcTransfers"};
                static const double kWeight[] = {12, 4, 4, 1}; // as the rows of a salon's tables go
                for (size_t k = 0; k < std::size(kWork); ++k)
                    if (table == kWork[k])
                    {
                        group.work = kWork[k];
                        group.archive = kArchive[k];
                        group.weight = kWeight[k];
                    }
                group.rebuild = group.work && MovesMuch(group.work, whole, boundary);
            }
            else
                group.weight = 0.1;
            groups.push_back(group);
        }
        ++groups.back().count;
    }
    return groups;
}

// While a move runs, the engine keeps up to 256 MB of the file in memory: the move reads and
// decrypts each page of its tables once instead of again after it was pushed out, each index
// made again finds its table still there, and the pages it changed wait for the commit.
class MoveCache
{
public:
    explicit MoveCache(db::Database& database) : m_database(database)
    {
        m_database.SetPageCacheKilobytes(256 * 1024);
    }
    ~MoveCache() { m_database.SetPageCacheKilobytes(0); }
    MoveCache(const MoveCache&) = delete;
    MoveCache& operator=(const MoveCache&) = delete;

private:
    db::Database& m_database;
};

ole::DateTime QueryDate(const char* sql)
{
    return VariantToDate(QueryValue(sql));
}

// A span of documents (the later of two beginnings to the earlier of two ends where both kinds
// are present); empty when neither is.
struct Period
{
    bool empty = true;
    ole::DateTime from;
    ole::DateTime to;
};

Period MakePeriod(const char* transfersMin, const char* transfersMax, const char* salesMin, const char* salesMax)
{
    const ole::DateTime dates[] = {QueryDate(transfersMin), QueryDate(transfersMax), QueryDate(salesMin),
                                   QueryDate(salesMax)};
    const bool transfers = dates[0].IsValid() && dates[1].IsValid();
    const bool sales = dates[2].IsValid() && dates[3].IsValid();
    Period period;
    period.empty = !transfers && !sales;
    if (transfers && sales)
    {
        period.from = std::max(dates[0], dates[2]);
        period.to = std::min(dates[1], dates[3]);
    }
    else if (transfers)
    {
        period.from = dates[0];
        period.to = dates[1];
    }
    else if (sales)
    {
        period.from = dates[2];
        period.to = dates[3];
    }
    return period;
}

wxString MonthAndYear(const ole::DateTime& date)
{
    return wxString::Format("%s %d", MonthName(date.GetMonth()), date.GetYear());
}

wxString ZeroDateText()
{
    return FormatDateTimeText(ole::DateTime(0.0), true);
}

} // namespace

void CDocArchive::RefreshPeriods()
{
    const Period work = MakePeriod("SELECT Min(Time) FROM Transfers", "SELECT Max(Time) FROM Transfers",
                                   "SELECT Min(Time) FROM Sales", "SELECT Max(Time) FROM Sales");
    const Period archive = MakePeriod("SELECT Min(Time) FROM ArcTransfers", "SELECT Max(Time) FROM ArcTransfers",
                                      "SELECT Min(Time) FROM ArcSales", "SELECT Max(Time) FROM ArcSales");
    const wxString noData = GetMessageText("common/not-data");
    if (work.empty)
    {
        m_workFrom = m_workTo = noData;
    }
    else
    {
        m_workFrom = MonthAndYear(work.from);
        m_workTo = MonthAndYear(work.to);
        // The first guess: nothing archived shows "all in work"; otherwise the choice that keeps
        // as many months as the work holds now, when there is one.
        m_chosen = -1;
        if (archive.empty)
            m_chosen = AllToWork;
        else
        {
            const int months = (work.to.GetYear() - work.from.GetYear()) * 12 + work.to.GetMonth() - work.from.GetMonth() + 1;
            for (int choice = LastMonth; choice <= LastYear && m_chosen < 0; ++choice)
                if (kMonthCounts[choice] >= months)
                    m_chosen = choice;
        }
        const ole::DateTime now = ole::Clock::Now();
        if (work.from == ole::DateTime(now.GetYear(), 1, 1))
            m_chosen = CurrentYear;
    }
    if (archive.empty)
    {
        m_archiveFrom = m_archiveTo = noData;
    }
    else
    {
        m_archiveFrom = MonthAndYear(archive.from);
        m_archiveTo = MonthAndYear(archive.to);
        if (work.empty)
            m_chosen = AllToArchive;
    }

    ole::DateTime latest = ole::DateTime::Null();
    if (!work.empty)
        latest = work.to;
    if (!archive.empty && (!latest.IsValid() || latest < archive.to))
        latest = archive.to;
    m_referenceMonth = latest.IsValid() ? latest.GetMonth() : -1;
    m_referenceYear = latest.IsValid() ? latest.GetYear() : -1;

    if (CAppConst* constants = GetAppConstants())
    {
        constants->SetConstant("%archive_from_date%", archive.empty ? ZeroDateText() : FormatDateTimeText(archive.from, true), true);
        constants->SetConstant("%archive_to_date%", archive.empty ? ZeroDateText() : FormatDateTimeText(archive.to, true), true);
        constants->LoadConstants();
    }
    m_canApply = !work.empty || !archive.empty;
}

ole::DateTime CDocArchive::GetBoundary(int choice) const
{
    if (choice == CurrentYear)
        return ole::DateTime(ole::Clock::Now().GetYear(), 1, 1);
    if (choice < LastMonth || choice > LastYear || m_referenceMonth < 1)
        return ole::DateTime::Null();
    const int months = m_referenceYear * 12 + m_referenceMonth - kMonthCounts[choice];
    return ole::DateTime(months / 12, months % 12 + 1, 1);
}

bool CDocArchive::RaiseCounter(const wxString& archiveTable, const wxString& workTable)
{
    const int archived = QueryInt("SELECT Max(ID) FROM {0}", archiveTable);
    const int working = QueryInt("SELECT Max(ID) FROM {0}", workTable);
    if (archived <= working)
        return true;
    const wxString next = IntToText(archived + 1);
    return ExecSql("INSERT INTO {0}(ID) VALUES({1})", workTable, next) &&
           ExecSql("DELETE * FROM {0} WHERE ID={1}", workTable, next);
}

bool CDocArchive::RunMove(int choice)
{
    const MoveStep* first = nullptr;
    size_t count = 0;
    wxString boundary;
    wxString toArchive;
    wxString toWork;
    if (choice == AllToWork)
    {
        first = kAllToWork;
        count = std::size(kAllToWork);
    }
    else if (choice == AllToArchive)
    {
        first = kAllToArchive;
        count = std::size(kAllToArchive);
    }
    else
    {
        const ole::DateTime moment = GetBoundary(choice);
        if (!moment.IsValid())
            return false;
        boundary = SqlDateTimeLiteral(moment);
        toArchive = LinesGoing("Sales", "<=", boundary);
        toWork = LinesGoing("ArcSales", ">", boundary);
        first = kSplit;
        count = std::size(kSplit);
    }
    const std::vector<MoveGroup> groups = GroupSteps(first, count, choice == AllToWork || choice == AllToArchive, boundary);
    double weights = 0;
    for (const MoveGroup& group : groups)
        weights += group.weight;
    CProgressDlg* progress = GetProgressDlg();
    bool done = true;
    for (const MoveGroup& group : groups)
    {
        const double share = weights > 0 ? group.weight / weights : 0.0;
        const double base = progress ? progress->GetProgress() : 0.0;
        const double statementsShare = group.rebuild ? share * 0.6 : share;
        const auto runSteps = [&] {
            for (size_t i = 0; i < group.count && done; ++i)
            {
                const MoveStep& step = group.first[i];
                done = step.sql ? ExecSql(wxString(step.sql), boundary, toArchive, toWork)
                                : RaiseCounter(step.archiveTable, step.workTable);
                if (progress)
                    progress->SetProgress(base + statementsShare * (i + 1) / group.count);
            }
        };
        if (!group.rebuild)
            runSteps();
        else
            GetAppDatabase()->RebuildIndexesAround({group.work, group.archive}, runSteps, [&](size_t made, size_t total) {
                if (progress)
                    progress->SetProgress(base + statementsShare + (share - statementsShare) * made / total);
            });
        if (!done)
            return false;
        if (progress)
            progress->SetProgress(base + share);
    }
    return true;
}

bool CDocArchive::Apply(int choice)
{
    if (choice < 0 || choice >= ChoiceCount)
        return false;
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    // The move's progress, step by step and index by index.
    const bool ownProgress = !GetProgressDlg() || GetProgressDlg()->GetMode() == CProgressDlg::Mode::None;
    BeginProgress();
    GetProgressDlg()->SetProgress(0.0);
    bool done = false;
    try
    {
        const MoveCache cache(*database);
        database->BeginTrans();
        done = RunMove(choice);
        if (done)
            database->CommitTrans();
        else
            database->Rollback();
    }
    catch (const db::Exception& error)
    {
        // The transaction could not begin, or not end: nothing of the move stays.
        if (database->GetTransactionDepth() > 0)
        {
            try
            {
                database->Rollback();
            }
            catch (const db::Exception&)
            {
            }
        }
        if (ownProgress && GetProgressDlg())
            EndProgress();
        ReportDaoError(error, choice == AllToWork ? "archive/all-to-work" : "archive/cannot-begin", wxString(),
                       __FILE__, __LINE__);
        done = false;
    }
    if (ownProgress && GetProgressDlg())
        EndProgress();
    ui::MessageBox(GetMessageText(done ? "archive/all-done" : "archive/errors"), wxString(), ui::MB_OK);
    RefreshPeriods();
    return done;
}
