#pragma once
// The service card in the program: the template "Reserv" (the form opener finds it by the type
// name "reserv"), its window of three panes (the header form, the line pages, the lines list),
// its line pages, and the report commands that book a new card for a master or delete one.

#include <functional>

#include "service/ReservDoc.h"

class wxDocManager;
class wxDocument;
class wxWindow;
class CDocumentLocks;

// Makes the header pane of a card's window; the program's header form replaces the placeholder.
using ReservHeaderMaker = std::function<wxWindow*(wxWindow* parent, CReservDoc& card)>;
void SetReservHeaderMaker(ReservHeaderMaker maker);

// Registers the template; the services are the program's cash register and report windows (the
// line pages are added here).
void RegisterReservTemplates(wxDocManager& manager, ReservDocServices services);

// The card a form opener just made, or null when the document is none.
CReservDoc* GetReservDoc(wxDocument* document);
// A window of this program shows the card (the lock this program holds does not keep its own
// windows from it).
bool IsSaleCardOpenHere(int cardNumber);

// Sets the service card's members of the report command services: a new card for a master and a
// time, opened by openNewCard; a card deleted without opening it, under the "reserv" lock that
// makeLocks gives, and refused first when invoice lines or a window of this program hold it.
void InstallServiceCardCommands(std::function<wxDocument*()> openNewCard,
                                std::function<std::unique_ptr<CDocumentLocks>()> makeLocks);
