#pragma once
// The stock pages of one place: quantities as they stood before a day, their value by the average
// entry price or a catalogue price, the current balances in one measure unit, first-in-first-out
// lots, and the turnover of a period valued by a moving average. Each computes into its work
// table ([TempStockBalanceResults], [TempTurnoverBalance]), which the report's own SQL then shows.
//
// The transfer lines of the place are read once per run and replayed per product in time order
// (equal times in the order the invoices' lines were made). Quantities and prices count in double
// precision. A computation can be stopped with Esc; it then writes no rows and says so.

#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"

namespace db {
class Database;
class Recordset;
}
class CReportComponentsSet;
class CReportEngine;
class CReportTableStylesSet;

// Binds the stock pages to their names in the report engine's handler table; the program calls it
// once at its start, beside the engine's own pages.
void RegisterStockPages();

// The built-in pages (handler contract of the handler table).
int StockBalanceDatePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                         CReportTableStylesSet& styles);
int StockBalanceMiddlePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                           CReportTableStylesSet& styles);
int StockBalanceInOneUnitPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                              CReportTableStylesSet& styles);
int StockBalanceFifoPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                         CReportTableStylesSet& styles);
int StockBalanceFifoDatePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                             CReportTableStylesSet& styles);
int TurnoverBalancePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                        CReportTableStylesSet& styles);

// The valuations of "StockBalanceMiddle" by the name of their price.
enum class StockValuation
{
    AveragePrice,  // "Средняя цена"
    PurchasePrice, // "Закупочная цена"
    SalePrice,     // "Отпускная цена"
};
