/*
 * Runs the shared side of a long page computation: the constructor starts a progress indicator if
 * none is in use, Step moves it and asks about Esc, and Conclude turns a stop into the page's
 * result. A stop is remembered in m_cancelled, so later Step calls refuse at once. Work table rows
 * wait in memory until Put writes them in one transaction.
 */
#include "reports/PageComputation.h"

#include "app/Conversions.h"
#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Progress.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFlags.h"

ole::DateTime RowDate(const ole::Variant& value)
{
    if (value.GetType() == ole::VarType::Date)
        return value.GetDate();
    if (value.GetType() == ole::VarType::Text)
    {
        wxString text = value.GetText();
        text.Trim(true).Trim(false);
        // One matching pair of quotes comes off, so 'abc' of five characters becomes abc. A lone
        // quote is left alone by the length test.
        if (text.length() >= 2 && (text[0] == '\'' || text[0] == '"') && text.Last() == text[0])
            text = text.Mid(1, text.length() - 2);
        return SqlDateLiteralToDate(text);
    }
    ole::DateTime none;
    none.SetStatus(ole::DateTime::Status::null);
    return none;
}

CPageComputation::CPageComputation(const wxString& caption)
{
    // An Esc pressed before the computation began does not stop it.
    ui::PollEscape();
    m_ownProgress = !GetProgressDlg() || GetProgressDlg()->GetMode() == CProgressDlg::Mode::None;
    if (m_ownProgress)
    {
        BeginProgress();
        if (CProgressDlg* progress = GetProgressDlg())
            progress->SetCaption(caption);
    }
}

CPageComputation::~CPageComputation()
{
    if (m_ownProgress)
        EndProgress();
}

bool CPageComputation::Step(size_t done, size_t total)
{
    if (m_cancelled)
        return false;
    // Items 0, 10 and 20 get past this test. Item 20 of 80 sets the indicator to 0.25.
    if (done % 10 != 0)
        return true;
    if (m_ownProgress && total > 0)
        if (CProgressDlg* progress = GetProgressDlg())
            progress->SetProgress(double(done) / double(total));
    if (!ui::PollEscape())
        return true;
    // Any answer but Yes leaves m_cancelled false, and the computation goes on.
    m_cancelled = ui::MessageBox(GetMessageText("transfer/ask-cancel"), wxString(),
                                 ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
    return !m_cancelled;
}

void CPageComputation::TellInterrupted(CReportEngine& engine) const
{
    const wxString text = GetMessageText("transfer/calc-interrupted");
    ui::MessageBox(text, wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
    engine.GetOutput().Write("<p><font color=red>" + HtmlEscape(text) + "</font></p>\n");
}

int CPageComputation::Conclude(CReportEngine& engine) const
{
    if (!m_cancelled)
        return 0;
    TellInterrupted(engine);
    return 1;
}

void CWorkTableRows::Put(db::Database& database, bool emptyFirst) const
{
    // Append without rows has nothing to do, but Write without rows must still empty the table.
    if (!emptyFirst && m_rows.empty())
        return;
    // One transaction: every row's own would take and leave the file's write lock each time.
    db::Transaction transaction(database);
    if (emptyFirst)
        EmptyWorkTable(database, m_table);
    if (m_rows.empty())
    {
        transaction.Commit();
        return;
    }
    db::Recordset table(database);
    // The condition 1=0 matches no row: the recordset gives the columns to add to without loading
    // the table.
    table.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [" + m_table + "] WHERE 1=0");
    for (const Row& row : m_rows)
    {
        table.AddNew();
        for (const auto& [field, value] : row)
            table.SetFieldValue(wxString(field), value);
        table.Update();
    }
    table.Close();
    // A failure before this point leaves by exception and skips the commit, so the emptying does
    // not stand either.
    transaction.Commit();
}

void EmptyWorkTable(db::Database& database, const wxString& table)
{
    database.Execute("DELETE * FROM [" + table + "]");
}
