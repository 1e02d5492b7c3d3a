#pragma once
// The message-text store: the user-visible text of a message key, read from the table [Messages]
// of the application's database. The program refers to its texts by key only; the texts are data.

#include <memory>

#include <wx/string.h>

namespace db {
class Recordset;
}

class CLocalizer
{
public:
    CLocalizer();
    // Leaves an open table open: the application closes it at exit, while its database lives.
    virtual ~CLocalizer();
    CLocalizer(const CLocalizer&) = delete;
    CLocalizer& operator=(const CLocalizer&) = delete;

    // Opens the table on the application's database; reports a failure (string 34477) and
    // answers false, which ends the start-up.
    bool Open();
    void Close();
    bool IsOpen() const;

    // The text of the key, with "\n" and "\t" made a line break and a tab. A key without a row
    // stands for itself; a row whose text is Null gives the empty text; so does nothing else.
    wxString GetText(const wxString& key);

private:
    std::unique_ptr<db::Recordset> m_recordset;
};

// The one store the program looks its texts up in.
CLocalizer& GetLocalizer();
