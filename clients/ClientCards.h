#pragma once
// A client's succession of cards and their balances. Each card owns the client's sales of its
// period, from its CreateDate to its end day (the CloseDate of a closed card, today for an open
// one), both whole days. Its total is the accumulation carried in from the card before plus the
// period's income; every full step of the card type's Rate becomes a bonus unit and the rest stays
// as the card's accumulation; bonus units spent (lines of the bonus articul) and moved by bonus
// transfers are subtracted and added. Balances are rebuilt from the rows, never incremented: a
// change from a date on recalculates the card in force then and every later card, the carry
// flowing on. A card of a no-bonus type keeps 0 and 0 and breaks the chain.
//
// All of it runs on the application's database. A failing statement is reported once and leaves
// the cards as they were: the writes of one recalculation go together or not at all.

#include <set>
#include <utility>

#include "platform/ole/DateTime.h"

class LoyaltySql;
namespace db {
class Database;
}

// Recalculates the card and, one after another, every later card of the client. accumulation and
// bonusUnits carry in what the card before left and carry out what the last card processed left.
// Before anything is written, a bonus card whose period reaches into the archived sales asks
// whether to go on ("client-card/ask-card-in-archive"); No stops the chain there, the earlier
// cards written. silent stops at the first card without asking. 1 when every card was done, 0
// when the user, the archive or a failure stopped it.
int RecalcClientCard(int clientId, int cardId, double& accumulation, double& bonusUnits, bool silent);

// The card in force at the date (the latest created on or before it; else the client's first)
// and every later card, from the carry of the card before it. 0 when the client has no card.
int FindCardAtDate(int clientId, const ole::DateTime& date, bool silent);

// From the card, with the carry of the card before it.
int RecalcClientCardFrom(int cardId, bool silent);

// The card in force at the date (as FindCardAtDate takes it); 0 when the client has none. Throws
// the layer's exception.
int ClientCardAtDate(const LoyaltySql& sql, int clientId, const ole::DateTime& date);

// From the client's first card with nothing carried in; 0 when the client has no card.
int RecalcAllClientCards(int clientId, bool silent);

// What the card created last before this one carries on (its stored AccumSum and Debit2), or 0
// and 0 when there is none or it is of a no-bonus type.
void GetPrevCardCarry(int clientId, int cardId, double& accumulation, double& bonusUnits);

// The net bonus units moved to the client by the transfers of the days from first to last. A
// transfer inside one office counts on both of its sides; one between two offices only on the
// side that lies in this office ("%this_office_id%").
double GetBonusTransfersSum(int clientId, const ole::DateTime& firstDay, const ole::DateTime& lastDay);

// Whether archived sales of the client fall into the days from first to last.
bool HasArchivedSales(int clientId, const ole::DateTime& firstDay, const ole::DateTime& lastDay);

// The user's answers to "client-card/ask-card-in-archive" for the cards one change recalculates,
// given before its transaction opens, so that no lock of the database waits for the user: a bonus
// card whose period reaches into the archived sales is written only when the user let it be.
class ArchivedCardAnswers
{
public:
    void Allow(int cardId) { m_allowed.insert(cardId); }
    bool IsAllowed(int cardId) const { return m_allowed.count(cardId) != 0; }

private:
    std::set<int> m_allowed;
};

// The questions of a recalculation from the card on, in the cards' order up to the first No;
// silent stops at the first card without asking. firstDay, when valid, is the first card's
// CreateDate as the change is about to set it. leftOutCardId, when not 0, is a card the change is
// about to delete: it is not asked about, and the chain runs past it. False when the chain will
// stop before its end. A failing read is reported (false).
bool AskArchivedCards(int clientId, int cardId, bool silent, ArchivedCardAnswers& answers,
                      const ole::DateTime& firstDay = ole::DateTime(), int leftOutCardId = 0);
// The same from the card FindCardAtDate starts at.
bool AskArchivedCardsAtDate(int clientId, const ole::DateTime& date, bool silent, ArchivedCardAnswers& answers);
// The same from the client's first card (RecalcAllClientCards), leftOutCardId as above.
bool AskArchivedCardsOfClient(int clientId, bool silent, ArchivedCardAnswers& answers, int leftOutCardId = 0);

// The bonus units the client card would hold were the lines of one service card (saleCard, the
// Number of its lines) not counted, whatever the balance as stored counts of them: a card's check
// of the bonuses it spends weighs them against this, so that its own spending, and what its amount
// earns, are neither counted twice nor counted in advance. The chain is run again without writing,
// with the carry of the card before, from the earlier of this card and the one in force on the day
// of the service card's first line of this client. Where a card of that run reaches into archived
// sales, which the rows no longer hold (the recalculations ask before they run such a card again),
// the balance as stored is taken: the user is then asked rather than let spend bonuses that may not
// be there. Throws the layer's exception.
double ReadBonusesLeavingOut(const LoyaltySql& sql, int clientCardId, int saleCard);

// RecalcClientCard and FindCardAtDate inside the caller's transaction, with the answers given
// before it: they ask nothing and stop (0) at an archived card the user did not let be written,
// the cards before it written. They throw the layer's exception.
int RecalcClientCardAnswered(const LoyaltySql& sql, int clientId, int cardId, double& accumulation,
                             double& bonusUnits, const ArchivedCardAnswers& answers);
int FindCardAtDateAnswered(const LoyaltySql& sql, int clientId, const ole::DateTime& date,
                           const ArchivedCardAnswers& answers);
// RecalcClientCardFrom and RecalcAllClientCards in the same way.
int RecalcClientCardFromAnswered(const LoyaltySql& sql, int cardId, const ArchivedCardAnswers& answers);
int RecalcAllClientCardsAnswered(const LoyaltySql& sql, int clientId, const ArchivedCardAnswers& answers);

// The card chains one change of a client's sales or bonuses recalculates: for each client, from
// the card in force at a date on (FindCardAtDate, silent). Ask puts the questions before the
// change's transaction opens, RunInside writes inside it, so that the sales or transfers and the
// balances they make commit together or not at all; Run does both in a transaction of its own.
class ClientCardRecalcs
{
public:
    // A client of 0 or below, or an invalid date, adds nothing; a client and date added twice
    // counts once.
    void Add(int clientId, const ole::DateTime& date);
    bool IsEmpty() const { return m_chains.empty(); }

    void Ask();
    // Throws the layer's exception; the caller's transaction then undoes the whole change.
    void RunInside(db::Database& database) const;
    // False when a statement failed (reported; nothing written).
    bool Run();

private:
    std::set<std::pair<int, double>> m_chains;
    ArchivedCardAnswers m_answers;
};
