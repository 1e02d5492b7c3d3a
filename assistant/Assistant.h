#pragma once
// The assistant does two things. It keeps, in the order they happen, the events of the user's
// work that parts of the program report to it (commands given, forms opened, links followed,
// report parameters asked, reports made with their identifier and parameter values); the list
// lives in memory for the life of the application and is freed with it. And it shows hints: a
// small page with a lamp and a text that may hold links, written to "assistant.htm" among the
// report pages of this run and shown in a small pop-up report window over the lower right corner
// of the main window, which closes itself after an hour. One hint window at a time: a later hint
// rewrites the page, shows it in the same window and restarts its hour. The page is one the
// program wrote, so its "rc:" links run their commands as a report page's do.

#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

class CHtmlViewEx;

// A set of named values (name → text); a later value for a name replaces the earlier one.
class CAppVar
{
public:
    virtual ~CAppVar() = default;

    void Set(const wxString& name, const wxString& value) { m_values[name] = value; }
    // The empty text for a name without a value.
    wxString Get(const wxString& name) const;
    size_t GetCount() const { return m_values.size(); }

private:
    std::unordered_map<wxString, wxString, wxStringHash, wxStringEqual> m_values;
};

// One recorded event: its kind ("command", "open", "link", "ask_report_parameters",
// "make_report"), what it concerns, and named values (parameters of a report, for instance).
class CAssistantCmd
{
public:
    CAssistantCmd(const wxString& kind, const wxString& identifier) : m_kind(kind), m_identifier(identifier) {}
    virtual ~CAssistantCmd() = default;

    // Names are written between percent signs ("%ReportID%").
    void AddParam(const wxString& name, const wxString& value) { m_params.Set(name, value); }

    const wxString& GetKind() const { return m_kind; }
    const wxString& GetIdentifier() const { return m_identifier; }
    const CAppVar& GetParams() const { return m_params; }

private:
    CAppVar m_params;
    wxString m_kind;
    wxString m_identifier;
};

class CAssistant
{
public:
    // The hint page's area in the pop-up, and how long it stays.
    static constexpr int kHintWidth = 200;
    static constexpr int kHintHeight = 100;
    static constexpr int kHintSeconds = 3600;

    CAssistant() = default;
    // Frees the events in their order; an open hint window closes.
    virtual ~CAssistant();
    CAssistant(const CAssistant&) = delete;
    CAssistant& operator=(const CAssistant&) = delete;

    // Takes the template file's name and answers true without reading it: there is no template
    // format, so the start-up never fails here.
    bool Load(const wxString& fileName);
    // Appends the event; the assistant owns it from now on.
    void Add(std::unique_ptr<CAssistantCmd> command);
    const std::vector<std::unique_ptr<CAssistantCmd>>& GetEvents() const { return m_commands; }

    // Writes the hint page with the text (HTML: it may hold "rc:" links) and shows it. A page
    // that cannot be written is not shown, and nothing is said.
    void ShowHint(const wxString& text);

    // The hint window now shown, or null.
    CHtmlViewEx* GetHintView() const;

private:
    std::vector<std::unique_ptr<CAssistantCmd>> m_commands;
    wxString m_templateFile;
};

// The style block of the assistant's pages.
extern const char* const kAssistantPageStyle;

// Writes a complete page (title: the text of "assistant/assistant"; the assistant's style block;
// the body attributes, default colours when empty; the body as it is) under the file name among
// the report pages of this run, registers it as a temporary file and as a page of this run, and
// shows it in the hint window, opened or reused: width by height at the main window's lower right
// corner, closing after that many seconds. Returns the page's path; empty when it could not be
// written (then nothing is shown).
wxString WriteHtmlPage(const wxString& fileName, const wxString& body, const wxString& bodyAttributes, int width,
                       int height, int seconds);
