#include "maintenance/Dialog1.h"

#include <functional>
#include <utility>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/MessageText.h"
#include "app/Users.h"
#include "maintenance/ScriptFile.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/MessageBox.h"
#include "records/EnterDialog.h"
#include "scripting/DemoTrim.h"
#include "scripting/Localisation.h"
#include "scripting/ReportTools.h"
#include "platform/ui/ModalRun.h"

namespace {

enum ControlId
{
    kScriptEdit = 1137,
    kRunButton = 1144,
    kStopButton = 1145,
    kOpenButton = 1146,
    kSaveButton = 1024,
    kSaveAsButton = 1148,
    kFileNameEdit = 1147,
};

const char* const kFilter = "Сценарии VB Script (*.vb)|*.vb;|Все файлы (*.*)|*.*||";
const char* const kExtension = "vb";

ui::FileChoice ScriptFileChoice(bool open)
{
    ui::FileChoice choice;
    choice.open = open;
    choice.title = wxString::FromUTF8(open ? "Открыть сценарий..." : "Сохранить сценарий...");
    choice.defaultExtension = kExtension;
    choice.filter = wxString::FromUTF8(kFilter);
    choice.askOverwrite = true;
    return choice;
}

// The line (from 1) of a character of the text.
int LineOf(const wxString& text, size_t index)
{
    int line = 1;
    size_t i = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end() && i < index; ++it, ++i)
        line += *it == '\n';
    return line;
}

} // namespace

CDialog1::CDialog1(wxWindow* parent)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "CDialog1");
    m_scriptEdit = XRCCTRL(*this, "1137", wxTextCtrl);
    m_fileNameEdit = XRCCTRL(*this, "1147", wxTextCtrl);
    // Scripts line up in a fixed-width font.
    wxFont font(wxFontInfo(m_scriptEdit->GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    m_scriptEdit->SetFont(font);

    // The data tools: the database's texts between Russian and English, the report texts and the
    // messages, the trimming into demonstration material.
    const std::pair<const char*, std::function<void()>> tools[] = {
        {"1187", [] { localisation::CollectRussianTexts(); }},
        {"1188", [] { reporttools::LocalizeReportTexts(); }},
        {"1189", [] { localisation::ApplyEnglishTexts(); }},
        {"1190", [] { reporttools::RenumberReportComponents(); }},
        {"1191",
         [] {
             localisation::ApplyRussianTexts(ui::MessageBox(wxString::FromUTF8("Задавать вопросы?"), wxString(),
                                                            ui::MB_YESNO) == ui::IDYES);
         }},
        {"1192",
         [this] {
             reporttools::ImportMessages([this](const wxString& title, const wxString& prompt) -> std::optional<wxString> {
                 CEnterDialog dialog(title, prompt, wxString(), this, true);
                 if (ui::RunModal(dialog) != wxID_OK)
                     return std::nullopt;
                 return dialog.GetValue();
             });
         }},
        {"1193", [] { demotrim::MakeDemoVersion(); }},
    };
    for (const auto& [name, tool] : tools)
        if (wxWindow* button = FindWindow(name))
        {
            button->Enable();
            button->Bind(wxEVT_BUTTON, [tool = tool](wxCommandEvent&) { tool(); });
        }
    Bind(wxEVT_BUTTON, &CDialog1::OnRun, this, kRunButton);
    Bind(wxEVT_BUTTON, &CDialog1::OnStop, this, kStopButton);
    Bind(wxEVT_BUTTON, &CDialog1::OnOpen, this, kOpenButton);
    Bind(wxEVT_BUTTON, &CDialog1::OnSave, this, kSaveButton);
    Bind(wxEVT_BUTTON, &CDialog1::OnSaveAs, this, kSaveAsButton);
    Bind(wxEVT_BUTTON, &CDialog1::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDialog1::OnCancel, this, wxID_CANCEL);
    m_scriptEdit->Bind(wxEVT_TEXT, &CDialog1::OnScriptChanged, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDialog1::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &CDialog1::OnCharHook, this);
    // Esc cancels, though the dialog has no Cancel button; "Закрыть" is no answer to Esc.
    SetEscapeId(wxID_NONE);
    SetAffirmativeId(wxID_NONE);
    TransferDataToWindow();
    m_scriptEdit->SetFocus();
    CentreOnParent();
}

CDialog1::~CDialog1() = default;

bool CDialog1::TransferDataToWindow()
{
    // ChangeValue: putting the text into the editor is no change by the user.
    m_scriptEdit->ChangeValue(m_script);
    m_fileNameEdit->ChangeValue(m_fileName);
    return true;
}

bool CDialog1::TransferDataFromWindow()
{
    m_script = m_scriptEdit->GetValue();
    m_fileName = m_fileNameEdit->GetValue();
    return true;
}

void CDialog1::OnRun(wxCommandEvent&)
{
    TransferDataFromWindow();
    m_host.ExecuteScript(m_script);
    m_host.StopScript();
    // Key presses of the run come after it; the first idle moment ends their grace.
    m_escapeAfterRun = true;
    CallAfter([this] { m_escapeAfterRun = false; });
}

void CDialog1::OnStop(wxCommandEvent&)
{
    m_host.StopScript();
}

void CDialog1::OnOpen(wxCommandEvent&)
{
    const std::optional<wxString> path = ui::ChooseFile(ScriptFileChoice(true));
    if (!path)
        return;
    wxString text;
    if (!ReadScriptFile(*path, text))
    {
        ui::MessageBox(wxString::FromUTF8("Не удаётся открыть файл"), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        return;
    }
    m_script = text;
    m_fileName = *path;
    m_modified = 0;
    TransferDataToWindow();
}

void CDialog1::OnSave(wxCommandEvent&)
{
    SaveScript();
}

void CDialog1::OnSaveAs(wxCommandEvent&)
{
    TransferDataFromWindow();
    m_fileName.clear();
    TransferDataToWindow();
    SaveScript();
}

bool CDialog1::SaveScript()
{
    TransferDataFromWindow();
    if (m_fileName.empty())
    {
        const std::optional<wxString> path = ui::ChooseFile(ScriptFileChoice(false));
        if (!path)
        {
            TransferDataToWindow();
            return false;
        }
        m_fileName = *path;
    }
    size_t at = 0;
    bool written = false;
    switch (WriteScriptFile(m_fileName, m_script, at))
    {
    case ScriptWrite::Written:
        written = true;
        m_modified = 0;
        break;
    case ScriptWrite::NotEncodable:
        ui::MessageBox(FormatMessageText("scripter/console/cannot-encode", wxString(m_script[at]), LineOf(m_script, at)),
                       wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        break;
    case ScriptWrite::CannotOpen:
        ui::MessageBox(wxString::FromUTF8("Не удаётся открыть файл для записи"), wxString(),
                       ui::MB_OK | ui::MB_ICONSTOP);
        break;
    }
    TransferDataToWindow();
    return written;
}

bool CDialog1::AskSaveScript()
{
    if (m_modified == 0)
        return true;
    switch (ui::MessageBox(wxString::FromUTF8("Сохранить изменения в сценарии ?"), wxString(),
                           ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION))
    {
    case ui::IDYES:
        return SaveScript();
    case ui::IDNO:
        return true;
    default:
        return false;
    }
}

void CDialog1::OnScriptChanged(wxCommandEvent&)
{
    m_modified = 1;
}

void CDialog1::OnOK(wxCommandEvent&)
{
    if (AskSaveScript())
        EndModal(wxID_OK);
}

void CDialog1::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void CDialog1::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto() && !AskSaveScript())
    {
        event.Veto();
        return;
    }
    EndModal(wxID_CANCEL);
}

void CDialog1::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
    {
        event.Skip();
        return;
    }
    if (!m_escapeAfterRun)
        EndModal(wxID_CANCEL);
}

void RunDeveloperDialog(wxWindow* parent)
{
    if (!IsCurrentUserAdmin())
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    CDialog1 dialog(parent);
    ui::RunModal(dialog);
}
