#pragma once
// A fresh encrypted database file in a folder of its own, removed with everything in it.

#include <functional>
#include <memory>

#include "platform/db/Database.h"
#include "tests/support/TempFolder.h"

namespace dbtest {

inline const wxString kPassword = wxString::FromUTF8("test-Пароль-1");

using testsupport::TempFolder;

class DatabaseFixture
{
public:
    DatabaseFixture() : m_path(m_folder.File("salon.mdb")) { m_database = db::Database::Create(m_path, kPassword); }

    db::Database& Db() { return *m_database; }
    const wxString& Path() const { return m_path; }
    const TempFolder& Folder() const { return m_folder; }
    void Reopen()
    {
        m_database.reset();
        m_database = db::Database::Open(m_path, kPassword);
    }

private:
    TempFolder m_folder;
    wxString m_path;
    std::unique_ptr<db::Database> m_database;
};

} // namespace dbtest

#include "platform/db/Recordset.h"

namespace dbtest {

// The first field of the first row, Empty when there is none.
inline ole::Variant Value(db::Database& database, const wxString& sql)
{
    db::Recordset set(database);
    set.Open(db::Recordset::OpenType::ForwardOnly, sql);
    return set.IsEOF() ? ole::Variant() : set.GetFieldValue(0);
}

inline long Number(db::Database& database, const wxString& sql)
{
    const ole::Variant value = Value(database, sql);
    switch (value.GetType())
    {
    case ole::VarType::I2: return value.GetI2();
    case ole::VarType::I4: return value.GetI4();
    case ole::VarType::R8: return static_cast<long>(value.GetR8());
    case ole::VarType::Bool: return value.GetBool() ? -1 : 0;
    default: return -999999;
    }
}

// The error code the action fails with, 0 when it succeeds.
inline int CodeOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const db::Exception& e)
    {
        return e.GetCode();
    }
    return 0;
}

} // namespace dbtest
