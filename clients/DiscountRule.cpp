#include "clients/DiscountRule.h"

#include <algorithm>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

void CDiscountRule::SetNewRecord(int programId)
{
    m_isNew = true;
    m_programId = programId;
    m_ruleId = 0;
}

void CDiscountRule::SetEditRecord(int ruleId)
{
    m_isNew = false;
    m_ruleId = ruleId;
}

void CDiscountRule::Load()
{
    if (m_isNew)
        return;
    std::unique_ptr<db::Recordset> row = OpenSqlRecordset(db::Recordset::OpenType::Snapshot,
                                                          "SELECT * FROM DiscountsDetails WHERE ID={0}",
                                                          IntToText(m_ruleId));
    if (!row)
        return;
    try
    {
        if (row->IsEOF())
            return;
        m_programId = GetFieldInt(*row, "DicsountID", true);
        m_groupUse = GetFieldInt(*row, "GroupUse", true);
        const wxString discount = GetFieldString(*row, "Discount", true);
        m_percent = discount.empty() ? 0.0f : TextToFloat(discount) * 100.0f;
    }
    catch (const CUserException&)
    {
    }
}

std::vector<DiscountRuleGroup> CDiscountRule::ReadGroups() const
{
    std::vector<DiscountRuleGroup> groups;
    db::Database* database = GetAppDatabase();
    if (!database)
        return groups;
    try
    {
        db::Recordset rows(*database);
        rows.Open(db::Recordset::OpenType::Snapshot,
                  "SELECT gr.ID, gr.NameForList FROM DiscountsGroups rul LEFT JOIN ProductGroupsQuery gr ON "
                  "rul.GroupID=gr.ID WHERE rul.RuleID=" + IntToText(m_ruleId),
                  db::ReadOnly);
        for (; !rows.IsEOF(); rows.MoveNext())
            groups.push_back({VariantToInt(rows.GetFieldValue(0)), VariantToText(rows.GetFieldValue(1))});
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "qualifications/errors/in-fill-groups-combo", wxString(), __FILE__, __LINE__);
    }
    return groups;
}

wxString CDiscountRule::FormatDiscount(float percent)
{
    return wxString::Format("%0.3f", percent * 0.01);
}

bool CDiscountRule::Save(const std::vector<int>& listedGroupIds)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    const wxString discount = FormatDiscount(m_percent);
    double discountValue = 0;
    discount.ToCDouble(&discountValue);
    try
    {
        db::Transaction transaction(*database);
        int ruleId = m_ruleId;
        if (m_isNew)
        {
            ruleId = AddNewRow(*database, "DiscountsDetails",
                               {{"DicsountID", ole::Variant(static_cast<int32_t>(m_programId))},
                                {"Discount", ole::Variant(discountValue)},
                                {"GroupUse", ole::Variant(static_cast<int32_t>(m_groupUse))}});
        }
        else
        {
            database->Execute(MakeSql("UPDATE DiscountsDetails SET [DicsountID]={0}, [Discount]={1}, [GroupUse]={2} "
                                      "WHERE ID={3}",
                                      IntToText(m_programId), discount, IntToText(m_groupUse), IntToText(ruleId)));
        }
        const wxString rule = IntToText(ruleId);
        database->Execute(MakeSql("DELETE FROM DiscountsGroups WHERE RuleID={0}", rule));
        if (m_groupUse > 0)
            for (const int group : listedGroupIds)
                database->Execute(
                    MakeSql("INSERT INTO DiscountsGroups (RuleID, GroupID) VALUES ({0}, {1})", rule, IntToText(group)));
        transaction.Commit();
        m_ruleId = ruleId;
        m_isNew = false;
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
        return false;
    }
}

std::vector<int> GroupsToAdd(const std::vector<int>& listed, const std::vector<wxString>& chosenKeys)
{
    std::vector<int> added;
    for (const wxString& key : chosenKeys)
    {
        const int id = TextToInt(key);
        if (std::find(listed.begin(), listed.end(), id) == listed.end() &&
            std::find(added.begin(), added.end(), id) == added.end())
            added.push_back(id);
    }
    return added;
}

wxString ReadProductGroupName(int groupId)
{
    return QueryString("SELECT NameForList FROM ProductGroupsQuery WHERE ID={0}", IntToText(groupId));
}
