#include "clients/ClientCardActions.h"

#include <cmath>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "clients/ClientCards.h"
#include "clients/LoyaltySql.h"
#include "platform/ui/MessageBox.h"

namespace {

const char* const kReadFailure = "client-card/errors/in-update-card-info";

bool Ask(const wxString& text)
{
    return ui::MessageBox(text, wxString(), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDYES;
}

void Refuse(const char* key)
{
    ui::MessageBox(GetMessageText(key), wxString(), ui::MB_OK | ui::MB_ICONERROR);
}

// The card being edited is gone: another workstation deleted it while its dialog was open.
struct CardGone
{
};

wxString MonthLiteral(const ole::DateTime& day)
{
    return wxString::Format("#%02d/%02d/%04d#", day.GetMonth(), day.GetDay(), day.GetYear());
}

wxString SalesCommand(int cardId, const wxString& first, const wxString& last)
{
    return wxString::Format("Report(client_card_sales,%s,%s,%s)", IntToText(cardId), first, last);
}

} // namespace

bool CanCreateClientCard(int clientId)
{
    return !QueryExists("SELECT ID FROM ClientCards WHERE IsClosed=FALSE AND ClientID={0} ", IntToText(clientId));
}

bool HasOpenClientCard(int clientId)
{
    return QueryExists("SELECT ID FROM ClientCards WHERE (ClientID={0}) AND (IsClosed=False)", IntToText(clientId));
}

bool IsClientCardClosed(int cardId)
{
    return QueryBool("SELECT IsClosed FROM ClientCards WHERE ID={0}", IntToText(cardId));
}

bool CloseClientCard(int cardId)
{
    const ole::DateTime created =
        VariantToDate(QueryValue("SELECT ClientCards.CreateDate FROM ClientCards WHERE ID={0}", IntToText(cardId)));
    if (created.IsValid() && created >= ole::DateTime::Today())
    {
        ui::MessageBox(wxString::FromUTF8("Карта не может быть закрыта.\nДата закрытия не может совпадать или быть "
                                          "больше даты закрытия.\nИзмените периоды этой или других карт."));
        return false;
    }
    if (!Ask(GetMessageText("client-card/confirm-close-card")))
        return false;
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    // Every question before the first write; the card closed and its balances, and those of the
    // cards after it, written together or not at all.
    ArchivedCardAnswers answers;
    AskArchivedCards(QueryInt("SELECT ClientID FROM ClientCards WHERE ID={0}", IntToText(cardId)), cardId, true,
                     answers);
    try
    {
        const LoyaltySql sql(*database);
        db::Transaction together(*database);
        // Only a card still open: another workstation may have closed it since the page looked.
        sql.Execute(MakeSql("UPDATE [ClientCards] SET [CloseDate]={0}, [IsClosed]=TRUE WHERE ID={1} AND IsClosed=False",
                            SqlDateLiteral(ole::DateTime::Today()), IntToText(cardId)));
        if (database->GetRecordsAffected() == 0)
            return false;
        RecalcClientCardFromAnswered(sql, cardId, answers);
        together.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
        return false;
    }
}

bool DeleteClientCard(int clientId, int cardId)
{
    if (!Ask(GetMessageText("client-card/ask-to-delete-card")))
        return false;
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    // The cards left after it are asked about before anything is written; the card goes with the
    // recalculation of the others or not at all.
    ArchivedCardAnswers answers;
    AskArchivedCardsOfClient(clientId, true, answers, cardId);
    try
    {
        const LoyaltySql sql(*database);
        db::Transaction together(*database);
        sql.Execute(MakeSql("DELETE FROM ClientCards WHERE ID={0}", IntToText(cardId)));
        RecalcAllClientCardsAnswered(sql, clientId, answers);
        together.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
        return false;
    }
}

wxString MakeCardSalesAllCommand(int cardId)
{
    const wxString id = IntToText(cardId);
    const ole::DateTime first = VariantToDate(QueryValue("SELECT CreateDate FROM ClientCards WHERE ID={0}", id));
    const ole::DateTime last = IsClientCardClosed(cardId)
                                   ? VariantToDate(QueryValue("SELECT CloseDate FROM ClientCards WHERE ID={0}", id))
                                   : ole::DateTime::Now();
    return SalesCommand(cardId, SqlDateLiteral(first), SqlDateLiteral(last));
}

wxString MakeCardSalesMonthCommand(int cardId, const ole::DateTime& today)
{
    const ole::DateTime first(today.GetYear(), today.GetMonth(), 1);
    const ole::DateTime next = today.GetMonth() == 12 ? ole::DateTime(today.GetYear() + 1, 1, 1)
                                                      : ole::DateTime(today.GetYear(), today.GetMonth() + 1, 1);
    return SalesCommand(cardId, MonthLiteral(first), MonthLiteral(next - 1.0));
}

double ReadCardTypeMerit(int typeId)
{
    return QueryDouble("SELECT Merit FROM CardsType WHERE ID={0}", IntToText(typeId));
}

bool ReadClientCard(ClientCardValues& card, int cardId)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    card.cardId = cardId;
    card.isNew = false;
    try
    {
        const LoyaltySql sql(*database);
        const wxString id = IntToText(cardId);
        std::unique_ptr<db::Recordset> row =
            OpenSqlRecordset(db::Recordset::OpenType::Snapshot, "SELECT * FROM ClientCards WHERE ID={0}", id);
        if (!row || row->IsEOF())
            return false;
        card.clientId = GetFieldInt(*row, "ClientID", true);
        card.typeId = GetFieldInt(*row, "TypeID", true);
        card.accumSum = GetFieldFloat(*row, "AccumSum", true);
        card.createDate = GetFieldDate(*row, "CreateDate");
        card.isClosed = GetFieldBool(*row, "IsClosed", true);
        if (card.isClosed)
            card.closeDate = GetFieldDate(*row, "CloseDate");
        card.debit = GetFieldFloat(*row, "Debit", true);
        card.debit2 = GetFieldFloat(*row, "Debit2", true);
        card.cardNumber = GetFieldString(*row, "CardNumber", true);
        card.preAccumSum = GetFieldFloat(*row, "PreAccumSum", true);
        card.merit = ReadCardTypeMerit(card.typeId);
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, kReadFailure, wxString(), __FILE__, __LINE__);
    }
    catch (const CUserException&)
    {
    }
    return false;
}

int CardDayDifference(const ole::DateTime& second, const ole::DateTime& first)
{
    const double days = second.GetValue() - first.GetValue();
    const double halfSecond = 0.5 / 86400.0;
    return static_cast<int>(std::trunc(days + (days < 0 ? -halfSecond : halfSecond)));
}

namespace {

bool IsWrongPeriod(const ClientCardValues& card)
{
    if (card.isClosed && card.createDate >= card.closeDate)
    {
        Refuse("client-card/wrong-period");
        return true;
    }
    return false;
}

} // namespace

bool CheckCardCloseDate(ClientCardValues& card)
{
    if (IsWrongPeriod(card))
        return false;
    const wxString client = IntToText(card.clientId);
    const int next = QueryInt("SELECT ID FROM ClientCards WHERE ClientID={0} AND CreateDate=(SELECT Min(CreateDate) "
                              "FROM ClientCards WHERE ClientID={0} AND CreateDate>{1})",
                              client, SqlDateLiteral(card.createDate));
    if (next != 0)
    {
        const ole::DateTime nextClose =
            VariantToDate(QueryValue("SELECT CloseDate FROM ClientCards WHERE ID={0}", IntToText(next)));
        if (nextClose.IsValid() && CardDayDifference(nextClose, card.closeDate) < 2)
        {
            Refuse("client-card/cannot-change-next");
            return false;
        }
    }
    return CalculateClientCard(card, false, true) != 0;
}

bool CheckCardCreateDate(ClientCardValues& card, const ole::DateTime& acceptedCreateDate)
{
    if (IsWrongPeriod(card))
        return false;
    const wxString client = IntToText(card.clientId);
    const int previous = QueryInt("SELECT ID FROM ClientCards WHERE ClientID={0} AND CreateDate=(SELECT "
                                  "Max(CreateDate) FROM ClientCards WHERE ClientID={0} AND CreateDate<{1})",
                                  client, SqlDateLiteral(acceptedCreateDate));
    if (previous != 0)
    {
        const ole::DateTime previousCreate =
            VariantToDate(QueryValue("SELECT CreateDate FROM ClientCards WHERE ID={0}", IntToText(previous)));
        if (CardDayDifference(card.createDate, previousCreate) < 2)
        {
            Refuse("client-card/cannot-change-previous");
            return false;
        }
    }
    return CalculateClientCard(card, false, true) != 0;
}

bool SaveClientCard(ClientCardValues& card)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    const wxString client = IntToText(card.clientId);
    const wxString code = QueryString("SELECT Clients.Code FROM Clients WHERE ID={0}", client);
    bool setCode = false;
    if (card.cardNumber != code && !card.cardNumber.empty() && !card.isClosed &&
        ui::MessageBox(GetMessageText("client-card/ask-set-client-code"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
    {
        if (QueryExists("SELECT Code FROM Clients WHERE Code={0}", SqlTextLiteral(card.cardNumber)))
        {
            Refuse("client-card/errors/code-already-exist");
            return false;
        }
        setCode = true;
    }
    // Every question before the first write: no lock of the database waits for the user. No for
    // the closed card before keeps the dialog open; No for a later card keeps the saved card and
    // leaves that card and the ones after it as they were.
    ArchivedCardAnswers answers;
    if (!AskPreviousCardArchive(card, answers))
        return false;
    const wxString nextCardSql = "SELECT ID FROM ClientCards WHERE ClientID={0} AND CreateDate=(SELECT "
                                 "Min(CreateDate) FROM ClientCards WHERE ClientID={0} AND CreateDate>{1})";
    const int next = QueryInt(nextCardSql, client, SqlDateLiteral(card.createDate));
    if (next != 0 && card.closeDate.IsValid())
        AskArchivedCards(card.clientId, next, false, answers, DatePart(card.closeDate) + 1.0);
    try
    {
        const LoyaltySql sql(*database);
        db::Transaction together(*database);
        // Looked at inside the change: saving a card deleted meanwhile would rewrite the card
        // before it and the client's code for nothing.
        if (!card.isNew && !sql.Exists(MakeSql("SELECT ID FROM ClientCards WHERE ID={0}", IntToText(card.cardId))))
            throw CardGone();
        if (setCode)
            sql.Execute(MakeSql("UPDATE Clients cl SET cl.Code={0} WHERE ID={1}", SqlTextLiteral(card.cardNumber),
                                client));
        if (SaveClientCardAnswered(sql, card, answers) == 0)
            return false;
        const int nextNow = sql.Int(MakeSql(nextCardSql, client, SqlDateLiteral(card.createDate)));
        if (nextNow != 0 && card.closeDate.IsValid())
        {
            sql.Execute(MakeSql("UPDATE ClientCards cc SET cc.CreateDate={0} WHERE cc.ID={1}",
                                SqlDateLiteral(card.closeDate + 1.0), IntToText(nextNow)));
            double accumulation = card.accumSum;
            double bonusUnits = card.debit2;
            RecalcClientCardAnswered(sql, card.clientId, nextNow, accumulation, bonusUnits, answers);
        }
        together.Commit();
        return true;
    }
    catch (const CardGone&)
    {
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
        return false;
    }
    // Said once the transaction has ended.
    TellClientCardGone();
    return false;
}

bool ClientCardExists(int cardId)
{
    return QueryExists("SELECT ID FROM ClientCards WHERE ID={0}", IntToText(cardId));
}

void TellClientCardGone()
{
    ui::MessageBox(GetMessageText("client-card/not-found"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}
