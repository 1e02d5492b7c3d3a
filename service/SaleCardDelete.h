#pragma once
// Deleting a service card without opening it, as the service journal and the report command that
// deletes a booked card do, and the check both make first: lines a stock transfer invoice has
// written off keep their card.

#include <wx/string.h>

// The message listing the card's lines written off by a transfer invoice ("reserv/block-delete",
// then each articul with its invoice), empty when there are none.
wxString TransferredLinesMessage(int cardId);

// Deletes the card with its lines and the certificates it issued, in one transaction; refuses
// with its own message when a certificate issued on the card was used on another card since.
// True when the card was deleted; false when refused or failed (then nothing changed).
bool DeleteSaleCard(int cardId);
