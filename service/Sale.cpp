/*
 * Carries card lines between memory and rows of the Sales table. StoreSale and UpdateSale put the
 * recordset into its add or edit state and then share WriteRow, which fills the columns and
 * commits them. ReadSale goes the other way, and HoldsSale builds on it to compare a row with a
 * line. UpdateSale, ReadSale and HoldsSale work on the current row, so the set must be open and
 * standing on one.
 */
#include "service/Sale.h"

#include <cmath>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"

void CSale::SetProduct(const wxString& articul, const wxString& name)
{
    m_ProductArticul = articul;
    m_ProductName = name;
}

void CSale::SetEmployee(int employeeId, const wxString& name)
{
    m_EmployeeID = employeeId;
    m_EmployeeName = name;
}

void CSalesSet::Open(OpenType type, const wxString& sql, int options)
{
    // The base class is named outright, because a bare Open here would call this same method
    // without end.
    db::Recordset::Open(type, sql, options);
}

void CSalesSet::OpenByNumber(int number, OpenType type, int options)
{
    Open(type, wxString::Format("SELECT * FROM Sales WHERE Number=%d", number), options);
}

// ID and TransferID are not written, so an update leaves the row's link to a stock transfer
// invoice as it was.
void CSalesSet::WriteFields(const CSale& sale)
{
    SetFieldValue("Number", ole::Variant(static_cast<int32_t>(sale.m_Number)));
    // Null is written outright, so that an update also clears a time the row held before.
    if (sale.m_Time.IsNull())
        SetFieldValueNull("Time");
    else
        SetFieldValue("Time", ole::Variant(sale.m_Time));
    if (sale.m_AccountingDate.IsNull())
        SetFieldValueNull("AccountingDate");
    else
        SetFieldValue("AccountingDate", ole::Variant(sale.m_AccountingDate));
    SetFieldValue("ProductArticul", ole::Variant(sale.m_ProductArticul));
    SetFieldValue("Quantity", ole::Variant(sale.m_Quantity));
    // A price of 99.996 goes in as 100.00; Discount is a fraction of the price, so it is passed on
    // unrounded.
    SetFieldValue("SinglePrice", ole::Variant(RoundToKopecks(sale.m_SinglePrice)));
    SetFieldValue("Discount", ole::Variant(sale.m_Discount));
    SetFieldValue("Income", ole::Variant(RoundToKopecks(sale.m_Income)));
    SetFieldValue("CalculationType", ole::Variant(sale.m_CalculationType));
    SetFieldValue("ClientID", ole::Variant(static_cast<int32_t>(sale.m_ClientID)));
    SetFieldValue("EmployeeID", ole::Variant(static_cast<int32_t>(sale.m_EmployeeID)));
    if (sale.m_HasClientEmployee)
        SetFieldValue("ClientEmployeeID", ole::Variant(static_cast<int32_t>(sale.m_ClientEmployeeID)));
    else
        SetFieldValueNull("ClientEmployeeID");
}

bool CSalesSet::StoreSale(const CSale& sale)
{
    try
    {
        AddNew();
        WriteRow(sale);
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, "CSalesSet::StoreSale()", wxString(), __FILE__, __LINE__);
        return false;
    }
}

void CSalesSet::UpdateSale(const CSale& sale)
{
    // Edit comes before WriteRow's try: if it fails, no edit has begun and there is nothing to
    // cancel.
    Edit();
    WriteRow(sale);
}

void CSalesSet::WriteRow(const CSale& sale)
{
    try
    {
        WriteFields(sale);
        Update();
    }
    catch (const db::Exception&)
    {
        CancelUpdate();
        throw;
    }
}

CSale CSalesSet::ReadSale() const
{
    CSale sale;
    sale.m_ID = VariantToInt(GetFieldValue("ID"));
    sale.m_Number = VariantToInt(GetFieldValue("Number"));
    const ole::Variant time = GetFieldValue("Time");
    sale.m_Time = time.IsNull() ? ole::DateTime::Null() : VariantToDate(time);
    const ole::Variant day = GetFieldValue("AccountingDate");
    sale.m_AccountingDate = day.IsNull() ? ole::DateTime::Null() : VariantToDate(day);
    sale.m_ProductArticul = VariantToText(GetFieldValue("ProductArticul"));
    sale.m_Quantity = VariantToDouble(GetFieldValue("Quantity"));
    sale.m_SinglePrice = VariantToDouble(GetFieldValue("SinglePrice"));
    sale.m_Discount = VariantToDouble(GetFieldValue("Discount"));
    sale.m_Income = VariantToDouble(GetFieldValue("Income"));
    sale.m_CalculationType = VariantToText(GetFieldValue("CalculationType"));
    sale.m_ClientID = VariantToInt(GetFieldValue("ClientID"));
    sale.m_EmployeeID = VariantToInt(GetFieldValue("EmployeeID"));
    const ole::Variant servedEmployee = GetFieldValue("ClientEmployeeID");
    // The flag, not the number, tells whether an employee was served; the -1 set below is only a
    // filler, and WriteFields turns a false flag back into Null.
    sale.m_HasClientEmployee = !servedEmployee.IsNull() && !servedEmployee.IsEmpty();
    sale.m_ClientEmployeeID = sale.m_HasClientEmployee ? VariantToInt(servedEmployee) : -1;
    sale.m_TransferID = VariantToInt(GetFieldValue("TransferID"));
    return sale;
}

bool CSalesSet::HoldsSale(const CSale& sale) const
{
    const CSale stored = ReadSale();
    // OLE dates count days, so the tolerance is one second: times 0.4 s apart match, times 2 s
    // apart do not. Two Null times match without being subtracted.
    const bool sameTime = stored.m_Time.IsNull() == sale.m_Time.IsNull() &&
                          (stored.m_Time.IsNull() || std::fabs(stored.m_Time - sale.m_Time) < 1.0 / 86400.0);
    // The sale's sums are rounded as WriteFields rounds them, or a price of 33.333 would never
    // equal its stored 33.33. The served employee's ID counts only under the flag, since a fresh
    // line holds 0 where a read one holds -1.
    return sameTime && stored.m_Number == sale.m_Number && stored.m_ProductArticul == sale.m_ProductArticul &&
           stored.m_Quantity == sale.m_Quantity && stored.m_SinglePrice == RoundToKopecks(sale.m_SinglePrice) &&
           stored.m_Discount == sale.m_Discount && stored.m_Income == RoundToKopecks(sale.m_Income) &&
           stored.m_CalculationType == sale.m_CalculationType && stored.m_ClientID == sale.m_ClientID &&
           stored.m_EmployeeID == sale.m_EmployeeID && stored.m_HasClientEmployee == sale.m_HasClientEmployee &&
           (!sale.m_HasClientEmployee || stored.m_ClientEmployeeID == sale.m_ClientEmployeeID);
}
