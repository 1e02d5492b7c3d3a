#pragma once
// The mailing wizard ("Создать рассылку"): a sender name and a message template with the
// recipient's name placeholders on the first page, the recipients on the second. It composes
// only: closing it, with Finish or Cancel, writes nothing and queues nothing.

#include <wx/string.h>
#include <wx/wizard.h>

class wxTextCtrl;

// The template with the placeholder put in at the position (a selection from there on stays
// behind it); caret receives the position right after the placeholder.
wxString InsertPlaceholder(const wxString& text, long position, const wxString& placeholder,
                           long* caret);

class CMessageTemplatePage : public wxWizardPageSimple
{
public:
    enum
    {
        IDC_SENDER = 1352,
        IDC_TEMPLATE = 1138,
        IDC_INSERT_NAME = 1357,
        IDC_INSERT_FIO = 1358,
        IDC_START_DATE = 1355,
        IDC_START_TIME = 1356,
        IDC_LAST_DATE = 1359,
        IDC_LAST_TIME = 1360,
    };

    explicit CMessageTemplatePage(wxWizard* parent);

    // Puts the text in front of the template's selection, the caret after it, the focus there.
    void InsertPlaceholder(const wxString& text);
    wxTextCtrl* GetTemplateEdit() const { return m_templateEdit; }

private:
    wxTextCtrl* m_templateEdit = nullptr;
};

class CMessageRecipientsPage : public wxWizardPageSimple
{
public:
    enum
    {
        IDC_RECIPIENTS = 1354,
    };

    explicit CMessageRecipientsPage(wxWizard* parent);
};

// The wizard of command 50006, its buttons named in Russian.
class CMailingWizard : public wxWizard
{
public:
    explicit CMailingWizard(wxWindow* parent);
    bool ShowPage(wxWizardPage* page, bool goingForward = true) override;
};

// Names the wizard's Back, Next or Finish, and Cancel buttons in Russian for the page shown.
void NameWizardButtons(wxWizard& wizard);

// Command 50006: runs the wizard modally over the parent.
void RunMailingWizard(wxWindow* parent);
