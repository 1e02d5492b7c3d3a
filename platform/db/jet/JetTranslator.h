#pragma once
// Jet SQL in, SQLite SQL out. The translator is pure text: it knows no engine, only the dialect
// the program writes its queries in and the column declarations the database layer relies on.

#include <string>
#include <utility>
#include <vector>

#include "platform/db/FieldType.h"

namespace db {

// What the database tells the translator for the forms that depend on the schema
// (INSERT INTO t SELECT … without a column list is matched by column name, as Jet does).
class SchemaInfo
{
public:
    virtual ~SchemaInfo() = default;
    // The columns of a table or saved query in their declared order; false when no such name.
    virtual bool GetColumns(const std::string& tableUtf8,
                            std::vector<std::pair<std::string, FieldType>>& columns) const = 0;
    virtual bool IsSavedQuery(const std::string& nameUtf8) const { return false; }
};

// Lets the caller put other SQL text (a bound parameter, say) where a criteria text names a
// column. The qualifier is empty for an unqualified name.
class ColumnResolver
{
public:
    virtual ~ColumnResolver() = default;
    virtual bool Resolve(const std::string& qualifier, const std::string& column,
                         std::string& replacementSql) const = 0;
};

enum class TranslationKind
{
    Statement,   // `sql` is one SQLite statement
    Script,      // `statements` run in order, as one unit (e.g. SELECT … INTO with Jet column types)
    DropColumn,  // ALTER TABLE t DROP COLUMN c: the layer rebuilds `table` without `column`
    AlterColumn, // ALTER TABLE t ALTER COLUMN c type: the layer rebuilds `table` with
                 // `columnDefinition` (the SQLite declaration of the column, name included)
};

struct Translation
{
    std::string sql;                      // the statement (the last one for a Script)
    std::vector<FieldType> columnTypeHints; // per result column of a SELECT; Unknown where nothing can be said
    TranslationKind kind = TranslationKind::Statement;
    std::vector<std::string> statements;  // Script: every statement in order (sql is the last)
    std::string table;                    // DropColumn / AlterColumn
    std::string column;
    std::string columnDefinition;
};

// Throws db::Exception (kErrorSyntax with the position, kErrorNotSupported) on text it cannot
// translate. Results are cached by the text; safe to call from several threads.
Translation TranslateJetSql(const std::string& jetUtf8, const SchemaInfo* schema = nullptr);

// A WHERE / Find criteria / ORDER BY text (a comma list of expressions, each with ASC or DESC).
std::string TranslateJetExpression(const std::string& jetExpr, const ColumnResolver* resolver = nullptr);

} // namespace db
