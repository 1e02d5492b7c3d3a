#include "ClientsDatabase.h"

ClientsDatabase::ClientsDatabase() : TestDatabase("clientsdb")
{
    Create("clients.mdb");
    // One transaction: one write of the file instead of one a statement.
    db::Transaction transaction(Get());
    RunSchemaFiles({"core.sql", "clients.sql", "service.sql", "products.sql", "scripting.sql"});
    CreateQueries({"ClientsQuery", "ProductGroupsQuery", "CertificatesQuery", "ClientsCardsQuery", "BonusTransfersQuery"});
    LoadMessages({"app-and-reports.tsv", "clients-products-service.tsv", "scripting-and-services.tsv", "loyalty.tsv",
                  "staff-and-expenses.tsv", "clients-journal.tsv"});
    // The list layouts and choice queries of the loyalty screens.
    LoadOptions("Options-clients-products-service.tsv");
    AddUsers();
    transaction.Commit();
    auto watching = std::make_unique<WatchingResponder>();
    watching->database = &Get();
    m_watching = watching.get();
    Install(kTexts | kConstants | kHost, "boss", wxString(), std::move(watching));
}

int ClientsDatabase::WatchingResponder::MessageBox(const wxString& text, const wxString& caption, long style)
{
    if (database && database->GetTransactionDepth() > 0)
        ++inTransaction;
    return TestResponder::MessageBox(text, caption, style);
}

void ClientsDatabase::SetConstant(const wxString& key, const wxString& value)
{
    Constants().SetConstant(key, value, false);
}
