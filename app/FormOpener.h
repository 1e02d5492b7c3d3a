#pragma once
// Journals and forms open by their document type name: an existing service card or transfer
// invoice first takes its type's lock, the template is found by name, and an open journal is
// activated rather than opened twice. No window here: the templates are reached through
// CFormTemplates, which the program answers with its document manager and a test with fakes.

#include <functional>
#include <vector>

#include <wx/string.h>

class CDocumentLocks;
class wxDocument;

namespace db {
class Database;
}

class CFormTemplates
{
public:
    virtual ~CFormTemplates() = default;

    // The first template, in registration order, whose type name equals the type without regard
    // to case; -1 when there is none.
    virtual int FindTemplate(const wxString& typeName) = 0;
    // A new visible document of the template opened with the filter as its search criterion (no
    // record is sought when it is empty); null when the open failed (the failure was shown).
    virtual wxDocument* OpenNew(int templateIndex, const wxString& filter) = 0;
    // The template's first open document with its window brought to the front, or a new one when
    // none is open; null when none can be had.
    virtual wxDocument* OpenOrActivate(int templateIndex) = 0;
    // The open document moves to the record the criterion finds; false when none is found.
    virtual bool FindRecord(wxDocument* document, const wxString& criterion) = 0;
    // The older client-service form on the card of that number: the open form editing it is
    // activated, otherwise a new form loads it.
    virtual wxDocument* OpenServiceCard(int cardNumber) = 0;
};

struct FormOpenerServices
{
    std::function<bool(const wxString& objectName)> hasRight;
    std::function<void(const wxString& kind, const wxString& text)> assistantEvent;
};

class CFormOpener
{
public:
    // Locks, templates and database are observed, not owned.
    CFormOpener(db::Database& database, CDocumentLocks& locks, CFormTemplates& templates,
                FormOpenerServices services);

    // Opens a document of the type: with activateExisting an open one is brought to the front
    // (the filter is then ignored). Null when nothing opened; a refused lock or an unknown type
    // was shown to the user. A lock taken for an open that then failed is given back.
    wxDocument* OpenDocumentByType(const wxString& typeName, const wxString& filter,
                                   bool activateExisting);

    // The report commands "OpenDoc" (asDocument) and "OpenForm": the first argument is the type,
    // then for a document the filter and for both the record to seek. True when a document opened
    // and any record sought was found.
    bool OpenFormByCommand(bool asDocument, const std::vector<wxString>& arguments);

    // A service card by its number: a card of [SalesMaster] (0: a new card), else an older
    // client-service card.
    wxDocument* OpenSaleCard(int cardNumber);

    // The transfer invoice a user may edit: "transfer" with the right "TransferEditAuto",
    // otherwise the read-only "transfer_ro".
    wxString GetTransferTypeForUser() const;

private:
    db::Database& m_database;
    CDocumentLocks& m_locks;
    CFormTemplates& m_templates;
    FormOpenerServices m_services;
};
