/*
 * Runs single SQL statements on the database given at construction and turns the first field of
 * the first row into a plain type. The typed readers all go through Value, so they share its
 * answer for a query without rows and differ only in the conversion. The free functions prepare
 * computed numbers and dates.
 */
#include "clients/LoyaltySql.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/Conversions.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

ole::Variant LoyaltySql::Value(const wxString& sql) const
{
    db::Recordset recordset(m_database);
    recordset.Open(db::Recordset::OpenType::ForwardOnly, sql, db::ReadOnly | db::ForwardOnlyOption);
    ole::Variant value;
    if (!recordset.IsEOF())
        value = recordset.GetFieldValue(0);
    return value;
}

int LoyaltySql::Int(const wxString& sql) const
{
    return VariantToInt(Value(sql));
}

double LoyaltySql::Double(const wxString& sql) const
{
    return VariantToDouble(Value(sql));
}

bool LoyaltySql::Bool(const wxString& sql) const
{
    return OleVariantToBool(Value(sql));
}

ole::DateTime LoyaltySql::Date(const wxString& sql) const
{
    return VariantToDate(Value(sql));
}

// Looks only at whether a row came back, so a row holding Null or 0 still counts.
bool LoyaltySql::Exists(const wxString& sql) const
{
    db::Recordset recordset(m_database);
    recordset.Open(db::Recordset::OpenType::ForwardOnly, sql, db::ReadOnly | db::ForwardOnlyOption);
    return !recordset.IsEOF();
}

void LoyaltySql::Execute(const wxString& sql) const
{
    m_database.Execute(sql);
}

int TruncateToInt32(double value)
{
    // NaN fails both comparisons below, so it needs its own test. The limits come before the cast
    // because casting an out-of-range double is undefined: 3e9 gives 2147483647, -2.9 gives -2.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int>(value);
}

wxString SqlDateOrNull(const ole::DateTime& date)
{
    return date.IsValid() ? SqlDateLiteral(date) : wxString("Null");
}
