#pragma once
// The price list of chosen products, grouped by the catalogue's group tree and linked to the
// product cards, and the price tags: one filled-in template per product in a grid of cells sized
// in millimetres, whole pages at a time.

#include <wx/string.h>

namespace db {
class Recordset;
}
class CReportComponentsSet;
class CReportEngine;
class CReportTableStylesSet;

// The price columns a price list may show (a column of ProductsQueryNormaRUR).
bool IsPriceListColumn(const wxString& column);

// "PricesList": the parameters ProductList, PriceType, Discount, HaveStock and PlaceID.
int PricesListPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                   CReportTableStylesSet& styles);
// "PricesTable": the parameter ProductList and the constants of the tag's template and sizes.
int PricesTablePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                    CReportTableStylesSet& styles);
