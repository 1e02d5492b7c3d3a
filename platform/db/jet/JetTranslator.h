#pragma once
// Jet SQL in, SQLite SQL out. The translator is pure text: it knows no engine, only the dialect
// the program writes its queries in and the column declarations the database layer relies on.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/FieldType.h"

namespace db {

// What the database tells the translator for the forms that depend on the schema: INSERT INTO t
// SELECT … without a column list (Jet matches by column name), the Jet types of a table made by
// SELECT … INTO, the table of an unqualified SET column in a multi-table UPDATE, and whether a
// DISTINCTROW source is a saved query. Translations that asked it are cached only under
// its SchemaVersion().
class SchemaInfo
{
public:
    virtual ~SchemaInfo() = default;
    // The columns of a table or saved query in their declared order; false when no such name.
    virtual bool GetColumns(const std::string& tableUtf8,
                            std::vector<std::pair<std::string, FieldType>>& columns) const = 0;
    virtual bool IsSavedQuery(const std::string& nameUtf8) const { return false; }
    // A saved query whose rows are rows of its tables, each read again by the keys it shows
    // (Translation::plainRows of its own text).
    virtual bool IsPlainQuery(const std::string& nameUtf8) const { return false; }
    // Names the state of the schema these answers come from: a translation that asked them is
    // cached under it and made again once it changes. 0 (the default): never cache such a one.
    virtual uint64_t SchemaVersion() const { return 0; }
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
    Script,      // `statements` run in order as one unit (a multi-table UPDATE that sets columns of
                 // two tables, staging its rows in a temporary table first; SELECT … INTO: the
                 // table with Jet types, then its rows); `sql` holds them all joined by ";\n"
    DropColumn,  // ALTER TABLE t DROP COLUMN c: the layer rebuilds `table` without `column`
    AlterColumn, // ALTER TABLE t ALTER COLUMN c type: the layer rebuilds `table` with
                 // `columnDefinition` (the SQLite declaration of the column, name included)
};

// The temporary table in which a multi-table UPDATE stages the rows it writes and their values.
constexpr const char* kStagedUpdateTable = "jet_update_rows";

// A literal lifted out of a Jet text, to be bound to its parameter.
struct BoundValue
{
    enum class Kind { Integer, Real, Text } kind = Kind::Integer;
    int64_t integer = 0;
    double real = 0.0; // numbers with a point or an exponent, and dates as day numbers
    std::string text;  // UTF-8
};

enum class LiteralMode
{
    Keep, // every literal stays in the SQL text
    // Literals whose value no part of the translation depends on become parameters ?1…?n: a
    // whole operand of a comparison (SET c = … included), an item of IN (…) or VALUES (…), a
    // bound of BETWEEN, in SELECT, INSERT, UPDATE and DELETE only. Texts that differ only in
    // those values then share one translation and one prepared statement. TOP n, ORDER BY and
    // GROUP BY terms, function arguments (Format and DatePart patterns), LIKE patterns and DDL
    // keep theirs, and so do integers outside the 32-bit range (the translator types them
    // otherwise) and values past the 900th (the engine numbers parameters up to 999). Texts
    // with their own ? parameters are left as they are.
    Bind,
};

struct Translation
{
    std::string sql;
    // Per result column of a SELECT: the Jet type of a computed column where it can be told,
    // Unknown for plain column references and where nothing can be said. Empty when the select
    // list has a * (its width is the engine's to tell).
    std::vector<FieldType> columnTypeHints;
    TranslationKind kind = TranslationKind::Statement;
    std::vector<std::string> statements;  // every statement in order (one for a Statement)
    bool changesSchema = false;           // makes, drops or alters a table, index or view
    // A SELECT of one part, without DISTINCT, grouping, aggregates or TOP, over tables and plain
    // saved queries only: each of its rows is a row of its tables, and the keys of those that it
    // shows find it again.
    bool plainRows = false;
    std::string table;                    // DropColumn / AlterColumn
    std::string column;
    std::string columnDefinition;
    // LiteralMode::Bind: the value of each ?n, in order (?1 first); the same literal written
    // twice is one parameter.
    std::vector<BoundValue> parameters;
};

// Names the translator gives in SQLite: every identifier between brackets; Jet's per-table
// index names become "<table>$<index>" (SQLite's index names are per file); unnamed computed
// result columns are named as Jet names them (SumOfIncome, Expr1000, …).

// Throws db::Exception (kErrorSyntax with the position, kErrorNotSupported) on text it cannot
// translate. Results are cached by the text (by its shape without the lifted literals, with
// LiteralMode::Bind); safe to call from several threads.
Translation TranslateJetSql(const std::string& jetUtf8, const SchemaInfo* schema = nullptr,
                            LiteralMode literals = LiteralMode::Keep);

// A WHERE / Find criteria / ORDER BY text (a comma list of expressions, each with ASC or DESC).
std::string TranslateJetExpression(const std::string& jetExpr, const ColumnResolver* resolver = nullptr);

// An ORDER BY text term by term: each term's value (without its collation) and its direction.
struct OrderTerm
{
    std::string sql;
    bool descending = false;
};
std::vector<OrderTerm> TranslateJetOrder(const std::string& jetOrder, const ColumnResolver* resolver = nullptr);

} // namespace db
