#pragma once
// The assistant's event list as the application owns it. The assistant subsystem replaces this
// file with the assistant and its hint page.

#include <map>
#include <memory>
#include <vector>

#include <wx/string.h>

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
    // Accepts the template file without reading it: the assistant has no templates yet.
    bool Load(const wxString& fileName);
    void Add(std::unique_ptr<CAssistantCmd> command);

private:
    std::vector<std::unique_ptr<CAssistantCmd>> m_commands;
};
