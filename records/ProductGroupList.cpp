#include "records/ProductGroupList.h"

#include <algorithm>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "platform/db/Recordset.h"

void ReadRuleGroups(const wxString& table, int ruleId, std::vector<std::pair<int, wxString>>& groups)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    db::Recordset rows(*database);
    rows.Open(db::Recordset::OpenType::ForwardOnly,
              "SELECT rul.GroupID AS ID, gr.NameForList FROM " + table +
                  " rul LEFT JOIN ProductGroupsQuery gr ON rul.GroupID=gr.ID WHERE rul.RuleID=" + IntToText(ruleId),
              db::ReadOnly);
    for (; !rows.IsEOF(); rows.MoveNext())
        groups.emplace_back(GetFieldInt(rows, "ID"), GetFieldString(rows, "NameForList"));
}

wxString GetProductGroupName(int groupId)
{
    return QueryString("SELECT NameForList FROM ProductGroupsQuery WHERE ID={0}", IntToText(groupId));
}

std::vector<int> AddGroups(std::vector<int> groups, const std::vector<int>& chosen)
{
    for (int group : chosen)
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    return groups;
}
