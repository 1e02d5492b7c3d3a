/*
 * Ties a code field to the rows of a query: a step, a typed code or a criterion makes a row
 * current, and its columns are then shown through the face. The searches and Step work on the one
 * recordset that Open creates, and pass a row they have to show to UpdateControls before they tell
 * the listeners. The stored code and the typed flag are shared by these paths and decide whether
 * FindByCode has to search at all. Database errors are caught and reported here, so callers see
 * only a false result or unchanged controls.
 */
#include "records/RecSpinCtrl.h"

#include <algorithm>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"

CRecSpinCtrl::CRecSpinCtrl() = default;

CRecSpinCtrl::~CRecSpinCtrl() = default;

// The old recordset goes first, so after a failure there is none, and the searches and Step then
// do nothing with rows. A missing database is thrown as an exception to share the reporting path
// below.
bool CRecSpinCtrl::Open(db::Database* database, const wxString& sql)
{
    m_recordset.reset();
    try
    {
        if (!database)
            throw db::Exception(0, "No database is open.", sql);
        auto recordset = std::make_unique<db::Recordset>(*database);
        recordset->Open(db::Recordset::OpenType::Dynaset, sql, db::ReadOnly);
        // The member takes the recordset only once Open has succeeded, so it is never left holding
        // one that failed to open.
        m_recordset = std::move(recordset);
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-spin-ctrl/cannot-exec-sql", sql, __FILE__, __LINE__);
        return false;
    }
}

void CRecSpinCtrl::Requery()
{
    if (m_recordset)
        m_recordset->Requery();
}

// The two vectors are offset by one: control ids start at field 1, while slot 0 of the cleared
// texts belongs to the buddy. Binding field 3 first gives three ids, -1, -1 and the control, and
// four cleared texts. The -1 entries mark unbound fields and are skipped when showing and
// clearing.
void CRecSpinCtrl::BindField(int field, int controlId, const wxString& clearedText)
{
    if (field < 1)
        return;
    if (m_boundIds.size() < static_cast<size_t>(field))
        m_boundIds.resize(field, -1);
    m_boundIds[field - 1] = controlId;
    if (m_clearedTexts.size() < static_cast<size_t>(field + 1))
        m_clearedTexts.resize(field + 1);
    m_clearedTexts[field] = clearedText;
}

void CRecSpinCtrl::SetBuddyClearedText(const wxString& text)
{
    m_clearedTexts[0] = text;
}

void CRecSpinCtrl::SetFindOptions(const wxString& exactFormat, const wxString& partialFormat,
                                  const wxString& choiceQueryFormat,
                                  const wxString& choiceDialogName, const wxString& notFoundText,
                                  bool comboById)
{
    m_exactFormat = exactFormat;
    m_partialFormat = partialFormat;
    m_choiceQueryFormat = choiceQueryFormat;
    m_choiceDialogName = choiceDialogName;
    m_notFoundText = notFoundText;
    m_comboById = comboById;
}

wxString CRecSpinCtrl::MakeCriteria(const wxString& format, const wxString& code)
{
    return MakeSql(format, SqlTextLiteral(code), SqlTextLiteral(LikeContainsPattern(code)));
}

void CRecSpinCtrl::AddListener(CRecSpinListener* listener)
{
    if (listener)
        m_listeners.push_back(listener);
}

void CRecSpinCtrl::NotifyListeners()
{
    // The loop runs over a copy, because a listener that adds another one during the call would
    // invalidate the iterators of m_listeners. The newcomer is first told at the next
    // notification.
    const std::vector<CRecSpinListener*> listeners = m_listeners;
    for (CRecSpinListener* listener : listeners)
        listener->OnRecSpinChanged(this);
}

bool CRecSpinCtrl::HasCurrentRow() const
{
    return m_recordset && m_recordset->IsOpen() && !m_recordset->IsBOF() && !m_recordset->IsEOF();
}

// Needs an open recordset standing on a row, since m_recordset is used unchecked; Step tests
// HasCurrentRow first, and the searches call this after a match.
void CRecSpinCtrl::UpdateControls(bool setBuddy, int skipControlId)
{
    try
    {
        // The shown code now counts as looked up, so FindByCode returns at once until the buddy's
        // text changes or the typed flag is set.
        m_typed = false;
        m_currentCode = VariantToText(m_recordset->GetFieldValue(0));
        if (setBuddy && m_face)
            m_face->SetBuddyText(m_currentCode);
        if (!m_face)
            return;
        for (size_t i = 0; i < m_boundIds.size(); ++i)
        {
            const int controlId = m_boundIds[i];
            if (controlId == -1 || controlId == skipControlId)
                continue;
            const wxString text =
                VariantToText(m_recordset->GetFieldValue(static_cast<int>(i + 1)));
            // The ID column is read only when combo boxes select by id; otherwise the row id
            // passed on is 0.
            const long rowId = m_comboById ? GetFieldInt(*m_recordset, "ID", true) : 0;
            m_face->ShowBoundControl(controlId, text, rowId, m_comboById);
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-spin-ctrl/errors/in-update-controls", wxString(), __FILE__,
                       __LINE__);
    }
    catch (const CUserException&)
    {
    }
}

void CRecSpinCtrl::ClearControls()
{
    // The stored code follows the buddy's cleared text, so leaving the untouched buddy starts no
    // search.
    m_currentCode = m_clearedTexts[0];
    m_typed = false;
    if (!m_face)
        return;
    m_face->SetBuddyText(m_clearedTexts[0]);
    ClearBoundControls();
}

void CRecSpinCtrl::ClearBoundControls()
{
    if (!m_face)
        return;
    for (size_t i = 0; i < m_boundIds.size(); ++i)
    {
        if (m_boundIds[i] != -1)
            m_face->ClearBoundControl(m_boundIds[i],
                                      i + 1 < m_clearedTexts.size() ? m_clearedTexts[i + 1] : wxString());
    }
}

// Only the sign of delta counts: 5 moves one row forward, just as 1 does.
void CRecSpinCtrl::Step(int delta)
{
    if (!m_recordset || !m_recordset->IsOpen() || delta == 0)
        return;
    try
    {
        db::Recordset& recordset = *m_recordset;
        if (recordset.IsBOF() && recordset.IsEOF())
            return;
        if (delta < 0 && !recordset.IsBOF())
        {
            recordset.MovePrev();
            // Stepping back from the first row lands before it, so the step returns to that row.
            // In the same way, with rows A, B and C, a step forward from C reaches the end and
            // MoveLast returns to C.
            if (recordset.IsBOF() && !recordset.IsEOF())
                recordset.MoveFirst();
        }
        else if (delta > 0 && !recordset.IsEOF())
        {
            recordset.MoveNext();
            if (recordset.IsEOF() && !recordset.IsBOF())
                recordset.MoveLast();
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-spin-ctrl/errors/in-update-controls", wxString(), __FILE__,
                       __LINE__);
    }
    if (HasCurrentRow())
        UpdateControls(true);
    // Listeners are told even when the step stayed on the same end row.
    NotifyListeners();
}

bool CRecSpinCtrl::FindByCode()
{
    const wxString buddyText = m_face ? m_face->GetBuddyText() : m_currentCode;
    // Both tests are needed: a user may retype the same code, and then the typed flag alone asks
    // for a new search.
    if (!m_typed && buddyText == m_currentCode)
        return true;
    m_currentCode = buddyText;
    m_typed = false;
    if (m_currentCode.empty() || !m_recordset)
    {
        ClearControls();
        return false;
    }
    // UpdateControls and ClearControls overwrite m_currentCode, so the search works from a copy.
    const wxString code = m_currentCode;
    bool found = false;
    try
    {
        db::Recordset& recordset = *m_recordset;
        if (recordset.FindFirst(MakeCriteria(m_exactFormat, code)))
        {
            UpdateControls(true);
            found = true;
        }
        else
        {
            const wxString partial = MakeCriteria(m_partialFormat, code);
            if (!recordset.FindFirst(partial))
            {
                ui::MessageBox(m_notFoundText, wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
                if (m_face)
                    m_face->FocusBuddySelectAll();
                ClearControls();
            }
            else if (!recordset.FindNext(partial))
            {
                // FindNext served only to learn whether a second match exists. The first match is
                // searched again so that it is surely current before it is shown.
                recordset.FindFirst(partial);
                UpdateControls(true);
                found = true;
            }
            else
            {
                wxString key;
                if (m_face && m_face->ChooseFromQuery(m_choiceDialogName,
                                                      MakeCriteria(m_choiceQueryFormat, code), key))
                {
                    // The chosen key goes through the exact format, so the dialog must return a
                    // value of the column which that format compares.
                    if (recordset.FindFirst(MakeCriteria(m_exactFormat, key)))
                    {
                        UpdateControls(true);
                        found = true;
                    }
                    else
                    {
                        ClearControls();
                    }
                }
                else
                {
                    ClearControls();
                    // Must follow ClearControls, which resets the flag. After a cancelled choice
                    // the next FindByCode then does not take its early return.
                    m_typed = true;
                }
            }
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-spin-ctrl/errors/in-find", wxString(), __FILE__, __LINE__);
        found = false;
    }
    // Reached after a match, a miss, a cancelled choice and a reported error alike; only the
    // return value tells them apart.
    NotifyListeners();
    return found;
}

// Tries the exact format alone, with no partial match, message or dialog. The typed flag is set
// before the search and reset only by UpdateControls, so after a miss, or with updateControls
// false, the next FindByCode searches again.
bool CRecSpinCtrl::FindTyped(bool updateControls)
{
    m_currentCode = m_face ? m_face->GetBuddyText() : m_currentCode;
    m_typed = true;
    if (!m_recordset)
        return false;
    return MoveToFirst(MakeCriteria(m_exactFormat, m_currentCode), "rec-spin-ctrl/errors/in-find",
                       wxString(), updateControls);
}

bool CRecSpinCtrl::GoTo(const wxString& criteria, bool updateControls)
{
    // As in FindTyped, the flag survives unless the found row is shown.
    m_typed = true;
    if (!m_recordset)
        return false;
    return MoveToFirst(criteria, "rec-spin-ctrl/errors/in-goto", criteria, updateControls);
}

// Both callers have checked m_recordset. A miss returns false silently: the controls keep their
// contents and the listeners hear nothing.
bool CRecSpinCtrl::MoveToFirst(const wxString& criteria, const wxString& errorKey,
                               const wxString& errorDetail, bool updateControls)
{
    try
    {
        if (!m_recordset->FindFirst(criteria))
            return false;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, errorKey, errorDetail, __FILE__, __LINE__);
        return false;
    }
    if (updateControls)
        UpdateControls(true);
    NotifyListeners();
    return true;
}

// Unlike GoTo, this leaves the typed flag alone until a row is found, so a miss changes neither
// the flag nor the stored code.
bool CRecSpinCtrl::GoToAndShow(const wxString& criteria, int skipControlId)
{
    if (!m_recordset)
        return false;
    try
    {
        if (!m_recordset->FindFirst(criteria))
            return false;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-spin-ctrl/errors/in-goto", wxString(), __FILE__, __LINE__,
                       criteria);
        return false;
    }
    // The skipped control is the one that asked for the move and already shows its choice. An id
    // of -1 skips no bound control.
    UpdateControls(true, skipControlId);
    NotifyListeners();
    return true;
}
