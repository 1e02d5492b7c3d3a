#pragma once
// The client editor's page "Бонусы" (dialog 218): the client's bonus transfers with the buttons
// that add, edit and delete one; and the page "Передача бонусов" (dialog 217) on which one
// transfer is entered, within this salon between two clients or between salons for the client.

#include <memory>

#include "clients/BonusTransfer.h"
#include "records/PageSheet.h"
#include "records/RecPage.h"

class CAutoRecListView;
class CDaoComboBox;
class CEditEx;
class CRecSpinButton;
namespace ui {
class DatePicker;
}
class wxRadioButton;

class CBonusTransfersMainPage : public CRecPage
{
public:
    CBonusTransfersMainPage(wxWindow* parent, CRecordsetDoc* document);
    ~CBonusTransfersMainPage() override;

    void LoadRecord(db::Recordset& recordset) override;

    void OnNewTransfer();
    void OnEditTransfer();
    void OnDeleteTransfer();

    CAutoRecListView* GetList() const { return m_list; }

private:
    int GetChosenTransfer() const;
    void RequeryList();

    int m_clientId = -1;
    std::unique_ptr<CRecordsetDoc> m_transfers;
    CAutoRecListView* m_list = nullptr;
};

class CClientBonusTransfersPage : public CSheetPage
{
public:
    CClientBonusTransfersPage();

    void SetNewTransfer(bool isNew, int clientId);
    void SetEditTransfer(int transferId, int clientId);
    bool IsNewTransfer() const { return m_isNew; }

    void OnInitDialog() override;
    bool OnKillActive() override;

private:
    void OnWithinSalon();
    void OnBetweenSalons();
    void UpdateLabels();
    void SetLabel(const char* name, const char* key);

    bool m_isNew = false;
    int m_transferId = 0;
    int m_clientId = -1;
    int m_thisOffice = -1;
    BonusTransferValues m_transfer;
    CDaoComboBox* m_client = nullptr;
    CEditEx* m_clientCode = nullptr;
    CRecSpinButton* m_clientSpin = nullptr;
    CDaoComboBox* m_office = nullptr;
    ui::DatePicker* m_date = nullptr;
    wxRadioButton* m_within = nullptr;
    wxRadioButton* m_between = nullptr;
    wxRadioButton* m_receiving = nullptr;
    wxRadioButton* m_handing = nullptr;
};

// The transfer page in its sheet; true when the transfer was saved.
bool RunBonusTransferSheet(wxWindow* parent, bool isNew, int transferId, int clientId);
