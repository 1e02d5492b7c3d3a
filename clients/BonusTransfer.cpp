#include "clients/BonusTransfer.h"

#include <set>
#include <utility>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "clients/ClientCards.h"
#include "clients/LoyaltySql.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"

namespace {

// The transfer to change is gone: another workstation deleted it while its sheet was open.
struct TransferGone
{
};

void TellTransferGone()
{
    ui::MessageBox(GetMessageText("bonus-transfer/not-found"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

// The parties whose cards a transfer recalculates: the clients on this salon's side, at its date.
void AddParties(const BonusTransferValues& transfer, int thisOffice, std::set<std::pair<int, double>>& parties)
{
    const double day = DatePart(transfer.createDate).GetValue();
    if (transfer.officeFromId == thisOffice)
        parties.emplace(transfer.clientFromId, day);
    if (transfer.officeToId == thisOffice)
        parties.emplace(transfer.clientToId, day);
}

// The archive questions of those parties' cards, each chain asked once, before anything is written.
void AskParties(const std::set<std::pair<int, double>>& parties, ArchivedCardAnswers& answers)
{
    for (const auto& [client, day] : parties)
        AskArchivedCardsAtDate(client, ole::DateTime(day), true, answers);
}

// The cards of the transfer's parties on this salon's side, at its date, inside the change's
// transaction.
void RecalculateParties(const LoyaltySql& sql, const BonusTransferValues& transfer, int thisOffice,
                        const ArchivedCardAnswers& answers)
{
    if (transfer.officeFromId == thisOffice)
        FindCardAtDateAnswered(sql, transfer.clientFromId, transfer.createDate, answers);
    if (transfer.officeToId == thisOffice)
        FindCardAtDateAnswered(sql, transfer.clientToId, transfer.createDate, answers);
}

// The transfer would take more bonuses than the sender holds: what the sender holds.
struct Overdrawn
{
    double held = 0;
};

void TellOverdrawn(double held, double count)
{
    ui::MessageBox(FormatMessageText("bonus-transfer/not-enough-bonuses", DoubleToText(held), DoubleToText(count)),
                   wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

// Above this a count is more than a balance (counts are kept in single precision).
constexpr double kBonusTolerance = 1e-4;

// The bonuses of the sender's card in force at the transfer's date, the card a transfer counts for.
double SenderBalance(const LoyaltySql& sql, const BonusTransferValues& transfer)
{
    const int card = ClientCardAtDate(sql, transfer.clientFromId, DatePart(transfer.createDate));
    return card == 0 ? 0 : sql.Double(MakeSql("SELECT Debit2 FROM ClientCards WHERE ID={0}", IntToText(card)));
}

bool ReadTransfer(const LoyaltySql& sql, int id, BonusTransferValues& transfer)
{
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

const char* CheckBonusTransferCount(double count)
{
    return count > 0 ? nullptr : "bonus-transfer/count-not-positive";
}

bool ReadBonusTransfer(int id, BonusTransferValues& transfer)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    try
    {
        return ReadTransfer(LoyaltySql(*database), id, transfer);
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
    if (const char* refusal = CheckBonusTransferCount(transfer.count))
    {
        ui::MessageBox(GetMessageText(refusal), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    const int thisOffice = GetThisOfficeId();
    const bool existing = transfer.id != 0;
    const ole::DateTime day(transfer.createDate.GetYear(), transfer.createDate.GetMonth(),
                            transfer.createDate.GetDay());
    BonusTransferValues old;
    if (existing && !ReadBonusTransfer(transfer.id, old))
    {
        TellTransferGone();
        return false;
    }
    // Bonuses handed over from this salon leave the sender's card: no more than it holds (the
    // transfer being changed gives its own count back first).
    const bool fromHere = transfer.officeFromId == thisOffice;
    if (fromHere)
    {
        double held = 0;
        try
        {
            held = SenderBalance(LoyaltySql(*database), transfer);
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
            return false;
        }
        if (existing && old.officeFromId == thisOffice && old.clientFromId == transfer.clientFromId)
            held += old.count;
        if (transfer.count > held + kBonusTolerance)
        {
            TellOverdrawn(held, transfer.count);
            return false;
        }
    }
    // Every question before the first write, so that no lock of the database waits for the user.
    std::set<std::pair<int, double>> parties;
    if (existing)
        AddParties(old, thisOffice, parties);
    AddParties(transfer, thisOffice, parties);
    ArchivedCardAnswers answers;
    AskParties(parties, answers);
    try
    {
        db::Transaction together(*database);
        const LoyaltySql sql(*database);
        if (existing)
        {
            // Read again inside the change: the row may have gone, or changed, since.
            if (!ReadTransfer(sql, transfer.id, old))
                throw TransferGone();
            sql.Execute(MakeSql("UPDATE BonusTransfers SET ClientFromID={0}, ClientToID={1}, OfficeFromID={2}, "
                                "OfficeToID={3}, [Count]={4}, CreateDate={6} WHERE ID={5}",
                                IntToText(transfer.clientFromId), IntToText(transfer.clientToId),
                                IntToText(transfer.officeFromId), IntToText(transfer.officeToId),
                                DoubleToText(transfer.count), IntToText(transfer.id), SqlDateLiteral(day)));
        }
        else
            transfer.id = AddNewRow(*database, "BonusTransfers",
                                    {{"ClientFromID", ole::Variant(static_cast<int32_t>(transfer.clientFromId))},
                                     {"ClientToID", ole::Variant(static_cast<int32_t>(transfer.clientToId))},
                                     {"OfficeFromID", ole::Variant(static_cast<int32_t>(transfer.officeFromId))},
                                     {"OfficeToID", ole::Variant(static_cast<int32_t>(transfer.officeToId))},
                                     {"Count", ole::Variant(transfer.count)},
                                     {"CreateDate", ole::Variant(day)}});
        if (existing)
            RecalculateParties(sql, old, thisOffice, answers);
        RecalculateParties(sql, transfer, thisOffice, answers);
        // Again as stored: another workstation may have spent or moved the sender's bonuses since.
        if (fromHere)
        {
            const double left = SenderBalance(sql, transfer);
            if (left < -kBonusTolerance)
                throw Overdrawn{left + transfer.count};
        }
        together.Commit();
        return true;
    }
    catch (const TransferGone&)
    {
    }
    catch (const Overdrawn& overdrawn)
    {
        // Said once the transaction has ended.
        if (!existing)
            transfer.id = 0;
        TellOverdrawn(overdrawn.held, transfer.count);
        return false;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
        if (!existing)
            transfer.id = 0;
        return false;
    }
    // Said once the transaction has ended.
    TellTransferGone();
    return false;
}

bool DeleteBonusTransfer(int id)
{
    db::Database* database = GetAppDatabase();
    BonusTransferValues transfer;
    if (!database || !ReadBonusTransfer(id, transfer))
        return false;
    const int thisOffice = GetThisOfficeId();
    std::set<std::pair<int, double>> parties;
    AddParties(transfer, thisOffice, parties);
    ArchivedCardAnswers answers;
    AskParties(parties, answers);
    try
    {
        db::Transaction together(*database);
        const LoyaltySql sql(*database);
        // Read again inside the change: another workstation may have changed its parties since.
        if (!ReadTransfer(sql, id, transfer))
            return false;
        sql.Execute(MakeSql("DELETE * FROM BonusTransfers WHERE ID={0}", IntToText(id)));
        RecalculateParties(sql, transfer, thisOffice, answers);
        together.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
        return false;
    }
}
