#include "maintenance/InvoiceCheck.h"

#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "platform/ui/MessageBox.h"

bool CheckTransfers()
{
    if (!IsCurrentUserAdmin())
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    // An invoice in the archive still holds its lines: freeing them would write the goods off twice.
    if (!ExecSql("UPDATE Sales SET TransferID=Null WHERE TransferID NOT IN (SELECT ID FROM Transfers) "
                 "AND TransferID NOT IN (SELECT ID FROM ArcTransfers)"))
        return false;
    ui::MessageBox(wxString::FromUTF8("Проверка накладных закончена."), wxString(), ui::MB_OK);
    return true;
}
