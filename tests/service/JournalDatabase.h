#pragma once
// A database for the service journal: the clients' fixture with the staff tables, the saved
// queries the journal reads ([ServicesQuery], [SalesQueryReserv] and what they use), the journal's
// layout options, a client, two masters and a receptionist, a service and a product. Cards are
// added by the tests; DayTime gives a moment of the fixture's day.

#include "ClientsDatabase.h"
#include "platform/ole/DateTime.h"

class JournalDatabase : public ClientsDatabase
{
public:
    JournalDatabase();

    // The fixture's day, 15 March 2011, at the time; day 1 is the next one.
    static ole::DateTime DayTime(int hour, int minute, int day = 0);
    // A card of [SalesMaster] at the time (client 0: none; employee: an inner sale's buyer).
    void AddCard(int number, const ole::DateTime& time, int clientId, int clientEmployeeId = 0);
    // A line of the card, with the card's time as the save copies it.
    void AddLine(int number, const ole::DateTime& time, const wxString& articul, double quantity, double income,
                 int employeeId, int lineNumber);
};
