#pragma once
// The syntax tree of a Jet SQL text and the parser that builds it. Private to the translator.

#include <memory>
#include <string>
#include <vector>

#include "platform/db/jet/JetTranslator.h"

namespace db::jet {

struct Select;
struct Expr;

// Every walk over a parsed statement (the emitter, type inference, the destructors) recurses as
// deep as the tree is tall: taller statements are refused while they are read, before anything
// can run out of stack. Jet itself refuses far smaller ones ("query is too complex").
constexpr int kMaxHeight = 1000;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind
{
    Number,     // text: the literal as written
    String,     // text: the value
    Null,
    Boolean,    // number: -1 or 0
    Date,       // number: the OLE day number
    Column,     // qualifier (may be empty), text: name ("*" for t.*)
    Star,       // a bare * (Count(*), SELECT *)
    Parameter,  // text: "?" or a name
    Unary,      // text: "-", "+", "NOT"
    Binary,     // text: operator in upper case; args[0], args[1]
    Function,   // text: name as written; args
    Between,    // args: value, low, high; negated
    In,         // args[0] value, args[1..] list, or select; negated
    Like,       // args: value, pattern; negated
    IsNull,     // args[0]; negated for IS NOT NULL
    Exists,     // select
    Subquery,   // select (a scalar value)
};

struct Expr
{
    ExprKind kind = ExprKind::Null;
    std::string text;
    std::string qualifier;
    double number = 0.0;
    bool negated = false;
    bool distinct = false;
    bool parenthesized = false;
    size_t position = 0;
    int parameter = 0; // > 0: a lifted literal (LiteralMode::Bind), written as ?parameter
    int height = 1;    // of the tree below and including this node, subqueries included
    std::vector<ExprPtr> args;
    std::unique_ptr<Select> select;
};

struct TableRef
{
    enum class Kind { Table, Subquery, Join } kind = Kind::Table;
    std::string name;  // Table
    std::string alias;
    std::unique_ptr<Select> select; // Subquery
    std::string joinType;           // Join: INNER, LEFT, RIGHT
    std::unique_ptr<TableRef> left, right;
    ExprPtr on;
    int height = 1;
};
using TableRefPtr = std::unique_ptr<TableRef>;

struct SelectItem
{
    ExprPtr expr;
    std::string alias;
};

struct OrderItem
{
    ExprPtr expr;
    bool descending = false;
    bool explicitDirection = false;
};

struct SelectCore
{
    bool distinct = false;
    bool distinctRow = false;
    long top = -1;
    bool topPercent = false;
    std::vector<SelectItem> items;
    std::string into;
    std::vector<TableRefPtr> from; // the comma list
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct Select
{
    std::vector<SelectCore> cores;
    std::vector<std::string> unionOps; // "UNION" or "UNION ALL" between cores
    std::vector<OrderItem> orderBy;
    int height = 1;
};

struct ColumnDef
{
    std::string name;
    std::string type; // upper case Jet type name
    int size = -1;
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
    std::string constraintName;
    ExprPtr defaultValue;
};

struct TableConstraint
{
    std::string name;
    std::string kind; // PRIMARY, UNIQUE, FOREIGN
    std::vector<std::string> columns;
};

struct SetItem
{
    ExprPtr column; // a Column expression
    ExprPtr value;
};

struct Statement
{
    enum class Kind
    {
        Select, Insert, Update, Delete, CreateTable, CreateIndex, CreateView, DropTable, DropIndex,
        DropView, AlterAdd, AlterAddConstraint, AlterDropColumn, AlterAlterColumn, AlterDropConstraint,
    } kind = Kind::Select;

    std::unique_ptr<Select> select;   // Select, Insert … SELECT, CreateView
    std::string table;                // Insert, CreateTable, CreateIndex, Drop…, Alter…, CreateView
    std::vector<std::string> columns; // Insert column list
    std::vector<std::vector<ExprPtr>> values;
    std::vector<TableRefPtr> from;    // Update targets / Delete source
    std::vector<SetItem> sets;
    ExprPtr where;
    std::string deleteQualifier;      // DELETE t.* FROM …
    std::vector<ColumnDef> columnDefs;
    std::vector<TableConstraint> constraints;
    std::string indexName;
    bool unique = false;
    bool primary = false;
    std::vector<std::pair<std::string, bool>> indexColumns; // name, descending
    // By the index's columns: null for a column, the expression for a computed one (whose name
    // in indexColumns is empty).
    std::vector<ExprPtr> indexExpressions;
};

// The number of arguments Jet takes for a function it knows: empty when `count` is one of them,
// otherwise what is wrong. Names it does not know are the engine's to judge.
std::string ArityProblem(const std::string& function, size_t count);

// Throws db::Exception(kErrorSyntax) naming the byte position of the fault. With
// LiteralMode::Bind the literals LiftLiterals lifts come out numbered as it numbers them, holding
// stand-in values of their kind (0, 0.0, '' or day 0) that no translation reads.
std::unique_ptr<Statement> ParseStatement(const std::string& text, LiteralMode literals = LiteralMode::Keep);

// The literals of a statement that LiteralMode::Bind lifts, and its shape: the text with each of
// them replaced by a mark of its kind, the same for every text that differs only in those values.
struct LiftedLiterals
{
    std::string shape;
    std::vector<BoundValue> values;
};
LiftedLiterals LiftLiterals(const std::string& text);

// A comma list of expressions, each with an optional ASC/DESC (a criteria text is a list of one).
std::vector<OrderItem> ParseExpressionList(const std::string& text);

} // namespace db::jet
