#pragma once
// A field that names another record by its code (a product's articul on a line, a client's code
// on a card), bound to a query: the arrows step through the query's rows, a typed code is found
// exactly, by a partial match or through a choice dialog, and the other columns of the found row
// are shown in further controls. This class holds the behaviour; the windows it shows things in
// are reached through CRecSpinFace (records/RecSpinButton.h is the wx one).

#include <memory>
#include <vector>

#include <wx/string.h>

#include "platform/db/Recordset.h"
#include "records/RecSpinListener.h"

namespace db {
class Database;
}

// The windows of a record spin control.
class CRecSpinFace
{
public:
    virtual ~CRecSpinFace() = default;
    virtual wxString GetBuddyText() = 0;
    virtual void SetBuddyText(const wxString& text) = 0;
    // The buddy gets the focus with its whole text selected, for correction.
    virtual void FocusBuddySelectAll() = 0;
    // A bound control shows its field of the current row: a combo box selects the item keyed by
    // rowId (byId) or the item with the text, any other control shows the text. A control that
    // does not exist is left alone.
    virtual void ShowBoundControl(int controlId, const wxString& text, long rowId, bool byId) = 0;
    // No row: a combo box loses its selection, any other control shows its cleared text.
    virtual void ClearBoundControl(int controlId, const wxString& clearedText) = 0;
    // The choice dialog of that name on the query; true with the chosen key on OK. The focus
    // goes back where it was afterwards.
    virtual bool ChooseFromQuery(const wxString& dialogName, const wxString& sql, wxString& key) = 0;
};

class CRecSpinCtrl
{
public:
    CRecSpinCtrl();
    virtual ~CRecSpinCtrl();
    CRecSpinCtrl(const CRecSpinCtrl&) = delete;
    CRecSpinCtrl& operator=(const CRecSpinCtrl&) = delete;

    // Not owned; may be null (nothing is shown).
    void SetFace(CRecSpinFace* face) { m_face = face; }

    // A read-only dynaset on the query replaces the previous one; false after a report.
    bool Open(db::Database* database, const wxString& sql);
    db::Recordset* GetRecordset() { return m_recordset.get(); }
    void Requery();

    // Query field n (n >= 1) is shown in the control; the cleared text is shown without a row.
    void BindField(int field, int controlId, const wxString& clearedText);
    // What the buddy shows without a row.
    void SetBuddyClearedText(const wxString& text);

    // The formats are SQL templates in which "{0}" stands for the code as a text literal and "{1}"
    // for a LIKE pattern, as a literal, of the texts that contain the code (its wildcard
    // characters taken literally): "[Articul]={0}", "[Articul] LIKE {1}",
    // "SELECT … FROM Products WHERE [Articul] LIKE {1}". The typed code is never pasted into SQL.
    void SetFindOptions(const wxString& exactFormat, const wxString& partialFormat,
                        const wxString& choiceQueryFormat, const wxString& choiceDialogName,
                        const wxString& notFoundText, bool comboById);
    // The criteria a format gives for a code.
    static wxString MakeCriteria(const wxString& format, const wxString& code);

    void AddListener(CRecSpinListener* listener);
    void NotifyListeners();

    // Looks up the buddy's text (the user left or confirmed the buddy).
    bool FindByCode();
    bool FindTyped(bool updateControls);
    bool GoTo(const wxString& criteria, bool updateControls);
    // A linked combo box moved: everything but that control shows the found row.
    bool GoToAndShow(const wxString& criteria, int skipControlId);

    // An arrow click: the delta is remembered, then the step is taken by it.
    void SetStepDelta(int delta) { m_lastStep = delta; }
    void StepByLastDelta() { Step(m_lastStep); }
    void Step(int delta);

    void UpdateControls(bool setBuddy, int skipControlId = -1);
    // No row: the buddy and the bound controls show their cleared texts.
    void ClearControls();
    // The bound controls alone (a linked combo box's text matches no item).
    void ClearBoundControls();

    wxString GetCurrentCode() const { return m_currentCode; }
    bool IsTyped() const { return m_typed; }
    void SetTyped(bool typed) { m_typed = typed; }
    bool HasCurrentRow() const;

private:
    // The first row that meets the criteria becomes current and the listeners hear of it; a
    // database failure is reported under errorKey.
    bool MoveToFirst(const wxString& criteria, const wxString& errorKey, const wxString& errorDetail,
                     bool updateControls);

    std::vector<wxString> m_clearedTexts{wxString()};
    bool m_typed = false;
    wxString m_notFoundText;
    wxString m_choiceDialogName;
    wxString m_partialFormat;
    wxString m_exactFormat;
    wxString m_choiceQueryFormat;
    std::unique_ptr<db::Recordset> m_recordset;
    wxString m_currentCode;
    int m_lastStep = 0;
    std::vector<int> m_boundIds;
    std::vector<CRecSpinListener*> m_listeners;
    bool m_comboById = false;
    CRecSpinFace* m_face = nullptr;
};
