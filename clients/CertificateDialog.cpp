#include "clients/CertificateDialog.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/EditEx.h"
#include "app/MessageText.h"
#include "app/TextUtils.h"
#include "clients/ClientChooser.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WxDates.h"
#include "records/DialogLogic.h"
#include "records/RecSpinButton.h"

CCertificateDialog::CCertificateDialog(unsigned captionId)
    : CSheetPage("IDD_CERTIFICATE"), m_caption(LoadResourceString(captionId))
{
}

void CCertificateDialog::OnInitDialog()
{
    m_number = XRCCTRL(*this, "1349", wxTextCtrl);
    m_startDate = XRCCTRL(*this, "1334", ui::DatePicker);
    m_endDate = XRCCTRL(*this, "1333", ui::DatePicker);
    m_unlimited = XRCCTRL(*this, "1332", wxCheckBox);
    m_closed = XRCCTRL(*this, "1345", wxCheckBox);
    m_comments = XRCCTRL(*this, "1103", wxTextCtrl);
    m_credit = XRCCTRL(*this, "1341", wxCheckBox);
    m_gift = XRCCTRL(*this, "1340", wxCheckBox);
    m_giftSum = XRCCTRL(*this, "1331", wxTextCtrl);
    m_salaryPercent = XRCCTRL(*this, "1342", wxTextCtrl);
    m_client = XRCCTRL(*this, "1017", CDaoComboBox);
    m_clientCode = XRCCTRL(*this, "1164", CEditEx);
    m_bearer = XRCCTRL(*this, "1339", wxCheckBox);

    // The spin button steps through the clients beside their code.
    m_clientSpin = AttachClientChooser(m_clientCode, m_client, XRCID("1165"));

    m_number->Bind(wxEVT_KILL_FOCUS, &CCertificateDialog::OnNumberKillFocus, this);
    for (wxCheckBox* box : {m_bearer, m_unlimited, m_gift})
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCheckChanged(); });

    TransferDataToWindow();
}

bool CCertificateDialog::TransferDataToWindow()
{
    m_loading = true;
    m_number->ChangeValue(m_certificate.m_number);
    m_startDate->SetDate(ui::ToWxDateTime(m_certificate.m_startDate));
    m_endDate->SetDate(ui::ToWxDateTime(m_certificate.m_endDate));
    m_unlimited->SetValue(m_certificate.m_isUnlimited);
    m_closed->SetValue(m_certificate.m_isClosed);
    m_comments->ChangeValue(m_certificate.m_comments);
    m_credit->SetValue(m_certificate.m_isCredit);
    m_gift->SetValue(m_certificate.m_isGift);
    m_giftSum->ChangeValue(FormatDialogNumber(m_certificate.m_giftSum));
    m_salaryPercent->ChangeValue(FormatDialogNumber(m_certificate.m_salaryPercent));
    m_bearer->SetValue(m_certificate.m_bearer);
    UpdateControls();
    m_loading = false;
    return true;
}

bool CCertificateDialog::ReadNumber(wxTextCtrl* edit, double& value)
{
    if (ParseDialogNumber(edit->GetValue(), value))
        return true;
    ui::MessageBox(GetMessageText("common/enter-number"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    edit->SetFocus();
    edit->SelectAll();
    return false;
}

bool CCertificateDialog::TransferDataFromWindow()
{
    double giftSum = 0;
    double salaryPercent = 0;
    if (!ReadNumber(m_giftSum, giftSum) || !ReadNumber(m_salaryPercent, salaryPercent))
        return false;
    m_certificate.m_number = m_number->GetValue();
    m_certificate.m_startDate = ui::FromWxDate(m_startDate->GetDate(), m_certificate.m_startDate);
    m_certificate.m_endDate = ui::FromWxDate(m_endDate->GetDate(), m_certificate.m_endDate);
    m_certificate.m_isUnlimited = m_unlimited->GetValue();
    m_certificate.m_isClosed = m_closed->GetValue();
    m_certificate.m_comments = m_comments->GetValue();
    m_certificate.m_isCredit = m_credit->GetValue();
    m_certificate.m_isGift = m_gift->GetValue();
    m_certificate.m_giftSum = giftSum;
    m_certificate.m_salaryPercent = salaryPercent;
    m_certificate.m_bearer = m_bearer->GetValue();
    return true;
}

void CCertificateDialog::UpdateControls()
{
    const bool bearer = m_certificate.m_bearer;
    m_clientCode->Enable(!bearer);
    m_client->Enable(!bearer);
    m_clientSpin->Enable(!bearer);
    if (bearer)
    {
        m_clientCode->ChangeValue(wxString());
        m_client->SetSelection(wxNOT_FOUND);
    }
    else if (m_certificate.m_clientId > 0)
    {
        // The code as the client has it (a code need not be a number).
        m_clientSpin->GetLogic().GoTo(wxString::Format("ID=%d", m_certificate.m_clientId), true);
    }
    m_endDate->Enable(!m_certificate.m_isUnlimited);
    m_giftSum->Enable(m_certificate.m_isGift);
    // Credit and gifts are a deposit's.
    const bool deposit = m_certificate.m_typeId == kDepositType;
    m_gift->Enable(deposit);
    m_credit->Enable(deposit);
}

void CCertificateDialog::OnCheckChanged()
{
    // The holder chosen so far stays the page's while the bearer box is ticked and unticked.
    if (!m_certificate.m_bearer && m_client->IsItemChosen())
        m_certificate.m_clientId = m_client->GetSelectedKey();
    m_certificate.m_bearer = m_bearer->GetValue();
    m_certificate.m_isUnlimited = m_unlimited->GetValue();
    m_certificate.m_isGift = m_gift->GetValue();
    UpdateControls();
}

void CCertificateDialog::OnNumberKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (m_loading)
        return;
    m_certificate.m_number = m_number->GetValue();
    // On Yes the page shows the deposit it now tops up before anything else reads it (an OK
    // click that took the focus away comes next).
    if (m_certificate.OfferTopUp())
        TransferDataToWindow();
}

bool CCertificateDialog::OnScannedCode(const wxString& code)
{
    if (wxWindow::FindFocus() != m_number)
        return false;
    m_number->ChangeValue(code);
    return true;
}

bool CCertificateDialog::OnKillActive()
{
    if (!TransferDataFromWindow())
        return false;
    const int chosen = m_client->GetCurrentIndex() >= 0 ? m_client->GetSelectedKey() : kBearerClientId;
    return m_certificate.Apply(chosen);
}

int RunCertificateDialog(int typeId, int clientId, int salesNumber, int certificateId)
{
    const bool certificate = typeId == kCertificateType;
    CPageSheet sheet(GetSheetParent(), wxString::FromUTF8(certificate ? "Сертификат" : "Депозит"));
    auto* page = new CCertificateDialog(certificate ? 50001 : 50002);
    if (certificateId != 0)
        page->SetEditRecord(certificateId, salesNumber);
    else
        page->SetNewRecord(typeId, clientId, salesNumber);
    return sheet.AddPage(page, page->GetCaption()) && sheet.Run() ? page->GetId() : 0;
}
