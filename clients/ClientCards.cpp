#include "clients/ClientCards.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "clients/CardBalance.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

const char* const kFailureKey = "app/errors/cannot-execute-query";

// One card of a chain as the recalculation needs it.
struct ChainCard
{
    int id = 0;
    ole::DateTime firstDay;
    ole::DateTime endDay;
    CardTypeInfo type;
};

bool ReadChainCard(const LoyaltySql& sql, int cardId, ChainCard& card)
{
    db::Recordset row(sql.GetDatabase());
    row.Open(db::Recordset::OpenType::ForwardOnly,
             MakeSql("SELECT CreateDate, IsClosed, CloseDate, TypeID FROM ClientCards WHERE ID={0}", IntToText(cardId)),
             db::ReadOnly | db::ForwardOnlyOption);
    if (row.IsEOF())
        return false;
    card.id = cardId;
    card.firstDay = VariantToDate(row.GetFieldValue(0));
    const bool closed = OleVariantToBool(row.GetFieldValue(1));
    const ole::DateTime closeDate = VariantToDate(row.GetFieldValue(2));
    // A closed card that lost its close date runs, as an open one, up to today.
    card.endDay = closed && closeDate.IsValid() ? closeDate : ole::DateTime::Now();
    card.type = ReadCardType(sql, VariantToInt(row.GetFieldValue(3)));
    return card.firstDay.IsValid();
}

// The card created next after the date: the one with the smallest later CreateDate.
int NextCardId(const LoyaltySql& sql, int clientId, const ole::DateTime& createDate)
{
    return sql.Int(MakeSql("SELECT ID FROM ClientCards WHERE ClientID={0} AND CreateDate=(SELECT Min(CreateDate) "
                           "FROM ClientCards WHERE ClientID={0} AND CreateDate>{1})",
                           IntToText(clientId), SqlDateLiteral(createDate)));
}

// The card and every later one, in their order; the left-out card (0 for none) is passed over.
std::vector<ChainCard> ReadChain(const LoyaltySql& sql, int clientId, int cardId, int leftOutCardId = 0)
{
    std::vector<ChainCard> chain;
    std::set<int> seen;
    for (int id = cardId; id != 0 && seen.insert(id).second;)
    {
        ChainCard card;
        if (!ReadChainCard(sql, id, card))
            break;
        if (id != leftOutCardId)
            chain.push_back(card);
        id = NextCardId(sql, clientId, card.firstDay);
    }
    return chain;
}

// The client's first card, where a recalculation of all its cards starts; 0 when it has none.
int FirstCardId(const LoyaltySql& sql, int clientId)
{
    return sql.Int(MakeSql("SELECT ID FROM ClientCards WHERE ClientID={0} AND CreateDate=(SELECT Min(CreateDate) FROM "
                           "ClientCards WHERE ClientID={0})",
                           IntToText(clientId)));
}

void ReportFailure(const db::Exception& error)
{
    ReportDaoError(error, kFailureKey, wxString(), __FILE__, __LINE__);
}

void ReadPrevCardCarry(const LoyaltySql& sql, int clientId, int cardId, double& accumulation, double& bonusUnits)
{
    accumulation = 0;
    bonusUnits = 0;
    const ole::DateTime createDate =
        sql.Date(MakeSql("SELECT CreateDate FROM ClientCards WHERE ID={0}", IntToText(cardId)));
    if (!createDate.IsValid())
        return;
    const int previous = sql.Int(MakeSql(
        "SELECT ID FROM ClientCards WHERE ClientID={0} AND CreateDate=(SELECT Max(CreateDate) FROM ClientCards "
        "WHERE ClientID={0} AND CreateDate<{1})",
        IntToText(clientId), SqlDateLiteral(createDate)));
    if (previous == 0)
        return;
    const wxString id = IntToText(previous);
    if (sql.Bool(MakeSql("SELECT [IsNoBonus] FROM CardsType WHERE ID=(SELECT TypeID FROM ClientCards WHERE ID={0})", id)))
        return;
    accumulation = sql.Double(MakeSql("SELECT AccumSum FROM ClientCards WHERE ID={0}", id));
    bonusUnits = sql.Double(MakeSql("SELECT Debit2 FROM ClientCards WHERE ID={0}", id));
}

// The card in force at the date: the latest created on or before it, else the client's first
// created after it; 0 when the client has none.
int CardAtDate(const LoyaltySql& sql, int clientId, const ole::DateTime& date)
{
    const wxString client = IntToText(clientId);
    const int cardId = sql.Int(MakeSql("SELECT ID FROM ClientCards WHERE ClientID={0} AND CreateDate=(SELECT "
                                       "Max(CreateDate) FROM ClientCards WHERE ClientID={0} AND CreateDate<={1})",
                                       client, SqlDateLiteral(date)));
    if (cardId != 0)
        return cardId;
    return sql.Int(MakeSql("SELECT ID FROM ClientCards WHERE ClientID={0} AND CreateDate=(SELECT Min(CreateDate) "
                           "FROM ClientCards WHERE ClientID={0} AND CreateDate>={1})",
                           client, SqlDateLiteral(date)));
}

bool NeedsArchiveQuestion(const LoyaltySql& sql, int clientId, const ChainCard& card)
{
    return !card.type.noBonus && ReadHasArchivedSales(sql, clientId, card.firstDay, card.endDay);
}

// The card's balance from the carry of the card before, which accumulation and bonusUnits hold and
// then take the card's: a card of a no-bonus type keeps 0 and 0 and breaks the chain.
void CarryThroughCard(const LoyaltySql& sql, int clientId, const ChainCard& card, double& accumulation,
                      double& bonusUnits, int leftOutSaleCard = 0)
{
    if (card.type.noBonus)
    {
        accumulation = 0;
        bonusUnits = 0;
        return;
    }
    ApplyBalanceRule(sql, clientId, card.firstDay, card.endDay, card.type.rate, accumulation, bonusUnits,
                     leftOutSaleCard);
}

bool AskChain(const LoyaltySql& sql, int clientId, int cardId, bool silent, ArchivedCardAnswers& answers,
              const ole::DateTime& firstDay, int leftOutCardId = 0)
{
    std::vector<ChainCard> chain = ReadChain(sql, clientId, cardId, leftOutCardId);
    if (!chain.empty() && firstDay.IsValid())
        chain.front().firstDay = firstDay;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const ChainCard& card = chain[i];
        if (answers.IsAllowed(card.id) || !NeedsArchiveQuestion(sql, clientId, card))
            continue;
        if ((i == 0 && silent) || !AskRecalcArchivedCard())
            return false;
        answers.Allow(card.id);
    }
    return true;
}

} // namespace

int ClientCardAtDate(const LoyaltySql& sql, int clientId, const ole::DateTime& date)
{
    return CardAtDate(sql, clientId, date);
}

bool AskArchivedCards(int clientId, int cardId, bool silent, ArchivedCardAnswers& answers,
                      const ole::DateTime& firstDay, int leftOutCardId)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    try
    {
        return AskChain(LoyaltySql(*database), clientId, cardId, silent, answers, firstDay, leftOutCardId);
    }
    catch (const db::Exception& error)
    {
        ReportFailure(error);
        return false;
    }
}

bool AskArchivedCardsAtDate(int clientId, const ole::DateTime& date, bool silent, ArchivedCardAnswers& answers)
{
    db::Database* database = GetAppDatabase();
    if (!database || !date.IsValid())
        return false;
    try
    {
        const LoyaltySql sql(*database);
        const int cardId = CardAtDate(sql, clientId, date);
        return cardId == 0 || AskChain(sql, clientId, cardId, silent, answers, ole::DateTime());
    }
    catch (const db::Exception& error)
    {
        ReportFailure(error);
        return false;
    }
}

bool AskArchivedCardsOfClient(int clientId, bool silent, ArchivedCardAnswers& answers, int leftOutCardId)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    try
    {
        const LoyaltySql sql(*database);
        const int cardId = FirstCardId(sql, clientId);
        return cardId == 0 || AskChain(sql, clientId, cardId, silent, answers, ole::DateTime(), leftOutCardId);
    }
    catch (const db::Exception& error)
    {
        ReportFailure(error);
        return false;
    }
}

int RecalcClientCardAnswered(const LoyaltySql& sql, int clientId, int cardId, double& accumulation,
                             double& bonusUnits, const ArchivedCardAnswers& answers)
{
    const std::vector<ChainCard> chain = ReadChain(sql, clientId, cardId);
    double carriedAccumulation = accumulation;
    double carriedBonus = bonusUnits;
    int result = 1;
    db::Transaction together(sql.GetDatabase());
    for (const ChainCard& card : chain)
    {
        // The answer is looked at again here, inside the writes: a card nobody was asked about
        // stops the chain as a No does.
        if (!answers.IsAllowed(card.id) && NeedsArchiveQuestion(sql, clientId, card))
        {
            result = 0;
            break;
        }
        CarryThroughCard(sql, clientId, card, carriedAccumulation, carriedBonus);
        // The card shows whole bonus units; the fraction travels on with the carry.
        sql.Execute(MakeSql("UPDATE ClientCards cc SET cc.Debit2={1}, cc.AccumSum={2} WHERE cc.ID={0}",
                            IntToText(card.id), IntToText(TruncateToInt32(carriedBonus)),
                            DoubleToText(carriedAccumulation)));
    }
    together.Commit();
    accumulation = carriedAccumulation;
    bonusUnits = carriedBonus;
    return result;
}

double ReadBonusesLeavingOut(const LoyaltySql& sql, int clientCardId, int saleCard)
{
    const wxString card = IntToText(clientCardId);
    const double stored = sql.Double(MakeSql("SELECT Debit2 FROM ClientCards WHERE ID={0}", card));
    const int clientId = sql.Int(MakeSql("SELECT ClientID FROM ClientCards WHERE ID={0}", card));
    if (clientId <= 0)
        return stored;
    // The service card's lines count in the client card in force on their day, and what they change
    // there is carried on into every later card.
    int startId = clientCardId;
    const ole::DateTime firstLine = sql.Date(MakeSql("SELECT Min([Time]) FROM Sales WHERE Number={0} AND ClientID={1}",
                                                     IntToText(saleCard), IntToText(clientId)));
    if (firstLine.IsValid())
    {
        const int lineCard = CardAtDate(sql, clientId, firstLine);
        const wxString createDate = "SELECT CreateDate FROM ClientCards WHERE ID={0}";
        if (lineCard != 0 &&
            sql.Date(MakeSql(createDate, IntToText(lineCard))) < sql.Date(MakeSql(createDate, card)))
            startId = lineCard;
    }
    std::vector<ChainCard> chain = ReadChain(sql, clientId, startId);
    const auto last = std::find_if(chain.begin(), chain.end(),
                                   [clientCardId](const ChainCard& link) { return link.id == clientCardId; });
    if (last == chain.end())
        return stored;
    chain.erase(last + 1, chain.end());
    // The sales of a card whose days reach into the archive are no longer all in the rows, and what
    // its balance as stored counts of the service card is not known: that balance stands.
    if (std::any_of(chain.begin(), chain.end(),
                    [&](const ChainCard& link) { return NeedsArchiveQuestion(sql, clientId, link); }))
        return stored;
    double accumulation = 0;
    double bonusUnits = 0;
    ReadPrevCardCarry(sql, clientId, startId, accumulation, bonusUnits);
    for (const ChainCard& link : chain)
        CarryThroughCard(sql, clientId, link, accumulation, bonusUnits, saleCard);
    return static_cast<double>(TruncateToInt32(bonusUnits));
}

int FindCardAtDateAnswered(const LoyaltySql& sql, int clientId, const ole::DateTime& date,
                           const ArchivedCardAnswers& answers)
{
    if (!date.IsValid())
        return 0;
    const int cardId = CardAtDate(sql, clientId, date);
    if (cardId == 0)
        return 0;
    double accumulation = 0;
    double bonusUnits = 0;
    ReadPrevCardCarry(sql, clientId, cardId, accumulation, bonusUnits);
    return RecalcClientCardAnswered(sql, clientId, cardId, accumulation, bonusUnits, answers);
}

int RecalcClientCardFromAnswered(const LoyaltySql& sql, int cardId, const ArchivedCardAnswers& answers)
{
    const int clientId = sql.Int(MakeSql("SELECT ClientID FROM ClientCards WHERE ID={0}", IntToText(cardId)));
    double accumulation = 0;
    double bonusUnits = 0;
    ReadPrevCardCarry(sql, clientId, cardId, accumulation, bonusUnits);
    return RecalcClientCardAnswered(sql, clientId, cardId, accumulation, bonusUnits, answers);
}

int RecalcAllClientCardsAnswered(const LoyaltySql& sql, int clientId, const ArchivedCardAnswers& answers)
{
    const int cardId = FirstCardId(sql, clientId);
    if (cardId == 0)
        return 0;
    double accumulation = 0;
    double bonusUnits = 0;
    return RecalcClientCardAnswered(sql, clientId, cardId, accumulation, bonusUnits, answers);
}

void ClientCardRecalcs::Add(int clientId, const ole::DateTime& date)
{
    if (clientId > 0 && date.IsValid())
        m_chains.emplace(clientId, DatePart(date).GetValue());
}

void ClientCardRecalcs::Ask()
{
    for (const auto& [client, day] : m_chains)
        AskArchivedCardsAtDate(client, ole::DateTime(day), true, m_answers);
}

void ClientCardRecalcs::RunInside(db::Database& database) const
{
    const LoyaltySql sql(database);
    for (const auto& [client, day] : m_chains)
        FindCardAtDateAnswered(sql, client, ole::DateTime(day), m_answers);
}

bool ClientCardRecalcs::Run()
{
    if (IsEmpty())
        return true;
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    Ask();
    try
    {
        db::Transaction together(*database);
        RunInside(*database);
        together.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportFailure(error);
        return false;
    }
}

// The way into every recalculation the user starts: the archive's questions about the chain from a
// card on come before the first write, so that no lock of the database waits for the user's answer,
// and the recalculation itself is one transaction. `locate` gives the client and the card the
// questions start from, or nothing when there is nothing to do (which gives 0); `recalc` runs
// inside the transaction with the answers. Empty when there is no database or a statement failed
// (the failure is reported).
namespace {

template <typename Locate, typename Recalc>
std::optional<int> AskThenRecalc(bool silent, Locate locate, Recalc recalc)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return std::nullopt;
    try
    {
        const LoyaltySql sql(*database);
        const std::optional<std::pair<int, int>> start = locate(sql);
        if (!start)
            return 0;
        ArchivedCardAnswers answers;
        AskChain(sql, start->first, start->second, silent, answers, ole::DateTime());
        db::Transaction transaction(*database);
        const int result = recalc(sql, answers);
        transaction.Commit();
        return result;
    }
    catch (const db::Exception& error)
    {
        ReportFailure(error);
        return std::nullopt;
    }
}

} // namespace

int RecalcClientCard(int clientId, int cardId, double& accumulation, double& bonusUnits, bool silent)
{
    double carriedAccumulation = accumulation;
    double carriedBonus = bonusUnits;
    const std::optional<int> result = AskThenRecalc(
        silent, [&](const LoyaltySql&) { return std::make_optional(std::make_pair(clientId, cardId)); },
        [&](const LoyaltySql& sql, const ArchivedCardAnswers& answers) {
            return RecalcClientCardAnswered(sql, clientId, cardId, carriedAccumulation, carriedBonus, answers);
        });
    // The carried sums change only with a recalculation that was committed.
    if (result)
    {
        accumulation = carriedAccumulation;
        bonusUnits = carriedBonus;
    }
    return result.value_or(0);
}

int FindCardAtDate(int clientId, const ole::DateTime& date, bool silent)
{
    if (!date.IsValid())
        return 0;
    return AskThenRecalc(
               silent,
               [&](const LoyaltySql& sql) -> std::optional<std::pair<int, int>> {
                   const int cardId = CardAtDate(sql, clientId, date);
                   if (cardId == 0)
                       return std::nullopt;
                   return std::make_pair(clientId, cardId);
               },
               [&](const LoyaltySql& sql, const ArchivedCardAnswers& answers) {
                   return FindCardAtDateAnswered(sql, clientId, date, answers);
               })
        .value_or(0);
}

int RecalcClientCardFrom(int cardId, bool silent)
{
    return AskThenRecalc(
               silent,
               [&](const LoyaltySql& sql) {
                   const int clientId =
                       sql.Int(MakeSql("SELECT ClientID FROM ClientCards WHERE ID={0}", IntToText(cardId)));
                   return std::make_optional(std::make_pair(clientId, cardId));
               },
               [&](const LoyaltySql& sql, const ArchivedCardAnswers& answers) {
                   return RecalcClientCardFromAnswered(sql, cardId, answers);
               })
        .value_or(0);
}

int RecalcAllClientCards(int clientId, bool silent)
{
    return AskThenRecalc(
               silent,
               [&](const LoyaltySql& sql) -> std::optional<std::pair<int, int>> {
                   const int cardId = FirstCardId(sql, clientId);
                   if (cardId == 0)
                       return std::nullopt;
                   return std::make_pair(clientId, cardId);
               },
               [&](const LoyaltySql& sql, const ArchivedCardAnswers& answers) {
                   return RecalcAllClientCardsAnswered(sql, clientId, answers);
               })
        .value_or(0);
}

void GetPrevCardCarry(int clientId, int cardId, double& accumulation, double& bonusUnits)
{
    accumulation = 0;
    bonusUnits = 0;
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    try
    {
        ReadPrevCardCarry(LoyaltySql(*database), clientId, cardId, accumulation, bonusUnits);
    }
    catch (const db::Exception& error)
    {
        ReportFailure(error);
        accumulation = 0;
        bonusUnits = 0;
    }
}

double GetBonusTransfersSum(int clientId, const ole::DateTime& firstDay, const ole::DateTime& lastDay)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return 0;
    try
    {
        return ReadBonusTransfersSum(LoyaltySql(*database), clientId, firstDay, lastDay);
    }
    catch (const db::Exception& error)
    {
        ReportFailure(error);
        return 0;
    }
}

bool HasArchivedSales(int clientId, const ole::DateTime& firstDay, const ole::DateTime& lastDay)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    try
    {
        return ReadHasArchivedSales(LoyaltySql(*database), clientId, firstDay, lastDay);
    }
    catch (const db::Exception& error)
    {
        ReportFailure(error);
        return false;
    }
}
