#include "records/ProductGroupChoice.h"

#include <wx/listbox.h>

#include "app/Conversions.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "records/AutoChoiceDlg.h"
#include "records/ListLogic.h"

std::vector<int> ChooseProductGroups(wxWindow* parent)
{
    std::vector<int> chosen;
    CAutoChoiceDlg dialog("ProductGroupChoice", wxString(), parent);
    dialog.SetTitle(GetMessageText("dlg/choose-product-group-multiple"));
    if (ui::RunModal(dialog) != wxID_OK)
        return chosen;
    for (const wxString& key : dialog.GetSelectedKeys())
        chosen.push_back(TextToInt(key));
    return chosen;
}

int RemoveSelectedGroup(wxListBox& list)
{
    const int selected = list.GetSelection();
    if (selected == wxNOT_FOUND)
    {
        ui::MessageBox(GetMessageText("qualifications/select-salary-rule-group-to-delete"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return -1;
    }
    list.Delete(static_cast<unsigned>(selected));
    const int next = SelectionAfterRemoval(selected, static_cast<int>(list.GetCount()));
    if (next >= 0)
        list.SetSelection(next);
    return selected;
}
