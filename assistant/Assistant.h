#pragma once
// The assistant's event list as the application owns it, and its hint page: a small page with a
// lamp and a text that may hold links, shown in a pop-up report window over the lower right
// corner of the main window that closes itself after an hour; its links run their commands as a
// report page's do. The assistant subsystem's issue completes the rest.

#include <map>
#include <memory>
#include <vector>

#include <wx/string.h>

class CHtmlViewEx;

// One assistant event: its kind, a second text and named parameters.
class CAssistantCmd
{
public:
    CAssistantCmd(const wxString& kind, const wxString& text) : m_kind(kind), m_text(text) {}

    // Names are written as %Name%; a later value for a name replaces the earlier one.
    void AddParam(const wxString& name, const wxString& value) { m_params[name] = value; }

private:
    wxString m_kind;
    wxString m_text;
    std::map<wxString, wxString> m_params;
};

class CAssistant
{
public:
    // The hint page's area in the pop-up.
    static constexpr int kHintWidth = 200;
    static constexpr int kHintHeight = 100;

    CAssistant() = default;
    ~CAssistant();

    // Accepts the template file without reading it: the assistant has no templates yet.
    bool Load(const wxString& fileName);
    void Add(std::unique_ptr<CAssistantCmd> command);

    // Writes the hint page with the text (HTML: it may hold "rc:" links) and shows it in the
    // pop-up, reusing the one that is open.
    void ShowHint(const wxString& text);
    // Writes the page only; its path (registered as a temporary file and as a page of the
    // program's own, whose links may run commands), empty when it cannot be written.
    wxString WriteHintPage(const wxString& text);

    // The report window of the pop-up now shown, or null.
    CHtmlViewEx* GetHintView() const;

    // The page's whole text for the body text.
    static wxString MakeHintPage(const wxString& text, const wxString& lampUrl);

private:
    std::vector<std::unique_ptr<CAssistantCmd>> m_commands;
    wxString m_pageFolder;
};
