#include "app/FormOpener.h"

#include "app/DbFunctions.h"
#include "app/DocumentLocks.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"

CFormOpener::CFormOpener(db::Database& database, CDocumentLocks& locks, CFormTemplates& templates,
                         FormOpenerServices services)
    : m_database(database), m_locks(locks), m_templates(templates), m_services(std::move(services))
{
}

wxDocument* CFormOpener::OpenDocumentByType(const wxString& typeName, const wxString& filter,
                                            bool activateExisting)
{
    // Only existing documents lock their type: a new one (no filter) clashes with nobody.
    const wxString lockName = filter.empty() ? wxString() : CDocumentLocks::GetLockName(typeName);
    bool lockTaken = false;
    if (!lockName.empty())
    {
        const CDocumentLocks::LockResult lock = m_locks.Lock(lockName);
        if (lock == CDocumentLocks::LockResult::Refused)
        {
            ui::MessageBox(CDocumentLocks::MakeRefusalText(CDocumentLocks::GetLockCaption(lockName)));
            return nullptr;
        }
        lockTaken = lock == CDocumentLocks::LockResult::Taken;
    }

    wxDocument* document = nullptr;
    const int found = m_templates.FindTemplate(typeName);
    if (found < 0)
        ui::MessageBox(FormatMessageText("app/unknown-form-name", typeName), wxString(),
                       ui::MB_OK | ui::MB_ICONSTOP);
    else if (activateExisting)
        document = m_templates.OpenOrActivate(found);
    else
        document = m_templates.OpenNew(found, filter);

    // No form holds the lock that was taken for this one: left behind, it would shut every other
    // workstation out of the type until someone cleared all locks.
    if (!document && lockTaken)
        m_locks.UnlockDocumentType(lockName);

    if (m_services.assistantEvent)
        m_services.assistantEvent("open", typeName);
    return document;
}

wxString CFormOpener::GetTransferTypeForUser() const
{
    return m_services.hasRight && m_services.hasRight("TransferEditAuto") ? "transfer"
                                                                          : "transfer_ro";
}

bool CFormOpener::OpenFormByCommand(bool asDocument, const std::vector<wxString>& arguments)
{
    if (arguments.empty())
        return false;
    wxString typeName = arguments[0];
    if (typeName.IsSameAs("transfer", false) || typeName.IsSameAs("reserv", false))
        asDocument = true;

    wxDocument* document = nullptr;
    wxString seek;
    if (asDocument)
    {
        if (typeName.IsSameAs("transfer", false))
            typeName = GetTransferTypeForUser();
        const wxString filter = arguments.size() > 1 ? arguments[1] : wxString();
        document = OpenDocumentByType(typeName, filter, false);
        if (arguments.size() > 2)
            seek = arguments[2];
    }
    else
    {
        document = OpenDocumentByType(typeName, wxString(), true);
        if (arguments.size() > 1)
            seek = arguments[1];
    }
    if (!document)
        return false;
    return seek.empty() || m_templates.FindRecord(document, seek);
}

wxDocument* CFormOpener::OpenSaleCard(int cardNumber)
{
    if (cardNumber == 0)
        return OpenDocumentByType("reserv", wxString(), false);
    if (SelectExists(m_database, wxString::Format("SELECT * FROM [SalesMaster] WHERE [ID]=%d", cardNumber)))
        return OpenDocumentByType("reserv", wxString::Format("ID=%d", cardNumber), false);
    return m_templates.OpenServiceCard(cardNumber);
}
