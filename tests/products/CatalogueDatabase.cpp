/*
 * Prepares the test database in one of three ways and then installs it as the application's
 * database. The shared and demonstration kinds use a file that already has its content and return
 * early; the default kind creates the file, runs the schema scripts and adds queries, messages,
 * constants and users in one transaction.
 */
#include "CatalogueDatabase.h"

#include "app/MessageText.h"
#include "app/Secrets.h"

CatalogueDatabase::CatalogueDatabase(Kind kind, const wxString& sharedFile) : TestDatabase("cataloguedb")
{
    const unsigned globals = kTexts | kLoadedConstants | kHost;
    if (kind == Kind::Shared)
    {
        Open(sharedFile, Password());
        Install(globals, "boss");
        return;
    }
    if (kind == Kind::Demonstration)
    {
        CopyDemonstration();
        Install(globals, "admin", GetDemoPassword());
        return;
    }
    Create("catalogue.mdb");
    // One commit for the whole set-up.
    db::Transaction setUp(Get());
    RunSchemaFiles({"core.sql", "products.sql", "stock.sql", "service.sql", "scripting.sql"});
    CreateQueries({"ProductsQuery", "TransfersDetailsNoDraftsQuery", "PlacesQuery", "ProductGroupsQuery",
                   "ProductsQueryNormaRUR", "SetEntriesQuery", "SetEntriesQueryRUR", "CurrencyQuery",
                   "TransfersDetailsQuery", "SalesOfStoredCards", "NewSetEntriesSold", "NewMaterialsSold"});
    LoadAllMessages();
    Execute("INSERT INTO [Constants] ([Name], [Value]) VALUES ('%stock_balance_expired%', 'False')");
    Execute("INSERT INTO [Constants] ([Name], [Value]) VALUES ('%set_entries_sales_from_id%', '2')");
    AddUsers("Boss", "Clerk");
    setUp.Commit();
    // Comes after the commit, so the messages, constants and the user "boss" are already stored
    // when the database is installed.
    Install(globals, "boss");
}

wxString MessageText(const char* key)
{
    return GetMessageText(key);
}
