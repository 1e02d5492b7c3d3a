#include "clients/CardBalance.h"

#include "app/AppConst.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"

CardTypeInfo ReadCardType(const LoyaltySql& sql, int typeId)
{
    CardTypeInfo type;
    db::Recordset recordset(sql.GetDatabase());
    recordset.Open(db::Recordset::OpenType::ForwardOnly,
                   MakeSql("SELECT [IsNoBonus], [Rate], [Merit] FROM CardsType WHERE ID={0}", IntToText(typeId)),
                   db::ReadOnly | db::ForwardOnlyOption);
    if (!recordset.IsEOF())
    {
        type.noBonus = OleVariantToBool(recordset.GetFieldValue(0));
        type.rate = VariantToDouble(recordset.GetFieldValue(1));
        type.merit = VariantToDouble(recordset.GetFieldValue(2));
    }
    return type;
}

wxString BonusArticulLiteral()
{
    return SqlTextLiteral(GetMessageText("common/bonus-articul"));
}

PeriodSales ReadPeriodSales(const LoyaltySql& sql, int clientId, const ole::DateTime& firstDay,
                            const ole::DateTime& endDay, int leftOutSaleCard)
{
    // Dates go in without their time: the period runs up to midnight after the end day.
    const wxString client = IntToText(clientId);
    const wxString from = SqlDateLiteral(firstDay);
    const wxString to = SqlDateLiteral(endDay + 1.0);
    const wxString leftOut =
        leftOutSaleCard == 0 ? wxString() : MakeSql(" AND (Number Is Null OR Number<>{0})", IntToText(leftOutSaleCard));
    PeriodSales sales;
    sales.income = sql.Double(
        MakeSql("SELECT Sum(Income) FROM Sales WHERE ClientID={0} AND Time>={1} AND Time<{2}", client, from, to) +
        leftOut);
    sales.spent = TruncateToInt32(sql.Double(
        MakeSql("SELECT Sum(Quantity) FROM Sales WHERE ClientID={0} AND Time>={1} AND Time<{2} AND ProductArticul={3}",
                client, from, to, BonusArticulLiteral()) +
        leftOut));
    return sales;
}

double ReadBonusTransfersSum(const LoyaltySql& sql, int clientId, const ole::DateTime& firstDay,
                             const ole::DateTime& lastDay)
{
    int thisOffice = 0;
    if (const CAppConst* constants = GetAppConstants())
        thisOffice = TextToInt(constants->GetConstant("%this_office_id%"));
    db::Recordset transfers(sql.GetDatabase());
    transfers.Open(db::Recordset::OpenType::ForwardOnly,
                   MakeSql("SELECT * FROM BonusTransfers WHERE CreateDate>={0} AND CreateDate<={1} AND "
                           "(ClientFromID={2} OR ClientToID={2})",
                           SqlDateLiteral(firstDay), SqlDateLiteral(lastDay), IntToText(clientId)),
                   db::ReadOnly | db::ForwardOnlyOption);
    double net = 0;
    for (; !transfers.IsEOF(); transfers.MoveNext())
    {
        const double count = VariantToDouble(transfers.GetFieldValue("Count"));
        const int from = VariantToInt(transfers.GetFieldValue("ClientFromID"));
        const int to = VariantToInt(transfers.GetFieldValue("ClientToID"));
        const int officeFrom = VariantToInt(transfers.GetFieldValue("OfficeFromID"));
        const int officeTo = VariantToInt(transfers.GetFieldValue("OfficeToID"));
        if (officeFrom == officeTo)
        {
            if (to == clientId)
                net += count;
            if (from == clientId)
                net -= count;
        }
        else
        {
            if (officeFrom == thisOffice && from == clientId)
                net -= count;
            if (officeTo == thisOffice && to == clientId)
                net += count;
        }
    }
    return net;
}

bool ReadHasArchivedSales(const LoyaltySql& sql, int clientId, const ole::DateTime& firstDay,
                          const ole::DateTime& lastDay)
{
    return sql.Exists(MakeSql("SELECT * FROM ArcSales WHERE ClientID={0} AND Time>={1} AND Time<{2}",
                              IntToText(clientId), SqlDateLiteral(firstDay), SqlDateLiteral(lastDay + 1.0)));
}

void SplitTotal(double total, double rate, int& earned, double& accumulation)
{
    earned = 0;
    accumulation = total;
    if (rate > 0)
    {
        earned = TruncateToInt32(total / rate);
        accumulation = total - rate * earned;
    }
}

void ApplyBalanceRule(const LoyaltySql& sql, int clientId, const ole::DateTime& firstDay,
                      const ole::DateTime& endDay, double rate, double& accumulation, double& bonusUnits,
                      int leftOutSaleCard)
{
    const PeriodSales sales = ReadPeriodSales(sql, clientId, firstDay, endDay, leftOutSaleCard);
    int earned = 0;
    double left = 0;
    SplitTotal(accumulation + sales.income, rate, earned, left);
    const double transfers = ReadBonusTransfersSum(sql, clientId, firstDay, endDay);
    bonusUnits = (static_cast<double>(earned) - sales.spent) + bonusUnits + transfers;
    accumulation = left;
}

bool AskRecalcArchivedCard()
{
    return ui::MessageBox(GetMessageText("client-card/ask-card-in-archive"), wxString(),
                          ui::MB_YESNO | ui::MB_ICONEXCLAMATION) == ui::IDYES;
}
