#pragma once
// The service fixture with what the older client-service window reads: the saved queries of the
// products and the working employees (and the service journal's two), the archive's tables, the service options, and a few rows:
// the internal client (1), two clients (7 with the discount 0.15, 8), two working masters (codes
// "1" and "2") and a dismissed one ("3"), products whose articuls contain "S1" (S1 exactly, S10,
// XS1), and the service card 40 with a line.

#include "ServiceDatabase.h"

class OlderCardDatabase : public ServiceDatabase
{
public:
    OlderCardDatabase();
    // The stored lines of an older card, one "articul:quantity:income" per line in ID order.
    wxString Lines(int number);
};
