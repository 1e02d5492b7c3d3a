#pragma once
// The group editor (dialog 106, "Группа товаров/услуг..."), shown alone in a modal sheet for a
// new group under the proposed parent or for an existing group. Its parent list leaves the group
// itself out; a descendant offered there is refused by the parent check.

#include "records/PageSheet.h"

class CDaoComboBox;
class wxCheckBox;
class wxTextCtrl;

class CProductGroupPage : public CSheetPage
{
public:
    // 0: a new group.
    explicit CProductGroupPage(int groupId);

    void SetParentID(int parentId) { m_parentId = parentId; }
    int GetGroupID() const { return m_groupId; }

    void OnInitDialog() override;
    // Checks and stores the group; false keeps the sheet open.
    bool OnKillActive() override;

private:
    CDaoComboBox* ParentList() const;
    wxCheckBox* Check(const char* name) const;
    void OnFlag(const char* clicked, const char* other);

    int m_groupId = 0;
    int m_parentId = 0;
};

// The sheet of the catalogue's group commands: a new group below groupId, or groupId itself;
// true on OK with groupId the group's ID.
bool RunProductGroupSheet(wxWindow* parent, const wxString& caption, bool newGroup, int& groupId);
