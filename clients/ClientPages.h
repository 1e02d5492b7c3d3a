#pragma once
// The pages of the client editor that edit the client's own row: personal data with the photo,
// the advertising source and the card barcode; the legal entity; the administrative flags; the
// remarks.

#include <memory>

#include <wx/bitmap.h>

#include "records/RecPage.h"
#include "staff/CheckedDate.h"

class CDaoComboBox;
class CMBitmap;
class wxCheckBox;
class wxComboBox;
class wxTextCtrl;

// "Сведения о клиенте" (dialog 172).
class CClientMainPage : public CRecPage
{
public:
    CClientMainPage(wxWindow* parent, CRecordsetDoc* document);

    void LoadRecord(db::Recordset& recordset) override;
    bool Validate(db::Recordset& recordset) override;
    void SaveRecord(db::Recordset& recordset) override;

    // A code from the scanner: it becomes the barcode when it carries the client prefix.
    void OnScannedCode(const wxString& code);

    void OnChoosePhoto();
    void OnDeletePhoto();
    void OnAddAdvertisement();
    void OnDeleteAdvertisement();

    CMBitmap* GetPicture() const { return m_picture; }

private:
    wxTextCtrl* Text(const char* name) const;
    void ShowPhoto(const wxString& storedName);
    void Reload();
    int GetClientId() const { return m_clientId; }

    CMBitmap* m_picture = nullptr;
    wxBitmap m_photo;
    wxRect m_photoFrame;
    CDaoComboBox* m_advertisement = nullptr;
    wxComboBox* m_gender = nullptr;
    CCheckedDate m_birthday;
    int m_clientId = 0;
};

// "Юридическое лицо" (dialog 192).
class CClientJurPage : public CRecPage
{
public:
    CClientJurPage(wxWindow* parent, CRecordsetDoc* document);
    void LoadRecord(db::Recordset& recordset) override;
    void SaveRecord(db::Recordset& recordset) override;
};

// "Дополнительно" (dialog 200): one-off, internal, system client, internal prices.
class CClientAdminPage : public CRecPage
{
public:
    CClientAdminPage(wxWindow* parent, CRecordsetDoc* document);
    void LoadRecord(db::Recordset& recordset) override;
    void SaveRecord(db::Recordset& recordset) override;
};

// "Примечания" (dialog 160): the remarks in the column "Comments".
class CCommentsPage : public CRecPage
{
public:
    CCommentsPage(wxWindow* parent, CRecordsetDoc* document, const wxString& column = "Comments");
    void LoadRecord(db::Recordset& recordset) override;
    void SaveRecord(db::Recordset& recordset) override;

private:
    wxString m_column;
};
