#include "clients/BonusTransfer.h"

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "clients/ClientCards.h"
#include "clients/LoyaltySql.h"

namespace {

// The cards of the transfer's parties on this salon's side, at its date.
void RecalculateParties(const BonusTransferValues& transfer, int thisOffice)
{
    if (transfer.officeFromId == thisOffice)
        FindCardAtDate(transfer.clientFromId, transfer.createDate, true);
    if (transfer.officeToId == thisOffice)
        FindCardAtDate(transfer.clientToId, transfer.createDate, true);
}

} // namespace

int GetThisOfficeId()
{
    const CAppConst* constants = GetAppConstants();
    long id = -1;
    if (!constants || !constants->GetConstant("%this_office_id%").ToLong(&id))
        return -1;
    return static_cast<int>(id);
}

wxString MakeBonusTransferParties(const BonusTransferChoice& choice, BonusTransferValues& transfer)
{
    const int thisOffice = GetThisOfficeId();
    if (choice.withinSalon)
    {
        // Bonuses move between two clients: a transfer to nobody or to the client herself is not one.
        if (choice.otherClient <= 0 || choice.otherClient == choice.currentClient)
            return "bonus-transfer/choose-other-client";
        transfer.clientFromId = choice.receiving ? choice.otherClient : choice.currentClient;
        transfer.clientToId = choice.receiving ? choice.currentClient : choice.otherClient;
        transfer.officeFromId = thisOffice;
        transfer.officeToId = thisOffice;
        return wxString();
    }
    // Between salons the transfer is the current client's own.
    transfer.clientFromId = choice.currentClient;
    transfer.clientToId = choice.currentClient;
    if (choice.chosenOffice <= 0)
        return "choose-saloon/to-continue";
    transfer.officeFromId = choice.receiving ? choice.chosenOffice : thisOffice;
    transfer.officeToId = choice.receiving ? thisOffice : choice.chosenOffice;
    if (transfer.officeFromId == transfer.officeToId)
        return "cannot-equal";
    return wxString();
}

bool ReadBonusTransfer(int id, BonusTransferValues& transfer)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    try
    {
        const LoyaltySql sql(*database);
        const wxString key = IntToText(id);
        if (!sql.Exists(MakeSql("SELECT ID FROM BonusTransfers WHERE ID={0}", key)))
            return false;
        transfer.id = id;
        transfer.clientFromId = sql.Int(MakeSql("SELECT ClientFromID FROM BonusTransfers WHERE ID={0}", key));
        transfer.clientToId = sql.Int(MakeSql("SELECT ClientToID FROM BonusTransfers WHERE ID={0}", key));
        transfer.officeFromId = sql.Int(MakeSql("SELECT OfficeFromID FROM BonusTransfers WHERE ID={0}", key));
        transfer.officeToId = sql.Int(MakeSql("SELECT OfficeToID FROM BonusTransfers WHERE ID={0}", key));
        transfer.count = sql.Double(MakeSql("SELECT [Count] FROM BonusTransfers WHERE ID={0}", key));
        transfer.createDate = sql.Date(MakeSql("SELECT CreateDate FROM BonusTransfers WHERE ID={0}", key));
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
        return false;
    }
}

bool SaveBonusTransfer(BonusTransferValues& transfer)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    const int thisOffice = GetThisOfficeId();
    BonusTransferValues old;
    const bool existing = transfer.id != 0 && ReadBonusTransfer(transfer.id, old);
    try
    {
        db::Transaction together(*database);
        const LoyaltySql sql(*database);
        const wxString day = SqlDateLiteral(ole::DateTime(transfer.createDate.GetYear(), transfer.createDate.GetMonth(),
                                                          transfer.createDate.GetDay()));
        if (existing)
            sql.Execute(MakeSql("UPDATE BonusTransfers SET ClientFromID={0}, ClientToID={1}, OfficeFromID={2}, "
                                "OfficeToID={3}, [Count]={4}, CreateDate={6} WHERE ID={5}",
                                IntToText(transfer.clientFromId), IntToText(transfer.clientToId),
                                IntToText(transfer.officeFromId), IntToText(transfer.officeToId),
                                DoubleToText(transfer.count), IntToText(transfer.id),
                                day));
        else
            transfer.id = AddNewRow(*database, "BonusTransfers",
                                    {{"ClientFromID", ole::Variant(static_cast<int32_t>(transfer.clientFromId))},
                                     {"ClientToID", ole::Variant(static_cast<int32_t>(transfer.clientToId))},
                                     {"OfficeFromID", ole::Variant(static_cast<int32_t>(transfer.officeFromId))},
                                     {"OfficeToID", ole::Variant(static_cast<int32_t>(transfer.officeToId))},
                                     {"Count", ole::Variant(transfer.count)},
                                     {"CreateDate", ole::Variant(ole::DateTime(transfer.createDate.GetYear(),
                                                                               transfer.createDate.GetMonth(),
                                                                               transfer.createDate.GetDay()))}});
        if (existing)
            RecalculateParties(old, thisOffice);
        RecalculateParties(transfer, thisOffice);
        together.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
        if (!existing)
            transfer.id = 0;
        return false;
    }
}

bool DeleteBonusTransfer(int id)
{
    db::Database* database = GetAppDatabase();
    BonusTransferValues transfer;
    if (!database || !ReadBonusTransfer(id, transfer))
        return false;
    try
    {
        db::Transaction together(*database);
        LoyaltySql(*database).Execute(MakeSql("DELETE * FROM BonusTransfers WHERE ID={0}", IntToText(id)));
        RecalculateParties(transfer, GetThisOfficeId());
        together.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
        return false;
    }
}
