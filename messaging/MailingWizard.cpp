/*
 * Builds a two-page wizard in code and runs it modally. RunMailingWizard creates the wizard,
 * chains the pages, shows the first one itself and destroys the wizard afterwards. The placeholder
 * buttons lead to the free InsertPlaceholder, which works out the new text and caret without
 * touching a control. Page changes pass through ShowPage, which renames the buttons once the base
 * class has set them.
 */
#include "messaging/MailingWizard.h"

#include <wx/button.h>
#include <wx/dateevt.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "platform/ui/DatePicker.h"
#include "platform/ui/ModalRun.h"

namespace {

wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

void SetButtonLabel(wxWindow& window, int id, const wxString& label)
{
    if (wxWindow* button = window.FindWindow(id))
        button->SetLabel(label);
}

} // namespace

wxString InsertPlaceholder(const wxString& text, long position, const wxString& placeholder,
                           long* caret)
{
    // The position is clamped to the text: a negative one means the start, one past the end means
    // the end. For "Hi!", position 2 and " [FIO] " (7 characters), the result is "Hi [FIO] !" with
    // the caret at 9.
    const size_t at = std::min<size_t>(position < 0 ? 0 : size_t(position), text.length());
    if (caret)
        *caret = long(at + placeholder.length());
    return text.substr(0, at) + placeholder + text.substr(at);
}

CMessageTemplatePage::CMessageTemplatePage(wxWizard* parent) : wxWizardPageSimple(parent)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, Text("Отправитель")), 0, wxBOTTOM, 2);
    sizer->Add(new wxTextCtrl(this, IDC_SENDER), 0, wxEXPAND | wxBOTTOM, 6);
    sizer->Add(new wxStaticText(this, wxID_ANY, Text("Шаблон сообщения")), 0, wxBOTTOM, 2);
    m_templateEdit = new wxTextCtrl(this, IDC_TEMPLATE, wxString(), wxDefaultPosition,
                                    wxSize(360, 100), wxTE_MULTILINE);
    sizer->Add(m_templateEdit, 1, wxEXPAND | wxBOTTOM, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* insertName = new wxButton(this, IDC_INSERT_NAME, Text("Вставить Имя"));
    auto* insertFio = new wxButton(this, IDC_INSERT_FIO, Text("Вставить ФИО"));
    buttons->Add(insertName, 0, wxRIGHT, 6);
    buttons->Add(insertFio);
    sizer->Add(buttons, 0, wxBOTTOM, 8);

    // Three columns, filled row by row: the order of the Add calls puts a label, a date and a time
    // in each row.
    auto* times = new wxFlexGridSizer(3, 4, 6);
    times->Add(new wxStaticText(this, wxID_ANY, Text("Начать рассылку")), 0, wxALIGN_CENTER_VERTICAL);
    times->Add(new ui::DatePicker(this, IDC_START_DATE));
    times->Add(new wxTimePickerCtrl(this, IDC_START_TIME));
    times->Add(new wxStaticText(this, wxID_ANY, Text("Не отправлять после")), 0,
               wxALIGN_CENTER_VERTICAL);
    times->Add(new ui::DatePicker(this, IDC_LAST_DATE));
    times->Add(new wxTimePickerCtrl(this, IDC_LAST_TIME));
    sizer->Add(times);
    SetSizerAndFit(sizer);

    // The spaces are part of the inserted text and keep the placeholder apart from the words
    // around it.
    insertName->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { InsertPlaceholder(" [Name] "); });
    insertFio->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { InsertPlaceholder(" [FIO] "); });
}

void CMessageTemplatePage::InsertPlaceholder(const wxString& text)
{
    long from = 0, to = 0;
    // Without a selection both values are the caret's position. Only the start is used, so
    // selected text is kept.
    m_templateEdit->GetSelection(&from, &to);
    long caret = 0;
    // The leading :: is needed, since the member of the same name hides the free function.
    // Replacing the whole value loses the caret, hence the steps below.
    m_templateEdit->ChangeValue(::InsertPlaceholder(m_templateEdit->GetValue(), from, text, &caret));
    m_templateEdit->SetSelection(caret, caret);
    m_templateEdit->ShowPosition(caret);
    m_templateEdit->SetFocus();
}

CMessageRecipientsPage::CMessageRecipientsPage(wxWizard* parent) : wxWizardPageSimple(parent)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxListCtrl(this, IDC_RECIPIENTS, wxDefaultPosition, wxSize(360, 200),
                              wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER),
               1, wxEXPAND);
    SetSizerAndFit(sizer);
}

void NameWizardButtons(wxWizard& wizard)
{
    // The page chain decides the label: a page without a successor gets "Готово". A current page
    // must exist, because it is asked for its successor.
    const bool last = !wizard.HasNextPage(wizard.GetCurrentPage());
    SetButtonLabel(wizard, wxID_BACKWARD, Text("< Назад"));
    SetButtonLabel(wizard, wxID_FORWARD, last ? Text("Готово") : Text("Далее >"));
    SetButtonLabel(wizard, wxID_CANCEL, Text("Отмена"));
}

CMailingWizard::CMailingWizard(wxWindow* parent)
    : wxWizard(parent, wxID_ANY, Text("Создание рассылки сообщений"))
{
    // Run by the program's modal run rather than RunWizard, the toolkit's wizard would destroy
    // itself when it is finished or cancelled, under the run's feet; its owner destroys it.
    const auto keep = [](wxWizardEvent&) {};
    // Handlers bound here run before the toolkit's own event table, and without a call to Skip the
    // event stops with them.
    Bind(wxEVT_WIZARD_FINISHED, keep);
    Bind(wxEVT_WIZARD_CANCEL, keep);
}

bool CMailingWizard::ShowPage(wxWizardPage* page, bool goingForward)
{
    // The page is null when the wizard finishes from its last page; no page is current then, and
    // the buttons are left alone.
    const bool shown = wxWizard::ShowPage(page, goingForward);
    // The wizard sets its own labels as it shows a page; without the toolkit's translations they
    // are English.
    if (shown && GetCurrentPage())
        NameWizardButtons(*this);
    return shown;
}

void RunMailingWizard(wxWindow* parent)
{
    auto* wizard = new CMailingWizard(parent);
    wizard->SetName("MailingWizard");
    auto* templatePage = new CMessageTemplatePage(wizard);
    auto* recipientsPage = new CMessageRecipientsPage(wizard);
    // Links the pages in both directions. It has to precede ShowPage, which reads the links to
    // name the buttons.
    wxWizardPageSimple::Chain(templatePage, recipientsPage);
    // Both pages in the page area: the wizard takes the size of the larger, and each page shown
    // is fitted into that area above the buttons.
    wizard->GetPageAreaSizer()->Add(templatePage);
    wizard->GetPageAreaSizer()->Add(recipientsPage);
    // Nothing is stored on Finish: the pages go with the wizard.
    wizard->ShowPage(templatePage);
    ui::RunModal(*wizard);
    // Destroy puts off the deletion of a top-level window until its pending events are handled,
    // which a plain delete would not do.
    wizard->Destroy();
}
