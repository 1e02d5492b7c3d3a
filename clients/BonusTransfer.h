#pragma once
// Bonus transfers without their windows: which clients and salons a transfer entered on the
// transfer page names, and storing, changing and deleting one with the cards of its parties on
// this salon's side ("%this_office_id%") recalculated at its date, in one transaction.

#include <wx/string.h>

#include "platform/ole/DateTime.h"

struct BonusTransferValues
{
    int id = 0; // 0 for a new transfer
    int clientFromId = -1;
    int clientToId = -1;
    int officeFromId = -1;
    int officeToId = -1;
    double count = 0;
    ole::DateTime createDate;
};

// What the transfer page shows: within this salon or between salons, receiving or handing over,
// the current client, the other client chosen (-1 none) and the salon chosen (-1 none).
struct BonusTransferChoice
{
    bool withinSalon = false;
    bool receiving = false;
    int currentClient = -1;
    int otherClient = -1;
    int chosenOffice = -1;
};

int GetThisOfficeId();

// The parties of the transfer into the values; empty when they are sound, otherwise the key of
// the refusal ("choose-saloon/to-continue", "cannot-equal", and within the salon
// "bonus-transfer/choose-other-client" when no other client is chosen).
wxString MakeBonusTransferParties(const BonusTransferChoice& choice, BonusTransferValues& transfer);

// The key of the refusal of a count of bonuses that is not above 0; nullptr for a sound one.
const char* CheckBonusTransferCount(double count);

// The stored transfer; false when there is none.
bool ReadBonusTransfer(int id, BonusTransferValues& transfer);

// Stores the transfer (a new one gets its ID) and recalculates the cards of its old and new
// parties on this salon's side; the archive questions of their cards come before anything is
// written. Refuses, with its text, a count that is not above 0, a transfer that another
// workstation deleted meanwhile ("bonus-transfer/not-found") and one handed over from this salon
// that takes more bonuses than the sender's card in force at its date holds
// ("bonus-transfer/not-enough-bonuses", checked again inside the write). False when refused or
// when a statement failed (reported; nothing written).
bool SaveBonusTransfer(BonusTransferValues& transfer);

// Deletes the transfer and recalculates its parties' cards at its date.
bool DeleteBonusTransfer(int id);
