#include "records/ProductGroupList.h"

#include <algorithm>

#include "app/Conversions.h"
#include "app/DbFunctions.h"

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
