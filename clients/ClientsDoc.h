#pragma once
// The clients journal's document: the clients in a list above the client editor. The editor's
// pages are windows of the clients' pages library, which the program hands the document as the
// maker of its pages; the document decides which pages the editor shows, what a new client
// starts with (its code, its first card) and when a client may be deleted.

#include <functional>
#include <vector>

#include "records/RecordsetDoc.h"

class CClientsDoc;

// The pages of the client editor, in their order.
enum class ClientPage
{
    Main,      // "Сведения о клиенте"
    Cards,     // "Карта"
    Bonuses,   // "Бонусы"
    Jur,       // "Юридическое лицо"
    Comments,  // "Примечания"
    Admin,     // "Дополнительно", for an administrator
};

// Makes one page of the editor for the document and adds it to the sheet.
using ClientPageMaker = std::function<void(ClientPage page, wxBookCtrlBase* sheet, CClientsDoc& document)>;
// Hands a scanned code to the sheet's active page when that is the main page.
using ClientScanHandler = std::function<void(wxBookCtrlBase* sheet, const wxString& code)>;

class CClientsDoc : public CRecordsetDoc
{
public:
    explicit CClientsDoc(ClientPageMaker pageMaker = {}, ClientScanHandler scanHandler = {});

    // Main always; cards and bonuses only for a stored client; legal entity and comments always;
    // the flags for an administrator.
    std::vector<ClientPage> GetEditorPages();
    void AddPages(wxBookCtrlBase* sheet) override;
    // A new client's code is the number the database gave its row.
    void InitNewRecord(db::Recordset& recordset) override;
    // NameForList of the current client; empty without one.
    wxString GetRecordName() override;
    // The new client is stored: its first card follows when cards are made automatically.
    void OnNewRecordStored() override;
    // A client that other records name, or a system client, is not deleted (the user is told
    // why); otherwise the framework's question.
    bool ConfirmDelete() override;
    // The same checks for each of several clients deleted from the list at once.
    bool CanDeleteRecord(db::Recordset& recordset) override;
    // The reference check again inside the deletion's transaction: a client that another
    // workstation's record names meanwhile stays.
    bool OnDeleteRecord(db::Recordset& recordset) override;
    // A scanned code goes to the main page when it is the active page of the editor; the event
    // always goes on to the main frame.
    bool OnScannerEvent(const wxString& code) override;

protected:
    std::unique_ptr<db::Recordset> CreateRecordset() override;

private:
    bool RefuseDeletion(db::Recordset& recordset);

    ClientPageMaker m_pageMaker;
    ClientScanHandler m_scanHandler;
    int m_newClientId = 0;
};

// Empty when nothing names the client; otherwise the refusal with a line for each table that
// does ("clients/cannot-delete/…"), in the order service cards, reminders, cards, certificates,
// bonus transfers, archived service cards.
wxString FindClientReferences(int clientId);
// Whether new clients get their first card ("%client_card_auto_create%" is "True" in any case).
bool IsClientCardAutoCreated();
// The client's first card: no number, zero balances, today, the type of the smallest Merit.
// False when it could not be written (reported) or no card type exists.
bool CreateFirstClientCard(int clientId);
// Whether a scanned code is a client card's barcode: its first two characters (the whole code
// when shorter) equal the prefix, letter case counting.
bool IsClientScanCode(const wxString& code, const wxString& prefix);
