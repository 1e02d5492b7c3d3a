/*
 * Builds the chooser in steps that lean on each other: the button is made and placed beside the
 * edit, the name box and the button each get their own query over ClientsQuery, and only then are
 * the two tied together.
 */
#include "clients/ClientChooser.h"

#include <wx/sizer.h>

#include "app/AppDatabase.h"
#include "app/DaoComboBox.h"
#include "app/EditEx.h"
#include "app/MessageText.h"
#include "records/RecSpinButton.h"

CRecSpinButton* AttachClientChooser(CEditEx* code, CDaoComboBox* client, int spinId)
{
    auto* spinButton = new CRecSpinButton(code->GetParent(), spinId);
    // Index 1 is the second place in the row, so the edit has to be the sizer's first item.
    code->GetContainingSizer()->Insert(1, spinButton, 0, wxALIGN_CENTER_VERTICAL);
    spinButton->SetBuddy(code);
    code->GetParent()->Layout();

    client->Init(GetAppDatabase(), true);
    client->FillOnDemand("SELECT [ID], [NameForList] FROM [ClientsQuery]",
                         "SELECT [ID], [NameForList] FROM [ClientsQuery] WHERE [ID]={0}");
    CRecSpinCtrl& spin = spinButton->GetLogic();
    spin.Open(GetAppDatabase(), "SELECT [Code], [NameForList], [ID], [Discount] FROM [ClientsQuery]");
    code->ChangeValue(wxString());
    spin.SetFindOptions("[Code]={0}", "[Code] LIKE {1}", "SELECT * FROM ClientsQuery WHERE ([Code] LIKE {1})",
                        "ClientChoice", GetMessageText("common/errors/invalid-client-code"), true);
    spin.BindField(1, client->GetId(), wxString());
    client->LinkSpinCtrl(spinButton, "ID=%s");
    return spinButton;
}
