#pragma once
// A fresh database with the shipped schema of the clients, the service card's lines, the
// catalogue and the archive, the message texts of the clients and the shared keys, and the saved
// queries and list layouts the loyalty screens read; installed as the application's database
// with its constants store and a test host that answers the questions. The administrator "boss"
// is logged in.

#include <wx/string.h>

#include "tests/support/TestDatabase.h"

class ClientsDatabase : public testsupport::TestDatabase
{
public:
    ClientsDatabase();

    // The message boxes shown while a transaction of the database was open (every other
    // workstation's writes wait on such a box).
    int QuestionsInTransaction() const { return m_watching->inTransaction; }

    void SetConstant(const wxString& key, const wxString& value);

private:
    class WatchingResponder : public ui::TestResponder
    {
    public:
        int MessageBox(const wxString& text, const wxString& caption, long style) override;
        db::Database* database = nullptr;
        int inTransaction = 0;
    };

    WatchingResponder* m_watching = nullptr;
};
