/*
 * Reads, checks and writes one salary rule through SQL on the application's database. The caller
 * first sets the mode, new with a qualification or edit with a rule number, and m_new then decides
 * which row the other methods look at. Load fills the scalar members, while the groups come from
 * ReadSalaryRuleGroups and the interval set from GetStoredIntervalSet, so the caller puts those
 * two into the members itself. Validate and Save take the algorithm's flags as an argument, and
 * Save turns a new rule into an existing one.
 */
#include "staff/SalaryRule.h"

#include <algorithm>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/Database.h"
#include "records/ProductGroupList.h"

SalaryAlgorithm ReadSalaryAlgorithm(int algorithmId)
{
    SalaryAlgorithm taken;
    const wxString tail = wxString::Format(" FROM SalaryAlgorithms WHERE ID=%d", algorithmId);
    taken.isPercent = QueryBool("SELECT IsPercent" + tail);
    taken.isAmount = QueryBool("SELECT IsAmount" + tail);
    taken.isPlace = QueryBool("SELECT IsPlace" + tail);
    taken.isGroup = QueryBool("SELECT IsGroup" + tail);
    taken.isIntervals = QueryBool("SELECT IsIntervals" + tail);
    taken.formula = QueryString("SELECT [Formula]" + tail);
    return taken;
}

void CSalaryRule::SetNewRule(int qualificationId)
{
    m_new = true;
    m_qualificationId = qualificationId;
}

void CSalaryRule::SetEditRule(int ruleId)
{
    m_new = false;
    m_ruleId = ruleId;
}

bool CSalaryRule::CheckStillThere() const
{
    // A new rule has no row yet, so the qualification it will belong to is looked for instead.
    const bool there = m_new ? QueryExists("SELECT ID FROM Qualifications WHERE ID={0}", IntToText(m_qualificationId))
                             : QueryExists("SELECT ID FROM SalaryRules WHERE ID={0}", IntToText(m_ruleId));
    if (!there)
        ui::MessageBox(GetMessageText("qualifications/record-gone"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return there;
}

bool CSalaryRule::Load()
{
    if (m_new)
        return true;
    std::unique_ptr<db::Recordset> row = OpenSqlRecordset(
        db::Recordset::OpenType::Snapshot, "SELECT * FROM SalaryRules WHERE ID={0}", IntToText(m_ruleId));
    if (!row)
        return false;
    // A rule deleted in the meantime is no failure here: the members keep their defaults, and Save
    // finds the row gone later.
    if (row->IsEOF())
        return true;
    m_qualificationId = GetFieldInt(*row, "QualificationID");
    groupUse = GetFieldInt(*row, "GroupUse");
    algorithm = IsFieldNull(*row, "Algorithm") ? -1 : GetFieldInt(*row, "Algorithm");
    amount = GetFieldDouble(*row, "Amount");
    // Stored as a fraction, held in percent: 0.125 becomes 12.5, and Save turns it back through
    // PercentToStored.
    percent = GetFieldDouble(*row, "Percent") * 100;
    if (!IsFieldNull(*row, "PlaceID"))
        placeId = GetFieldInt(*row, "PlaceID");
    return true;
}

int CSalaryRule::GetStoredIntervalSet() const
{
    // Asked from the table each time, not from a member, so the page can return to the stored set
    // after the user tried another algorithm.
    if (m_new)
        return 0;
    return QueryInt("SELECT IntervalID FROM SalaryRules WHERE ID={0}", IntToText(m_ruleId));
}

CSalaryRule::Check CSalaryRule::Validate(const SalaryAlgorithm& taken) const
{
    if (algorithm < 0)
        return Check::MissingAlgorithm;
    if (taken.isIntervals && intervalSet < 0)
        return Check::MissingIntervalSet;
    return Check::Ok;
}

wxString FormatRuleNumber(double value)
{
    // Rules store three decimals: more would only show the fraction's binary rest.
    wxString text = FormatNumberText("%0.3f", value);
    // The format writes a point, so the loop stops there and 100.000 ends as 100, not 1. A tiny
    // negative such as -0.0001 runs through -0.000 to -0, which the last line turns into 0.
    while (text.EndsWith("0"))
        text.RemoveLast();
    if (text.EndsWith("."))
        text.RemoveLast();
    return text == "-0" ? wxString("0") : text;
}

double PercentToStored(double percent)
{
    // Rounding goes through decimal text, so the stored value is the one its three decimals spell:
    // 0.04 percent is 0.0004, written 0.000, and is stored as 0.
    double stored = 0;
    ParseNumberText(FormatNumberText("%0.3f", percent * 0.01), stored);
    return stored;
}

namespace {

double ThreeDecimals(double value)
{
    double stored = 0;
    ParseNumberText(FormatNumberText("%0.3f", value), stored);
    return stored;
}

void SetOrNull(db::Recordset& recordset, const wxString& field, bool taken, const ole::Variant& value)
{
    if (taken)
        recordset.SetFieldValue(field, value);
    else
        recordset.SetFieldValueNull(field);
}

wxString LiteralOrNull(bool taken, const wxString& literal)
{
    return taken ? literal : wxString("Null");
}

} // namespace

bool CSalaryRule::Save(const SalaryAlgorithm& taken)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    const bool hasPlace = taken.isPlace && placeId >= 0;
    // Gone while the sheet was open: neither the rule nor its groups would belong to anything.
    if (!CheckStillThere())
        return false;
    try
    {
        db::Transaction transaction(*database);
        int ruleId = m_ruleId;
        if (m_new)
        {
            // The groups go under the number the new row itself got.
            db::Recordset rules(*database);
            rules.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM SalaryRules WHERE ID=0");
            rules.AddNew();
            rules.SetFieldValue("QualificationID", ole::Variant(static_cast<int32_t>(m_qualificationId)));
            rules.SetFieldValue("Algorithm", ole::Variant(static_cast<int32_t>(algorithm)));
            SetOrNull(rules, "Percent", taken.isPercent, ole::Variant(PercentToStored(percent)));
            SetOrNull(rules, "Amount", taken.isAmount, ole::Variant(ThreeDecimals(amount)));
            SetOrNull(rules, "PlaceID", hasPlace, ole::Variant(static_cast<int32_t>(placeId)));
            SetOrNull(rules, "GroupUse", taken.isGroup, ole::Variant(static_cast<int32_t>(groupUse)));
            SetOrNull(rules, "IntervalID", taken.isIntervals, ole::Variant(static_cast<int32_t>(intervalSet)));
            // Read while the new row is still being edited: after Update the set need not stand on
            // it.
            ruleId = GetFieldInt(rules, "ID");
            rules.Update();
        }
        else if (!ExecSql("UPDATE SalaryRules SET [QualificationID]={0}, [Algorithm]={1}, [Percent]={2}, "
                          "[Amount]={3}, [GroupUse]={4}, [PlaceID]={5}, [IntervalID]={7} WHERE ID={6}",
                          IntToText(m_qualificationId), IntToText(algorithm),
                          LiteralOrNull(taken.isPercent, DoubleToText(PercentToStored(percent))),
                          LiteralOrNull(taken.isAmount, DoubleToText(ThreeDecimals(amount))),
                          LiteralOrNull(taken.isGroup, IntToText(groupUse)),
                          LiteralOrNull(hasPlace, IntToText(placeId)), IntToText(ruleId),
                          LiteralOrNull(taken.isIntervals, IntToText(intervalSet))))
        {
            // The placeholders go by argument position, not by their order in the text: {6} is the
            // rule number and {7} the interval set, passed last.
            return false;
        }
        // Runs whatever the group use is, so a rule changed to all groups loses its old rows, and
        // an edited list does not add to the old one.
        if (!ExecSql("DELETE FROM SalaryRulesGroups WHERE RuleID={0}", IntToText(ruleId)))
            return false;
        if (taken.isGroup && groupUse > kAllGroups)
            for (int group : groups)
                if (!ExecSql("INSERT INTO SalaryRulesGroups (RuleID, GroupID) VALUES ({0}, {1})", IntToText(ruleId),
                             IntToText(group)))
                    return false;
        transaction.Commit();
        // Set only after the commit: a new rule whose save failed stays new and can be saved
        // again, while a second save after this one updates the same row.
        m_ruleId = ruleId;
        m_new = false;
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", error.GetSql(), __FILE__, __LINE__);
        return false;
    }
}

std::vector<std::pair<int, wxString>> ReadSalaryRuleGroups(int ruleId)
{
    std::vector<std::pair<int, wxString>> groups;
    ReadRuleGroups("SalaryRulesGroups", ruleId, groups);
    return groups;
}

