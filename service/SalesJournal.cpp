#include "service/SalesJournal.h"

#include <unordered_map>

#include "app/Conversions.h"
#include "app/DocumentLocks.h"
#include "app/MessageText.h"
#include "app/Options.h"
#include "app/TextUtils.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "service/SaleCardDelete.h"

namespace {

// A column of the options without a width gets one it can be seen in.
const int kDefaultColumnWidth = 80;

// The day's bounds as Jet date literals: from its midnight up to (not including) the next one.
wxString DayStart(const ole::DateTime& day)
{
    return SqlDateLiteral(day);
}

wxString DayEnd(const ole::DateTime& day)
{
    return SqlDateLiteral(day + 1.0);
}

wxString FieldText(const db::Recordset& recordset, int field)
{
    return VariantToText(recordset.GetFieldValue(field));
}

std::function<void()>& CardsChangedListener()
{
    static std::function<void()> listener;
    return listener;
}

std::vector<int> WidthsFor(const std::vector<wxString>& names, const wxString& widthsText)
{
    std::vector<int> widths;
    SplitToIntArray(widths, widthsText, ",");
    widths.resize(names.size(), kDefaultColumnWidth);
    return widths;
}

} // namespace

wxString MakeSalesJournalCardsSql(const ole::DateTime& day)
{
    return "SELECT [Number], [Time], [Client], [TotalIncome], [ClientEmployee] FROM [ServicesQuery] WHERE "
           "[Time] >= " + DayStart(day) + " AND [Time] < " + DayEnd(day) +
           " AND [Number] IN (SELECT [ID] FROM [SalesMaster]) ORDER BY [Time], [Number]";
}

wxString MakeSalesJournalLinesSql(const ole::DateTime& day)
{
    return "SELECT [Number], [ImageID], [ProductArticul], [ProductName], [Quantity], [Income], "
           "[EmployeeFullName] FROM [SalesQueryReserv] WHERE [Time] >= " + DayStart(day) + " AND [Time] < " +
           DayEnd(day) + " ORDER BY [Number], [LineNumber], [ID]";
}

std::vector<SalesJournalRow> ReadSalesJournal(db::Database& database, const ole::DateTime& day)
{
    // The lines first, grouped by card, so that each card takes its own without a search.
    std::unordered_map<int, std::vector<SalesJournalRow>> purchases;
    {
        db::Recordset lines(database);
        lines.Open(db::Recordset::OpenType::Snapshot, MakeSalesJournalLinesSql(day), db::ReadOnly);
        for (; !lines.IsEOF(); lines.MoveNext())
        {
            SalesJournalRow row;
            row.number = VariantToInt(lines.GetFieldValue(0));
            row.cells.reserve(6);
            row.cells.push_back(FieldText(lines, 1));
            row.cells.push_back(FieldText(lines, 2));
            row.cells.push_back(FieldText(lines, 3));
            const ole::Variant quantity = lines.GetFieldValue(4);
            row.cells.push_back(quantity.IsNull() ? wxString()
                                                  : wxString::Format("%0.3g", VariantToDouble(quantity)));
            const ole::Variant income = lines.GetFieldValue(5);
            row.cells.push_back(income.IsNull() ? wxString() : wxString::Format("%0.2f", VariantToDouble(income)));
            row.cells.push_back(FieldText(lines, 6));
            purchases[row.number].push_back(std::move(row));
        }
    }

    std::vector<SalesJournalRow> rows;
    db::Recordset cards(database);
    cards.Open(db::Recordset::OpenType::ForwardOnly, MakeSalesJournalCardsSql(day), db::ReadOnly);
    for (; !cards.IsEOF(); cards.MoveNext())
    {
        SalesJournalRow header;
        header.isHeader = true;
        header.number = VariantToInt(cards.GetFieldValue(0));
        // An inner sale names the employee who bought, any other sale its client.
        wxString client = FieldText(cards, 4);
        if (client.empty())
            client = VariantToText(cards.GetFieldValue(2), wxString::FromUTF8(" не указан"));
        const ole::Variant total = cards.GetFieldValue(3);
        header.cells.push_back(wxString::Format("%d", header.number) + "\t" +
                               cards.GetFieldValue(1).GetDate().Format("%d/%m/%y %H:%M") + "\t" + client + "\t" +
                               wxString::Format("%0.2f", total.IsNull() ? 0.0 : VariantToDouble(total)));
        rows.push_back(std::move(header));
        const auto found = purchases.find(rows.back().number);
        if (found == purchases.end())
            continue;
        for (SalesJournalRow& purchase : found->second)
            rows.push_back(std::move(purchase));
        purchases.erase(found);
    }
    return rows;
}

int ParseSalesHeaderNumber(const wxString& headerText)
{
    return TextToInt(headerText.BeforeFirst('\t'));
}

long FindSalesHeaderRow(long row, const std::function<bool(long row)>& isHeader)
{
    for (; row >= 0; --row)
        if (isHeader(row))
            return row;
    return -1;
}

SalesJournalColumns ReadSalesJournalColumns()
{
    SalesJournalColumns columns;
    // "SalesColNames" names the card's header rows, "SalesSubColNames" the purchase rows under
    // them. The two-level list draws its header rows across sub-columns of their own and its
    // purchase rows in the list's columns, so the header captions become the sub-columns.
    SplitQuotedToStringArray(columns.names, ReadOption("SalesSubColNames"), ",");
    columns.widths = WidthsFor(columns.names, ReadOption("SalesSubColWidths"));
    SplitQuotedToStringArray(columns.subNames, ReadOption("SalesColNames"), ",");
    columns.subWidths = WidthsFor(columns.subNames, ReadOption("SalesColWidths"));
    return columns;
}

void ShowSalesJournalDeleteHint()
{
    ui::MessageBox(wxString::FromUTF8("Для удаления записи об обслуживании выделите заголовок этой записи и нажмите "
                                      "клавишу Delete. Для редактирования записи об обслуживании выделите в списке "
                                      "любую покупку, относящуюся к нужной записи об обслуживании и нажмите Enter."),
                   wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

bool DeleteSalesJournalCard(db::Database& database, const wxString& processId, int number,
                            const std::function<bool(int number)>& isOpenHere)
{
    // Deleting a card is editing it: the journal asks the right that opening a card for editing
    // asks, before it asks anything else.
    if (!HasRight("ReservEdit"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    // The lock this instance holds does not keep its own open card from going: the card's window
    // would then save a header that is no longer there.
    if (isOpenHere && isOpenHere(number))
    {
        ui::MessageBox(OpenSaleCardMessage(number), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    if (ui::MessageBox(wxString::FromUTF8("Удалить запись об обслуживании клиента и все связанные с ней покупки ?"),
                       wxString(), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return false;

    const wxString transferred = TransferredLinesMessage(number);
    if (!transferred.empty())
    {
        ui::MessageBox(transferred, wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    CDocumentLocks locks(database, processId);
    return DeleteSaleCardUnderLock(number, locks);
}

void SetSaleCardsChangedListener(std::function<void()> listener)
{
    CardsChangedListener() = std::move(listener);
}

void NotifySaleCardsChanged()
{
    if (const auto& listener = CardsChangedListener())
        listener();
}
