#pragma once
// The page on which a certificate or deposit is issued or changed (dialog 251), alone in a modal
// sheet titled "Сертификат" or "Депозит": its printed number, its holder or the bearer, its period
// and, for a deposit, its options. What it decides is CCertificate's; the caller reads the row's
// ID after OK.

#include "clients/Certificate.h"
#include "records/PageSheet.h"

class CDaoComboBox;
class CEditEx;
class CRecSpinButton;
class wxCheckBox;
namespace ui {
class DatePicker;
}
class wxTextCtrl;

class CCertificateDialog : public CSheetPage
{
public:
    // captionId: the string of the page's tab (50001 "Сертификат", 50002 "Депозит").
    explicit CCertificateDialog(unsigned captionId);

    void SetNewRecord(int typeId, int clientId, int salesNumber) { m_certificate.SetNewRecord(typeId, clientId, salesNumber); }
    // The service card passes its own number too; it is not needed.
    void SetEditRecord(int certificateId, int salesNumber = 0) { m_certificate.SetEditRecord(certificateId); }

    // The row's ID after OK.
    int GetId() const { return m_certificate.m_id; }
    const CCertificate& GetCertificate() const { return m_certificate; }
    wxString GetCaption() const { return m_caption; }

    // A code the scanner read goes into the number edit while it has the focus; true when it did.
    bool OnScannedCode(const wxString& code);

    // CSheetPage
    void OnInitDialog() override;
    // The sheet's OK.
    bool OnKillActive() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void UpdateControls();
    void OnNumberKillFocus(wxFocusEvent& event);
    void OnCheckChanged();
    // The number fields: false (after the message) when one holds no number.
    bool ReadNumber(wxTextCtrl* edit, double& value);

    CCertificate m_certificate;
    wxString m_caption;
    wxTextCtrl* m_number = nullptr;
    ui::DatePicker* m_startDate = nullptr;
    ui::DatePicker* m_endDate = nullptr;
    wxCheckBox* m_unlimited = nullptr;
    wxCheckBox* m_closed = nullptr;
    wxTextCtrl* m_comments = nullptr;
    wxCheckBox* m_credit = nullptr;
    wxCheckBox* m_gift = nullptr;
    wxTextCtrl* m_giftSum = nullptr;
    wxTextCtrl* m_salaryPercent = nullptr;
    CDaoComboBox* m_client = nullptr;
    CEditEx* m_clientCode = nullptr;
    CRecSpinButton* m_clientSpin = nullptr;
    wxCheckBox* m_bearer = nullptr;
    bool m_loading = false;
};

// Issues a certificate (type 60) or deposit (70) for the client on the service card, or, with
// certificateId, changes that one: the row's ID after OK, 0 after Cancel.
int RunCertificateDialog(int typeId, int clientId, int salesNumber, int certificateId = 0);
