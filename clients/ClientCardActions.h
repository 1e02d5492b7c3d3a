#pragma once
// What the client editor's cards page and card dialog do, without their windows: which buttons a
// client's cards allow, closing, deleting and recalculating a card, the purchase reports of a
// card, reading a card into the dialog's values, checking the dialog's dates against the
// neighbouring cards, and saving a card with the next card it moves. Questions and refusals go
// through ui::MessageBox.

#include <wx/string.h>

#include "clients/ClientCardCalc.h"
#include "platform/ole/DateTime.h"

// Whether the client may get a new card: it has no open one.
bool CanCreateClientCard(int clientId);
bool IsClientCardClosed(int cardId);

// Closes the card today after the question; a card created today (or later) cannot be closed.
// True when it was closed (the card and the later ones then recalculated).
bool CloseClientCard(int cardId);
// Deletes the card after the question and recalculates all the client's cards from the first.
bool DeleteClientCard(int clientId, int cardId);
// Whether the client has an open card left.
bool HasOpenClientCard(int clientId);

// "Report(client_card_sales,<card>,<first day>,<last day>)": the card's whole period (to today
// while it is open), or the calendar month of today.
wxString MakeCardSalesAllCommand(int cardId);
wxString MakeCardSalesMonthCommand(int cardId, const ole::DateTime& today);

// The stored card into the values (its type's Merit too); false when it could not be read
// (reported with "client-card/errors/in-update-card-info").
bool ReadClientCard(ClientCardValues& card, int cardId);
// The type's Merit.
double ReadCardTypeMerit(int typeId);

// The whole days from first to second, as the card dialog counts them.
int CardDayDifference(const ole::DateTime& second, const ole::DateTime& first);
// A new close date (already in the values): refused with "client-card/wrong-period" or
// "client-card/cannot-change-next"; otherwise the balances are recomputed into the values.
bool CheckCardCloseDate(ClientCardValues& card);
// A new creation date (already in the values), the previous card found from the accepted one.
bool CheckCardCreateDate(ClientCardValues& card, const ole::DateTime& acceptedCreateDate);

// Whether the card is still on file; the notice that it is not (another workstation deleted it).
bool ClientCardExists(int cardId);
void TellClientCardGone();

// Saves the card: the number offered as the client's code, the closed card before it and the
// card written, the next card moved to begin the day after this one ends and recalculated
// onwards, all in one transaction; a card deleted meanwhile is not saved. False keeps the dialog
// open (the user was told why).
bool SaveClientCard(ClientCardValues& card);
