#pragma once
// The employee card's page "Личная" (dialog 165): names, address, phones, gender, birthday,
// passport, code and the read-only key. At least one of the three names is required.

#include "records/RecPage.h"
#include "staff/CheckedDate.h"

class wxChoice;
class wxTextCtrl;

class CEmpPrivatePage : public CRecPage
{
public:
    CEmpPrivatePage(wxWindow* parent, CRecordsetDoc* document);

    void LoadRecord(db::Recordset& recordset) override;
    bool Validate(db::Recordset& recordset) override;
    void SaveRecord(db::Recordset& recordset) override;

private:
    wxTextCtrl* Text(const char* name) const;

    wxChoice* m_gender = nullptr;
    CCheckedDate m_birthday;
};
