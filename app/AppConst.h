#pragma once
// The named constants: the settings of [Constants], each kept under its key with the percent
// signs ("%use_kkm%"), and the report texts of [Messages] whose keys begin with "re/msg/". Keys
// compare exactly, case included.

#include <functional>
#include <map>
#include <set>

#include <wx/string.h>

namespace db {
class Database;
}

class CAppConst
{
public:
    // The database is observed, not owned; sql reads key and value as its first two fields.
    CAppConst(db::Database* database, const wxString& sql);
    virtual ~CAppConst();

    // The database to read and write from now on (after the application reopened its file).
    void SetDatabase(db::Database* database) { m_database = database; }

    // Reads the constants, then the report texts (a report text replaces a constant of the same
    // key). A failure of either is reported and the values read so far stay.
    void LoadConstants();

    // The empty text for an unknown key.
    wxString GetConstant(const wxString& key) const;
    // False for an unknown key; a known one may hold the empty text.
    bool FindConstant(const wxString& key, wxString& value) const;

    // Keeps the value; with writeBack also writes it to [Constants] at once. When that write
    // fails (it is reported) the previous value stays and the answer is false.
    bool SetConstant(const wxString& key, const wxString& value, bool writeBack);
    // A value of this run only, which no reload of the file's constants replaces: the signed-in
    // user's login, whose row in [Constants] stays empty.
    void SetRunConstant(const wxString& key, const wxString& value);

    // Replaces in the text every occurrence of every key by its value, key after key.
    void ExpandConstants(wxString& text) const;
    // The same with each value first given to convert with its key (a page makes a setting's text
    // safe to stand in its markup).
    using ValueConverter = std::function<wxString(const wxString& key, const wxString& value)>;
    void ExpandConstants(wxString& text, const ValueConverter& convert) const;

    // True when the key's value is one of the report texts (page markup) rather than a setting.
    bool IsReportText(const wxString& key) const;

private:
    bool WriteConstant(const wxString& key, const wxString& value);

    wxString m_sql;
    db::Database* m_database;
    std::map<wxString, wxString> m_values;
    std::set<wxString> m_reportTexts;
    std::set<wxString> m_runOnly;
};

// The store the application uses (null before start-up made it); the application owns it.
CAppConst* GetAppConstants();
void SetAppConstants(CAppConst* constants);
