/*
 * Supplies the clients journal with its rows, decides the editor's pages, gives a new client its
 * code and optional first card, and guards deletion. InitNewRecord keeps the new row's ID in
 * m_newClientId, from which OnNewRecordStored later makes the card. One reference search serves
 * both the checks before a deletion and the one made during it. Pages and scanned codes go through
 * the two handlers given to the constructor.
 */
#include "clients/ClientsDoc.h"

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/Users.h"
#include "platform/ui/MessageBox.h"
#include "app/MessageText.h"

CClientsDoc::CClientsDoc(ClientPageMaker pageMaker, ClientScanHandler scanHandler)
    : m_pageMaker(std::move(pageMaker)), m_scanHandler(std::move(scanHandler))
{
}

std::unique_ptr<db::Recordset> CClientsDoc::CreateRecordset()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        throw db::Exception(0, "No database is open.");
    auto recordset = std::make_unique<db::Recordset>(*database);
    // The list's order, asked before the rows are read.
    const wxString sort = GetOpenSort();
    if (!sort.empty())
        recordset->SetSort(sort);
    recordset->Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [ClientsQuery]");
    return recordset;
}

std::vector<ClientPage> CClientsDoc::GetEditorPages()
{
    std::vector<ClientPage> pages = {ClientPage::Main};
    db::Recordset* recordset = GetRecordset();
    // With a stored row an administrator gets six pages and others five; while a row is being
    // added, or with no recordset, these two drop out, leaving four and three.
    if (recordset && recordset->GetEditMode() != db::Recordset::EditMode::Add)
    {
        pages.push_back(ClientPage::Cards);
        pages.push_back(ClientPage::Bonuses);
    }
    pages.push_back(ClientPage::Jur);
    pages.push_back(ClientPage::Comments);
    if (IsCurrentUserAdmin())
        pages.push_back(ClientPage::Admin);
    return pages;
}

void CClientsDoc::AddPages(wxBookCtrlBase* sheet)
{
    CRecordsetDoc::AddPages(sheet);
    // The maker defaults to empty, and calling an empty std::function throws.
    if (!m_pageMaker)
        return;
    for (ClientPage page : GetEditorPages())
        m_pageMaker(page, sheet, *this);
}

void CClientsDoc::InitNewRecord(db::Recordset& recordset)
{
    CRecordsetDoc::InitNewRecord(recordset);
    // Read after the base class has prepared the row, and kept because OnNewRecordStored is given
    // no recordset.
    m_newClientId = GetFieldInt(recordset, "ID");
    SetFieldStringIfChanged(recordset, "Code", IntToText(m_newClientId), true);
}

wxString CClientsDoc::GetRecordName()
{
    return GetCurrentRowText("NameForList");
}

bool IsClientCardAutoCreated()
{
    const CAppConst* constants = GetAppConstants();
    return constants && constants->GetConstant("%client_card_auto_create%").IsSameAs("True", false);
}

bool CreateFirstClientCard(int clientId)
{
    // Min over an empty table yields one row holding Null rather than no row, hence the Null test.
    const ole::Variant merit = QueryValue("SELECT Min(Merit) FROM CardsType");
    if (merit.IsEmpty() || merit.IsNull())
        return false;
    const wxString meritText = wxString::Format("%.14g", VariantToDouble(merit));
    const ole::Variant type = QueryValue("SELECT ID FROM CardsType WHERE Merit={0}", meritText);
    if (type.IsEmpty() || type.IsNull())
        return false;
    return ExecSql("INSERT INTO ClientCards ([CardNumber], [ClientID], [Debit], [Debit2], [AccumSum], "
                   "[CreateDate], [TypeID]) VALUES (Null, {0}, 0, 0, 0, Date(), {1}) ",
                   IntToText(clientId), IntToText(VariantToInt(type)));
}

void CClientsDoc::OnNewRecordStored()
{
    if (IsClientCardAutoCreated())
        CreateFirstClientCard(m_newClientId);
}

wxString FindClientReferences(int clientId)
{
    // A transfer names the client on either side: one line for the table. The older service
    // window keeps its cards as lines with no card row; the lines of a card are the card's.
    static const std::vector<wxString> tables = {"SalesMaster",    "Reminders",      "ClientCards", "Certificates",
                                                 "BonusTransfers", "ArcSalesMaster", "ArcSales",    "Sales"};
    // Matched to tables by position, eight entries each, so a new table needs its entry at the
    // same place here. An entry may be a piece of a condition that ends in the column to compare:
    // for client 17 the transfers' entry reads "ClientToID=17 OR ClientFromID". Because it holds
    // the ID, this list is built on each call, while tables is static.
    const std::vector<wxString> columns = {
        "ClientID", "ClientID", "ClientID", "ClientID", wxString::Format("ClientToID=%d OR ClientFromID", clientId),
        "ClientID", "ClientID", "NOT EXISTS (SELECT * FROM SalesMaster AS sm WHERE sm.ID=Sales.[Number]) AND ClientID"};
    return FindRecordReferences(tables, columns, "clients/cannot-delete/begin", clientId, wxString());
}

bool CClientsDoc::RefuseDeletion(db::Recordset& recordset)
{
    const bool isSystem = GetFieldBool(recordset, "IsSystem");
    const wxString references = FindClientReferences(GetFieldInt(recordset, "ID"));
    // References come first: a system client that other records name is refused with the list of
    // references, not with the system message.
    if (!references.empty())
    {
        ui::MessageBox(references, wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return true;
    }
    if (isSystem)
    {
        ui::MessageBox(GetMessageText("clients/cannot-delete-client-system"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return true;
    }
    return false;
}

bool CClientsDoc::ConfirmDelete()
{
    db::Recordset* recordset = GetRecordset();
    if (RefuseDeletion(*recordset))
        return false;
    return CRecordsetDoc::ConfirmDelete();
}

bool CClientsDoc::CanDeleteRecord(db::Recordset& recordset)
{
    return !RefuseDeletion(recordset);
}

bool CClientsDoc::OnDeleteRecord(db::Recordset& recordset)
{
    const wxString references = FindClientReferences(GetFieldInt(recordset, "ID"));
    if (references.empty())
        return true;
    // The text is handed over rather than shown here, since a message box would keep the
    // transaction open while the user reads it.
    RefuseAfterwards(references);
    return false;
}

bool IsClientScanCode(const wxString& code, const wxString& prefix)
{
    // Left(2) gives at most two characters, so "2712345" matches the prefix "27", but a longer
    // prefix such as "271" matches no code.
    return code.Left(2) == prefix;
}

bool CClientsDoc::OnScannerEvent(const wxString& code)
{
    if (m_scanHandler && GetCurrentSheet())
        m_scanHandler(GetCurrentSheet(), code);
    return false;
}
