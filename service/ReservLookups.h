#pragma once
// How the service card's header finds its client (or, for an inner sale, the buying employee),
// its master and its kind of service: the queries of each lookup's record spin and combo, the
// filters a typed code enters as a literal (exact, then contained), the chooser for several
// matches and the text when none matches; the pay methods an inner sale may take; the client a
// scanned card names; and the two-part client information (discount and client card) beside the
// client. No window.

#include <wx/string.h>

enum class ReservLookup
{
    Client,
    InnerClient, // the working employees, for an inner sale
    Master,
    Service,
};

struct ReservLookupOptions
{
    wxString spinSql;
    wxString comboSql;
    // For a list too long to read as the card opens: the combo's one item by its key ("{0}"),
    // the whole list read on demand. Empty: the list is read at once.
    wxString comboItemSql;
    // CRecSpinCtrl::SetFindOptions formats: {0} the code as a literal, {1} the contains pattern.
    wxString exactFormat;
    wxString partialFormat;
    wxString choiceQueryFormat;
    wxString chooser;
    wxString notFoundKey;
};

// fullServiceList: services are offered besides the kinds of service.
ReservLookupOptions GetReservLookup(ReservLookup lookup, bool fullServiceList = false);
// "%plan_sales_full_service_list%" is "True" in any case.
bool OffersFullServiceList();

// The duration list: key "hh:mm", text the duration's name.
wxString DurationsSql();
// Pay methods: 1 and 4 for an inner sale, all but 4 otherwise.
wxString PayMethodsSql(bool innerSale);

enum class ScannedClient
{
    NotClientCode, // the code does not begin with "%client_prefix%" (case counts)
    NotFound,
    Found,
};
// The client whose card carries the scanned code, by its [Clients].Code.
ScannedClient FindClientByScan(const wxString& code, const wxString& clientPrefix, wxString& clientCode);
// "Клиент с указанным штрих-кодом %s не найден."
wxString ScannedClientNotFoundText(const wxString& code);

struct ClientInfoInput
{
    int clientKey = -1;          // the client combo's key: a client, or an employee for an inner sale
    int programsMode = 0;        // "%discounting_programs%"
    double clientDiscount = 0;   // the document's client discount, a fraction
    int clientCard = 0;          // the client card in force at the card's date, 0 when none
};
// The text of static 1281: the discount line, then the card part; empty without a client.
wxString MakeClientInfo(const ClientInfoInput& input);
