#pragma once
// The balance rule of one card and the reads it stands on, shared by the chain recalculation and
// the card dialog's computation. Every function throws the layer's exception (LoyaltySql).

#include "clients/LoyaltySql.h"

struct CardTypeInfo
{
    bool noBonus = false;
    double rate = 0;
    double merit = 0;
};

// A type that does not exist reads as a bonus type with Rate and Merit 0.
CardTypeInfo ReadCardType(const LoyaltySql& sql, int typeId);

struct PeriodSales
{
    double income = 0; // every line, bonus lines included
    int spent = 0;     // bonus units paid with (the Quantity of the bonus articul's lines), truncated
};

// The client's sales of the days from first to end, both whole; the lines of the service card
// leftOutSaleCard (their Number; 0 for none) are left out.
PeriodSales ReadPeriodSales(const LoyaltySql& sql, int clientId, const ole::DateTime& firstDay,
                            const ole::DateTime& endDay, int leftOutSaleCard = 0);

double ReadBonusTransfersSum(const LoyaltySql& sql, int clientId, const ole::DateTime& firstDay,
                             const ole::DateTime& lastDay);
bool ReadHasArchivedSales(const LoyaltySql& sql, int clientId, const ole::DateTime& firstDay,
                          const ole::DateTime& lastDay);

// Whole bonus units of a total at a rate and what stays as accumulation. A rate of 0 or below
// earns nothing and keeps the whole total.
void SplitTotal(double total, double rate, int& earned, double& accumulation);

// The balance rule over the card's days with the carry in accumulation and bonusUnits, which take
// the card's new balance, the service card leftOutSaleCard left out as ReadPeriodSales leaves it.
// The type is a bonus type.
void ApplyBalanceRule(const LoyaltySql& sql, int clientId, const ole::DateTime& firstDay,
                      const ole::DateTime& endDay, double rate, double& accumulation, double& bonusUnits,
                      int leftOutSaleCard = 0);

// "client-card/ask-card-in-archive" as a Yes/No question: true on Yes.
bool AskRecalcArchivedCard();

// The bonus articul as a SQL literal.
wxString BonusArticulLiteral();
