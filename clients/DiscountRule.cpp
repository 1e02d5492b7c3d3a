/*
 * Loads one discount rule, holds it for editing and saves it with its group rows. One of the two
 * Set methods comes first and decides whether Load reads a row and whether Save inserts or
 * updates. The percent and group use are changed directly in the public fields, while the listed
 * groups are not held here: ReadGroups fetches them and the caller passes them to Save. A
 * committed Save turns a new rule into an existing one, so saving again updates the same row.
 */
#include "clients/DiscountRule.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "clients/LoyaltySql.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "records/ProductGroupList.h"

void CDiscountRule::SetNewRecord(int programId)
{
    m_isNew = true;
    m_programId = programId;
    m_ruleId = 0;
}

void CDiscountRule::SetEditRecord(int ruleId)
{
    m_isNew = false;
    // The programme is not known yet; Load takes it from the row, and Save writes it back.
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
        // A stored 0.125 becomes 12.5 percent; an empty discount becomes 0.
        m_percent = discount.empty() ? 0.0f : TextToFloat(discount) * 100.0f;
    }
    catch (const CUserException&)
    {
    }
}

std::vector<std::pair<int, wxString>> CDiscountRule::ReadGroups() const
{
    std::vector<std::pair<int, wxString>> groups;
    try
    {
        ReadRuleGroups("DiscountsGroups", m_ruleId, groups);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "qualifications/errors/in-fill-groups-combo", wxString(), __FILE__, __LINE__);
    }
    return groups;
}

wxString CDiscountRule::FormatDiscount(float percent)
{
    // 12.5 percent gives 0.125, while 12.34 gives 0.1234, which is rounded to 0.123 and so loads
    // later as 12.3.
    return wxString::Format("%0.3f", percent * 0.01);
}

namespace {

// Leaves a save's transaction, undone, for a rule or programme deleted meanwhile.
struct RecordGone
{
};

} // namespace

bool CDiscountRule::Save(const std::vector<int>& listedGroupIds)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    // The number for the insert is parsed from the same rounded text that the update uses, so a
    // new rule and an edited one store the same three decimals.
    const wxString discount = FormatDiscount(m_percent);
    double discountValue = 0;
    discount.ToCDouble(&discountValue);
    try
    {
        db::Transaction transaction(*database);
        // Another workstation may have deleted the rule, or the programme of a new one, while the
        // sheet was open: its groups would stay behind a rule that is not there.
        const wxString owner = m_isNew ? MakeSql("SELECT ID FROM Discounts WHERE ID={0}", IntToText(m_programId))
                                       : MakeSql("SELECT ID FROM DiscountsDetails WHERE ID={0}", IntToText(m_ruleId));
        if (!LoyaltySql(*database).Exists(owner))
            throw RecordGone();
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
        // The group rows are replaced as a whole: groups taken off the list vanish, and group use
        // 0 or -1 leaves none. A new rule has no rows to delete yet.
        database->Execute(MakeSql("DELETE FROM DiscountsGroups WHERE RuleID={0}", rule));
        if (m_groupUse > 0)
            for (const int group : listedGroupIds)
                database->Execute(
                    MakeSql("INSERT INTO DiscountsGroups (RuleID, GroupID) VALUES ({0}, {1})", rule, IntToText(group)));
        transaction.Commit();
        // The members change only after the commit: if a statement fails, a new rule stays new and
        // a retry inserts it again instead of updating a row that was undone.
        m_ruleId = ruleId;
        m_isNew = false;
        return true;
    }
    catch (const RecordGone&)
    {
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", wxString(), __FILE__, __LINE__);
        return false;
    }
    // Said once the transaction has ended, so that no lock waits for the user.
    ui::MessageBox(GetMessageText("qualifications/record-gone"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return false;
}
