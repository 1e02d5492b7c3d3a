#pragma once
// What the long computations of the built-in pages share: the progress indicator (shown for the
// computation when no other is up), Esc to stop with the question "transfer/ask-cancel", the
// notice of a stopped computation, and the rows of a work table written only once the
// computation has finished, so that a stopped one leaves nothing half-done in its table.

#include <initializer_list>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"
#include "platform/ole/Variant.h"

namespace db {
class Database;
}
class CReportEngine;

// A date a page's row carries as a date or as a Jet date literal (a text); null otherwise. The
// row's text never reaches SQL itself: a page writes the literal of the date it read.
ole::DateTime RowDate(const ole::Variant& value);

class CPageComputation
{
public:
    // caption: the progress window's caption (a message key's text).
    explicit CPageComputation(const wxString& caption);
    ~CPageComputation();
    CPageComputation(const CPageComputation&) = delete;
    CPageComputation& operator=(const CPageComputation&) = delete;

    // After item `done` of `total`: every tenth item moves the indicator and looks at Esc; false
    // once the user chose to stop.
    bool Step(size_t done, size_t total);
    bool IsCancelled() const { return m_cancelled; }
    // The stopped computation's notice: the message box of "transfer/calc-interrupted" and a
    // paragraph where the page would have shown the result.
    void TellInterrupted(CReportEngine& engine) const;
    // A page's result after its computation: 1 (the page stops there) with the notice when the
    // computation was stopped, else 0.
    int Conclude(CReportEngine& engine) const;

private:
    bool m_ownProgress = false;
    bool m_cancelled = false;
};

// Rows of one work table, kept until Write puts them all into the table.
class CWorkTableRows
{
public:
    using Row = std::vector<std::pair<const char*, ole::Variant>>;

    explicit CWorkTableRows(const wxString& table) : m_table(table) {}
    void Add(Row row) { m_rows.push_back(std::move(row)); }
    size_t GetCount() const { return m_rows.size(); }
    // Empties the table (this connection's own) and writes the rows, all or nothing; a database
    // failure passes to the caller.
    void Write(db::Database& database) const { Put(database, true); }
    // Adds the rows to what the table holds.
    void Append(db::Database& database) const { Put(database, false); }

private:
    void Put(db::Database& database, bool emptyFirst) const;

    wxString m_table;
    std::vector<Row> m_rows;
};

// Empties a work table (this connection's own) now; a failure passes to the caller.
void EmptyWorkTable(db::Database& database, const wxString& table);
