#pragma once
// The header form of the service card (dialog 185) in the upper pane of its window: number, date,
// sale type, the cheque button or the print-on-save box, the total; start, duration and end of
// the visit, pay method; client (an employee for an inner sale), master and kind of service by
// code, spin and name; comments; the card's discount percent and bonuses; the client's card
// information. It keeps the card's working state in the document in step, writes the card's
// special lines and shows its total. The rules live in service/ReservHeader, ReservTotals and
// ReservLookups; this class moves values between them, the controls and the document.

#include "records/MasterRecView.h"
#include "records/RecSpinListener.h"
#include "service/ReservHeader.h"
#include "service/ReservTotals.h"

namespace ui {
class DatePicker;
}
class CDaoComboBox;
class CRecSpinButton;
class CReservDoc;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;

// The program's service cards get this form as their header (in place of the frame's placeholder).
void InstallReservHeaderForm();

class CReservView : public CMasterRecView, public CRecSpinListener
{
public:
    CReservView(wxWindow* parent, CReservDoc& document);
    ~CReservView() override;

    void OnInitialUpdate() override;
    void LoadFromRecord(db::Recordset& master) override;
    void SaveToRecord(db::Recordset& master) override;
    void OnUpdate(long hintValue, void* hintObject) override;
    void OnScannedCode(const wxString& code) override;
    void OnRecSpinChanged(CRecSpinCtrl* control) override;

    void RecalcEndTime();
    void UpdateChequeButton();
    bool IsInnerSale() const;
    void RecalcTotals();
    void SetUpClientSource();
    void UpdateClientInfo();
    // Tells the list of lines when the master shown changed: its lines not yet stored name him.
    void NoteShownMaster();

    // The handlers of the form's controls.
    void OnClientInfo();
    void OnGoToClient();
    void OnNewClient();
    void OnChequeButton();
    void OnPrintChequeCheck();
    void OnPayMethodChange();
    void OnTimeOrDurationChange();
    void OnClientCodeKillFocus();
    void OnClientKillFocus();
    void OnDiscountKillFocus();
    void OnBonusKillFocus();
    void OnSaleTypeChange();
    void OnDateChange();
    void OnDiscountIntervals();
    void OnServiceChanged();

    // The calculation's error as the balloon shows it (tests).
    bool HasCalculationError() const { return m_calcError; }
    const wxString& GetCalculationErrorText() const { return m_calcErrorText; }

private:
    bool FindControls();
    void MakeSpins();
    void BindHandlers();
    // Data exchange: the controls into the form's values, and back. Reading refuses a start hour,
    // start minute or bonus count that is no whole number: the message, the focus back into the
    // field, nothing read, false. The handlers that run as the focus moves say nothing about the
    // field that holds the focus (the user is in it, or was just sent back to it); a save always
    // says it; the question whether the card changed never does (the save that follows will).
    enum class Refusal
    {
        QuietInFocusedField,
        Say,
        Quiet,
    };
    bool ReadControls(Refusal refusal = Refusal::QuietInFocusedField);
    void WriteControls();
    int ComboKey(CDaoComboBox* combo) const;
    // The report command with the chosen client's ID, or the message that none is chosen.
    void RunClientCommand(const char* format);
    void ShowCalculationError();
    // The card's special lines and total after the percent or the bonus count changed.
    void RecalcAfterValueChange();
    // What the totals are computed from: the form's values.
    ReservTotalsInput TotalsInput() const;
    // The card's save writes the special lines with its header; then tells the form it stored it.
    void WriteSpecialLinesWithHeader();
    void OnHeaderStored();

    CReservDoc& m_card;
    ReservHeader m_header;
    double m_discountPercent = 0;
    int m_bonusCount = 0;
    bool m_printCheque = false;
    bool m_calcError = false;
    wxString m_calcErrorText;
    bool m_ready = false;
    // What each focus handler acted on last (GTK reports focus changes at other moments).
    wxString m_lastClientCodeText;
    int m_lastClientKey = -2;
    // The master the list of lines was last told of.
    int m_shownMaster = -2;
    int m_lastStartHour = -2;
    int m_lastStartMinute = -2;
    // A refused field's message is up: other reads wait for the user.
    bool m_refusingField = false;
    // The save took the certificate correction away: the views hear it once the save is done.
    bool m_certificateLineRemovedInSave = false;

    wxTextCtrl* m_number = nullptr;
    ui::DatePicker* m_date = nullptr;
    wxChoice* m_saleType = nullptr;
    wxButton* m_chequeButton = nullptr;
    wxCheckBox* m_printChequeBox = nullptr;
    wxTextCtrl* m_total = nullptr;
    wxTextCtrl* m_startHour = nullptr;
    wxSpinButton* m_startHourSpin = nullptr;
    wxTextCtrl* m_startMinute = nullptr;
    wxSpinButton* m_startMinuteSpin = nullptr;
    CDaoComboBox* m_duration = nullptr;
    wxTextCtrl* m_endHour = nullptr;
    wxTextCtrl* m_endMinute = nullptr;
    CDaoComboBox* m_payMethod = nullptr;
    wxTextCtrl* m_clientCode = nullptr;
    CDaoComboBox* m_client = nullptr;
    wxButton* m_newClient = nullptr;
    wxButton* m_clientInfoButton = nullptr;
    wxButton* m_goToClient = nullptr;
    wxTextCtrl* m_masterCode = nullptr;
    CDaoComboBox* m_master = nullptr;
    wxTextCtrl* m_serviceCode = nullptr;
    CDaoComboBox* m_service = nullptr;
    wxTextCtrl* m_comments = nullptr;
    wxTextCtrl* m_discount = nullptr;
    wxSpinButton* m_discountSpin = nullptr;
    wxStaticText* m_discountLabel = nullptr;
    wxButton* m_intervals = nullptr;
    wxTextCtrl* m_bonus = nullptr;
    wxSpinButton* m_bonusSpin = nullptr;
    wxStaticText* m_clientInfo = nullptr;
    CRecSpinButton* m_clientSpin = nullptr;
    CRecSpinButton* m_masterSpin = nullptr;
    CRecSpinButton* m_serviceSpin = nullptr;
};
