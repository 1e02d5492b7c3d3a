#include "service/SaleCardDelete.h"

// The card deletion lands with the service card document; until then nothing is deleted.
wxString TransferredLinesMessage(int)
{
    return wxString();
}

bool DeleteSaleCard(int)
{
    return false;
}
