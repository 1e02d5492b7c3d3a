#pragma once
// The document of a form with a header and lines (a service card, a transfer invoice): the
// document's own recordset holds the lines of the header being edited, and a master recordset
// holds that header, in add mode for a new form or in edit mode on its row for an existing one.

#include <set>
#include <utility>
#include <vector>

#include "records/RecordsetDoc.h"

enum MasterRecordCommand : int
{
    ID_MASTER_SAVE_AND_CLOSE = 32847,
    ID_MASTER_SAVE_AND_NEW = 32848,
    ID_MASTER_DELETE_DOCUMENT = 32881,
};

class CMasterRecDoc : public CRecordsetDoc
{
public:
    CMasterRecDoc();
    ~CMasterRecDoc() override;

    // The type under which the form is locked and opened again ("reserv", "transfer").
    virtual wxString GetTypeName() const { return wxString(); }
    // An existing header was found; called before it is put into edit mode.
    virtual void OnOpenMaster(long masterId) {}
    // Editing ended: saved and closed, saved for a new form, or closed with Yes or No.
    virtual void OnEditFinished() {}
    // Deletes every line; a failure is reported and leaves the remaining lines.
    virtual void DeleteDetails();
    virtual void OnDetailsDeleted() {}
    virtual bool IsNewMaster();
    // Drops a new header with its lines.
    virtual void CancelAddMaster();
    virtual bool ValidateMaster(db::Recordset& master) { return true; }
    // The filter of the lines for the current header ("TransferID=12").
    virtual wxString GetDetailFilter() { return wxString(); }
    // Opened on first use (db::Exception when it cannot be). Owned.
    db::Recordset* GetMasterRecordset();
    // The header's ID (the one the layer gave a new header at AddNew); 0 without a header.
    int GetHeaderId();
    // Writes the header: the views write their controls (a view that refuses its input throws
    // CUserException, which reaches the caller), then validation and Update. False after a
    // refusal or a reported failure.
    virtual bool SaveMaster();
    // Deletes the header with its lines after a question, and closes the form.
    virtual void DeleteDocument();

    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& criteria) override;
    bool MayOpen(bool existing) override;
    bool CanCloseFrame() override;
    void OnCloseDocument() override;
    bool OnCommand(int id) override;
    bool IsCommandEnabled(int id, bool& handled) override;
    // "Добавить запись": the line typed on the form's new-line page is added, as its "Добавить"
    // button adds it. The command is enabled only while the form shows such a page.
    void OnAltNewRecord() override;

    void OnSaveAndClose();
    void OnSaveAndNew();

    // The form was opened on an existing header (it holds the document type's lock).
    bool IsExistingForm() const { return m_existing; }

    // The lines of a new form that the form wrote (a line page or the new-record sheet added
    // them, or the form wrote them itself and said so) and did not delete itself: its save is
    // refused unless every one of them is still stored, however often the form read its lines
    // meanwhile. The first save that stores the header lets them go.
    void OnRowAdded() override;
    void OnRowDeleted(long key) override;
    // The form wrote these lines itself; replace: they are all the lines it holds now.
    void HoldLines(const std::vector<long>& keys, bool replace);
    // Every line held is among the lines stored now (the lines' query read afresh); throws
    // db::Exception.
    bool AreHeldLinesStored();

protected:
    // The header's query: a dynaset on the option object name + "MasterQuery".
    virtual std::unique_ptr<db::Recordset> CreateMasterRecordset();
    // The lines: the option object name + "Query", read from the first on for the header alone
    // (before the header is chosen, for none), never over the whole table of lines.
    std::unique_ptr<db::Recordset> CreateRecordset() override;
    // Rows written with the header in its transaction, so that a failure anywhere leaves none of
    // them: before the header row is written (the views have written the form into it), and
    // after. They throw db::Exception to undo the save; they ask nothing.
    virtual void BeforeMasterWrite(db::Recordset& master) {}
    virtual void AfterMasterWrite(db::Recordset& master) {}
    // Rows of other tables that point at the header and must let go of it before it is deleted.
    // A transfer invoice frees the sale lines it took into stock; no other form has such rows,
    // and the ID of another kind of document must not touch them.
    virtual void UnlinkMaster(long masterId);

private:
    void ApplyDetailFilter();

    std::unique_ptr<db::Recordset> m_master;
    long m_newHeaderId = 0;  // the header ID a new form reserved and marked
    bool m_headerChosen = false;  // the lines are filtered to a header (ApplyDetailFilter)
    bool m_existing = false;
    bool m_closed = false;
    bool m_detailsDeleteFailed = false;
    std::set<long> m_heldLines;
};

// A header as the form wrote it into the master recordset, kept before a transaction whose
// failure undoes the write (a commit refused while another workstation reads the file), and put
// back afterwards: a new header in add mode under the number its lines already carry, an
// existing one in edit mode on its row, each with what was entered, so that the form can be
// saved again (a header that was not being edited only becomes the current row again).
struct EnteredMasterRow
{
    db::Recordset::EditMode mode = db::Recordset::EditMode::None;
    long id = 0;
    std::vector<std::pair<int, ole::Variant>> values;
};
EnteredMasterRow KeepEnteredMasterRow(db::Recordset& master);
// After the rollback. A failure here leaves the header as the rollback left it; the failure that
// caused the rollback is what the user is told.
void PutBackEnteredMasterRow(db::Recordset& master, const EnteredMasterRow& row);

// How the header form of a master-detail document follows the hints: the master hint (0x100)
// writes the form into the header with the save bit (0x1) and loads it otherwise; the detail
// family (0x200) writes it with 0x800 and loads it with 0x400, both only on a current header row.
// Database failures are dropped; refused input (CUserException) reaches whoever sent the hint.
// The header form's window derives from this and moves its controls.
class CMasterFormListener : public CRecordsetDocListener
{
public:
    explicit CMasterFormListener(CMasterRecDoc* document = nullptr) : m_masterDocument(document) {}
    void SetMasterDocument(CMasterRecDoc* document) { m_masterDocument = document; }
    CMasterRecDoc* GetMasterDocument() const { return m_masterDocument; }

    void OnUpdate(long hintValue, void* hintObject) override;
    // The window is ready and the document has its header (new or found): show it.
    virtual void OnInitialUpdate() {}

    // Writes the header controls into the master record; throws CUserException after telling
    // the user what is missing.
    virtual void SaveToRecord(db::Recordset& master) {}
    virtual void LoadFromRecord(db::Recordset& master) {}

private:
    CMasterRecDoc* m_masterDocument;
};
