#include "platform/ui/ModalRun.h"

#include "platform/ui/Host.h"

#include <wx/dialog.h>

namespace ui {

namespace {

// A dialog that refuses every answer (and cancel) is cancelled after this many, so a test never
// hangs and never takes a refused answer for an accepted one.
const int kMaxAnswers = 10;

void Drive(wxDialog& dialog, const DialogAnswer& answer, int round)
{
    if (!dialog.IsModal())
        return;
    if (answer.fill)
        answer.fill(dialog);
    PressButton(dialog, answer.id);
    if (!dialog.IsModal())
        return;
    if (round >= kMaxAnswers)
    {
        dialog.EndModal(wxID_CANCEL);
        return;
    }
    // Still open: the dialog's own checks refused the answer (and may have said why through a
    // message box). The host answers again.
    std::optional<DialogAnswer> next = GetHost().AnswerDialog(dialog.GetName());
    if (!next)
        return;
    wxDialog* target = &dialog;
    dialog.CallAfter([target, next = *next, round] { Drive(*target, next, round + 1); });
}

} // namespace

int RunModal(wxDialog& dialog)
{
    std::optional<DialogAnswer> answer = GetHost().AnswerDialog(dialog.GetName());
    if (answer)
    {
        wxDialog* target = &dialog;
        // Queued now, run by the modal loop once the dialog is up and initialised.
        dialog.CallAfter([target, first = *answer] { Drive(*target, first, 1); });
    }
    return dialog.ShowModal();
}

int RunToolkitModal(const wxString& name, const std::function<int()>& show)
{
    if (std::optional<DialogAnswer> answer = GetHost().AnswerDialog(name))
        return answer->id;
    return show();
}

void PressButton(wxDialog& dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    wxWindow* button = dialog.FindWindow(id);
    if (button && button != &dialog)
    {
        if (!button->IsEnabled())
            return;
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    else
    {
        click.SetEventObject(&dialog);
        dialog.GetEventHandler()->ProcessEvent(click);
    }
}

} // namespace ui
