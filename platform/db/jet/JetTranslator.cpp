#include "platform/db/jet/JetTranslator.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/db/Exception.h"
#include "platform/db/jet/JetSyntax.h"
#include "platform/db/jet/JetText.h"

namespace db {

using namespace jet;

namespace {

bool SameName(const std::string& a, const std::string& b)
{
    return CompareText(a.data(), a.size(), b.data(), b.size()) == 0;
}

std::string UpperAscii(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Ident(const std::string& name)
{
    if (name.find(']') != std::string::npos)
        throw Exception(kErrorSyntax, wxString::FromUTF8(("A name cannot contain ']': " + name).c_str()));
    return "[" + name + "]";
}

std::string Quote(const std::string& value)
{
    std::string out = "'";
    for (char c : value) {
        out.push_back(c);
        if (c == '\'')
            out.push_back('\'');
    }
    out.push_back('\'');
    return out;
}

std::string RealLiteral(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    std::string text = buffer;
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

bool IsNumeric(FieldType t)
{
    switch (t) {
    case FieldType::Byte: case FieldType::Integer: case FieldType::Long: case FieldType::Currency:
    case FieldType::Single: case FieldType::Double:
        return true;
    default:
        return false;
    }
}

bool IsText(FieldType t) { return t == FieldType::Text || t == FieldType::Memo; }

FieldType WiderNumber(FieldType a, FieldType b)
{
    auto rank = [](FieldType t) {
        switch (t) {
        case FieldType::Boolean: return 0;
        case FieldType::Byte: return 1;
        case FieldType::Integer: return 2;
        case FieldType::Long: return 3;
        case FieldType::Currency: return 4;
        case FieldType::Single: return 5;
        case FieldType::Double: return 6;
        default: return 7;
        }
    };
    FieldType wider = rank(a) >= rank(b) ? a : b;
    if (wider == FieldType::Boolean || wider == FieldType::Byte)
        wider = FieldType::Integer;
    return wider;
}

// How each Jet function is written in SQLite. An empty sqlName marks a form built in code.
struct FunctionInfo
{
    const char* jetName;
    const char* sqlName;
    int minArgs;
    int maxArgs;
    FieldType result; // Unknown: decided from the arguments
    bool aggregate;
};

const FunctionInfo kFunctions[] = {
    {"IIF", "", 3, 3, FieldType::Unknown, false},
    {"SWITCH", "", 2, 254, FieldType::Unknown, false},
    {"CHOOSE", "", 2, 254, FieldType::Unknown, false},
    {"ISNULL", "", 1, 1, FieldType::Boolean, false},
    {"NZ", "", 1, 2, FieldType::Unknown, false},
    {"COUNT", "count", 1, 1, FieldType::Long, true},
    {"SUM", "sum", 1, 1, FieldType::Unknown, true},
    {"AVG", "avg", 1, 1, FieldType::Double, true},
    {"MIN", "min", 1, 1, FieldType::Unknown, true},
    {"MAX", "max", 1, 1, FieldType::Unknown, true},
    {"FIRST", "jet_first", 1, 1, FieldType::Unknown, true},
    {"LAST", "jet_last", 1, 1, FieldType::Unknown, true},
    {"STDEV", "jet_stdev", 1, 1, FieldType::Double, true},
    {"STDEVP", "jet_stdevp", 1, 1, FieldType::Double, true},
    {"VAR", "jet_var", 1, 1, FieldType::Double, true},
    {"VARP", "jet_varp", 1, 1, FieldType::Double, true},
    {"ABS", "abs", 1, 1, FieldType::Unknown, false},
    {"INT", "jet_int", 1, 1, FieldType::Unknown, false},
    {"FIX", "jet_fix", 1, 1, FieldType::Unknown, false},
    {"ROUND", "jet_round", 1, 2, FieldType::Unknown, false},
    {"SGN", "jet_sgn", 1, 1, FieldType::Integer, false},
    {"SQR", "jet_sqr", 1, 1, FieldType::Double, false},
    {"VAL", "jet_val", 1, 1, FieldType::Double, false},
    {"STR", "jet_str", 1, 1, FieldType::Text, false},
    {"CHR", "jet_chr", 1, 1, FieldType::Text, false},
    {"CHRW", "jet_chrw", 1, 1, FieldType::Text, false},
    {"ASC", "jet_asc", 1, 1, FieldType::Integer, false},
    {"ASCW", "jet_ascw", 1, 1, FieldType::Integer, false},
    {"LEFT", "jet_left", 2, 2, FieldType::Text, false},
    {"RIGHT", "jet_right", 2, 2, FieldType::Text, false},
    {"MID", "jet_mid", 2, 3, FieldType::Text, false},
    {"LEN", "jet_len", 1, 1, FieldType::Long, false},
    {"INSTR", "jet_instr", 2, 4, FieldType::Long, false},
    {"UCASE", "jet_ucase", 1, 1, FieldType::Text, false},
    {"LCASE", "jet_lcase", 1, 1, FieldType::Text, false},
    {"TRIM", "jet_trim", 1, 1, FieldType::Text, false},
    {"LTRIM", "jet_ltrim", 1, 1, FieldType::Text, false},
    {"RTRIM", "jet_rtrim", 1, 1, FieldType::Text, false},
    {"REPLACE", "jet_replace", 3, 3, FieldType::Text, false},
    {"SPACE", "jet_space", 1, 1, FieldType::Text, false},
    {"STRING", "jet_string", 2, 2, FieldType::Text, false},
    {"NOW", "jet_now", 0, 0, FieldType::Date, false},
    {"DATE", "jet_date", 0, 0, FieldType::Date, false},
    {"TIME", "jet_time", 0, 0, FieldType::Date, false},
    {"DATEADD", "jet_dateadd", 3, 3, FieldType::Date, false},
    {"DATEDIFF", "jet_datediff", 3, 4, FieldType::Long, false},
    {"DATEPART", "jet_datepart", 2, 3, FieldType::Integer, false},
    {"DATESERIAL", "jet_dateserial", 3, 3, FieldType::Date, false},
    {"TIMESERIAL", "jet_timeserial", 3, 3, FieldType::Date, false},
    {"DATEVALUE", "jet_datevalue", 1, 1, FieldType::Date, false},
    {"TIMEVALUE", "jet_timevalue", 1, 1, FieldType::Date, false},
    {"YEAR", "jet_year", 1, 1, FieldType::Integer, false},
    {"MONTH", "jet_month", 1, 1, FieldType::Integer, false},
    {"DAY", "jet_day", 1, 1, FieldType::Integer, false},
    {"HOUR", "jet_hour", 1, 1, FieldType::Integer, false},
    {"MINUTE", "jet_minute", 1, 1, FieldType::Integer, false},
    {"SECOND", "jet_second", 1, 1, FieldType::Integer, false},
    {"WEEKDAY", "jet_weekday", 1, 2, FieldType::Integer, false},
    {"CLNG", "jet_clng", 1, 1, FieldType::Long, false},
    {"CINT", "jet_cint", 1, 1, FieldType::Integer, false},
    {"CBYTE", "jet_cbyte", 1, 1, FieldType::Byte, false},
    {"CDBL", "jet_cdbl", 1, 1, FieldType::Double, false},
    {"CSNG", "jet_csng", 1, 1, FieldType::Single, false},
    {"CCUR", "jet_ccur", 1, 1, FieldType::Currency, false},
    {"CSTR", "jet_cstr", 1, 1, FieldType::Text, false},
    {"CDATE", "jet_cdate", 1, 1, FieldType::Date, false},
    {"CVDATE", "jet_cdate", 1, 1, FieldType::Date, false},
    {"CBOOL", "jet_cbool", 1, 1, FieldType::Boolean, false},
    {"FORMAT", "jet_format", 1, 2, FieldType::Text, false},
    {"ISNUMERIC", "jet_isnumeric", 1, 1, FieldType::Boolean, false},
    {"ISDATE", "jet_isdate", 1, 1, FieldType::Boolean, false},
};

const FunctionInfo* FindFunction(const std::string& name)
{
    std::string upper = UpperAscii(name);
    if (!upper.empty() && upper.back() == '$')
        upper.pop_back();
    for (const auto& f : kFunctions)
        if (upper == f.jetName)
            return &f;
    return nullptr;
}

} // namespace

namespace jet {

std::string ArityProblem(const std::string& function, size_t count)
{
    const FunctionInfo* f = FindFunction(function);
    const int n = static_cast<int>(std::min<size_t>(count, 100000));
    if (!f || (n >= f->minArgs && n <= f->maxArgs && (std::strcmp(f->jetName, "SWITCH") != 0 || n % 2 == 0)))
        return std::string();
    return "wrong number of arguments to " + function;
}

} // namespace jet

namespace {

bool IsConditionKind(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Like: case ExprKind::Between: case ExprKind::In: case ExprKind::IsNull:
    case ExprKind::Exists:
        return true;
    case ExprKind::Unary:
        return e.text == "NOT";
    case ExprKind::Binary:
        return e.text == "=" || e.text == "<>" || e.text == "<" || e.text == ">" || e.text == "<=" ||
               e.text == ">=" || e.text == "AND" || e.text == "OR" || e.text == "XOR";
    case ExprKind::Function: {
        const FunctionInfo* f = FindFunction(e.text);
        return f && std::strcmp(f->jetName, "ISNULL") == 0;
    }
    default:
        return false;
    }
}

// Tells the types the schema can (the emitter, while it knows which tables are in reach), and
// keeps each node's type once found, so that inferring every node of a tree costs one pass.
class ColumnTypes
{
public:
    virtual ~ColumnTypes() = default;
    virtual FieldType ColumnType(const Expr& column) const = 0;
    // The type of the first column of a subquery, read in the subquery's own tables.
    virtual FieldType SelectType(const Select& select) = 0;
    virtual FieldType TypeOf(const Expr& e) = 0;
};

FieldType Infer(const Expr& e, ColumnTypes* types = nullptr);

FieldType TypeOfChild(const Expr& e, ColumnTypes* types)
{
    return types ? types->TypeOf(e) : Infer(e, nullptr);
}

FieldType InferSelectFirst(const Select& select, ColumnTypes* types)
{
    if (select.cores.empty() || select.cores[0].items.empty())
        return FieldType::Unknown;
    const auto& item = select.cores[0].items[0];
    if (item.expr->kind == ExprKind::Star)
        return FieldType::Unknown;
    return types ? types->SelectType(select) : Infer(*item.expr, nullptr);
}

// Two values of these types in one column (IIf, Switch, Choose): one type when they agree, a
// Null leaves the other's, numbers widen.
FieldType CommonType(const std::vector<std::pair<FieldType, bool>>& values)
{
    FieldType common = FieldType::Unknown;
    bool first = true;
    for (const auto& [type, isNull] : values) {
        if (isNull)
            continue;
        if (first) {
            common = type;
            first = false;
        } else if (type == common) {
        } else if (IsNumeric(type) && IsNumeric(common)) {
            common = WiderNumber(type, common);
        } else {
            return FieldType::Unknown;
        }
    }
    return common;
}

FieldType Infer(const Expr& e, ColumnTypes* types)
{
    if (e.kind == ExprKind::Column)
        return types ? types->ColumnType(e) : FieldType::Unknown;
    if (IsConditionKind(e))
        return FieldType::Boolean;
    switch (e.kind) {
    case ExprKind::Number: {
        if (e.text.find_first_of(".eE") != std::string::npos)
            return FieldType::Double;
        double v = std::strtod(e.text.c_str(), nullptr);
        return std::fabs(v) <= 2147483647.0 ? FieldType::Long : FieldType::Double;
    }
    case ExprKind::String: return FieldType::Text;
    case ExprKind::Boolean: return FieldType::Boolean;
    case ExprKind::Date: return FieldType::Date;
    case ExprKind::Subquery: return InferSelectFirst(*e.select, types);
    case ExprKind::Unary: {
        FieldType t = TypeOfChild(*e.args[0], types);
        return t == FieldType::Boolean ? FieldType::Integer : t;
    }
    case ExprKind::Binary: {
        FieldType a = TypeOfChild(*e.args[0], types);
        FieldType b = TypeOfChild(*e.args[1], types);
        const std::string& op = e.text;
        if (op == "&")
            return FieldType::Text;
        if (op == "/" || op == "^")
            return FieldType::Double;
        if (op == "\\" || op == "MOD")
            return FieldType::Long;
        if (op == "+" && IsText(a) && IsText(b))
            return FieldType::Text;
        if (op == "+" || op == "-") {
            if (a == FieldType::Date && b == FieldType::Date)
                return op == "-" ? FieldType::Double : FieldType::Date;
            if ((a == FieldType::Date && IsNumeric(b)) || (IsNumeric(a) && b == FieldType::Date))
                return FieldType::Date;
        }
        if ((IsNumeric(a) || a == FieldType::Boolean) && (IsNumeric(b) || b == FieldType::Boolean))
            return WiderNumber(a, b);
        return FieldType::Unknown;
    }
    case ExprKind::Function: {
        const FunctionInfo* f = FindFunction(e.text);
        if (!f)
            return FieldType::Unknown;
        if (f->result != FieldType::Unknown)
            return f->result;
        const std::string name = f->jetName;
        const auto value = [&](size_t i) {
            return std::make_pair(TypeOfChild(*e.args[i], types), e.args[i]->kind == ExprKind::Null);
        };
        if (name == "IIF")
            return CommonType({value(1), value(2)});
        if (name == "SWITCH") {
            std::vector<std::pair<FieldType, bool>> values;
            for (size_t i = 1; i < e.args.size(); i += 2)
                values.push_back(value(i));
            return CommonType(values);
        }
        if (name == "CHOOSE") {
            std::vector<std::pair<FieldType, bool>> values;
            for (size_t i = 1; i < e.args.size(); ++i)
                values.push_back(value(i));
            return CommonType(values);
        }
        if (e.args.empty() || e.args[0]->kind == ExprKind::Star)
            return FieldType::Unknown;
        FieldType a = TypeOfChild(*e.args[0], types);
        if (f->aggregate) {
            // Yes/No values are numbers to the aggregates: a sum of flags counts them.
            if (name == "SUM" && (a == FieldType::Byte || a == FieldType::Integer || a == FieldType::Boolean))
                return FieldType::Long;
            if (a == FieldType::Boolean)
                return FieldType::Integer;
            return a;
        }
        if (name == "INT" || name == "FIX" || name == "ROUND" || name == "ABS")
            return a == FieldType::Boolean ? FieldType::Integer : (IsNumeric(a) || a == FieldType::Date ? a : FieldType::Unknown);
        return a;
    }
    default:
        return FieldType::Unknown;
    }
}

// Result column names Jet gives to unnamed expressions: SumOfX for an aggregate of a column,
// Expr1000, Expr1001 … otherwise.
std::string JetColumnName(const Expr& e, int& exprCounter)
{
    if (e.kind == ExprKind::Function && e.args.size() == 1 && e.args[0]->kind == ExprKind::Column) {
        const FunctionInfo* f = FindFunction(e.text);
        if (f && f->aggregate) {
            std::string name = f->jetName;
            std::string pretty = name.substr(0, 1) + std::string(name.begin() + 1, name.end());
            for (size_t i = 1; i < pretty.size(); ++i)
                pretty[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(pretty[i])));
            if (name == "STDEV") pretty = "StDev";
            if (name == "STDEVP") pretty = "StDevP";
            if (name == "VARP") pretty = "VarP";
            return pretty + "Of" + e.args[0]->text;
        }
    }
    return "Expr" + std::to_string(1000 + exprCounter++);
}

void CollectTables(const TableRef& ref, std::vector<const TableRef*>& tables);
std::string DeclaredName(const TableRef& ref);

// The column references of an expression; false when it holds a subquery or an aggregate.
bool CollectColumns(const Expr& e, std::vector<const Expr*>& columns)
{
    if (e.select)
        return false;
    if (e.kind == ExprKind::Column) {
        columns.push_back(&e);
        return true;
    }
    if (e.kind == ExprKind::Function) {
        const FunctionInfo* f = FindFunction(e.text);
        if (f && f->aggregate)
            return false;
    }
    for (const auto& a : e.args)
        if (!CollectColumns(*a, columns))
            return false;
    return true;
}

bool EndsWithQuery(const std::string& name)
{
    return name.size() > 5 && SameName(name.substr(name.size() - 5), "Query");
}

class Emitter : public ColumnTypes
{
public:
    Emitter(const SchemaInfo* schema, const ColumnResolver* resolver) : m_schema(schema), m_resolver(resolver) {}

    bool UsedSchema() const { return m_usedSchema; }
    // The types of the result columns of the last top-level select written.
    const std::vector<FieldType>& Hints() const { return m_hints; }

    // Tables in reach of the expressions being written, innermost last.
    void PushScope(const std::vector<const TableRef*>& tables) { m_scopes.push_back(tables); }
    void PopScope() { m_scopes.pop_back(); }

    FieldType ColumnType(const Expr& column) const override
    {
        if (column.text == "*")
            return FieldType::Unknown;
        for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope) {
            bool unknownTable = false;
            for (const TableRef* t : *scope) {
                if (!column.qualifier.empty() && !SameName(DeclaredName(*t), column.qualifier))
                    continue;
                FieldType type = FieldType::Unknown;
                bool found = false;
                if (t->kind == TableRef::Kind::Table) {
                    if (!m_schema)
                        unknownTable = true;
                    else
                        found = TypeIn(t->name, column.text, type);
                } else if (t->kind == TableRef::Kind::Subquery) {
                    bool known = true;
                    found = const_cast<Emitter*>(this)->DerivedColumnType(*t->select, column.text, type, known);
                    unknownTable = unknownTable || !known;
                }
                if (found)
                    return type;
                if (!column.qualifier.empty())
                    return FieldType::Unknown;
            }
            if (unknownTable)
                return FieldType::Unknown; // it may come from a table nothing is known about
        }
        return FieldType::Unknown;
    }

    FieldType TypeOf(const Expr& e) override
    {
        auto found = m_types.find(&e);
        if (found != m_types.end())
            return found->second;
        const FieldType type = Infer(e, this);
        m_types.emplace(&e, type);
        return type;
    }

    FieldType SelectType(const Select& select) override
    {
        const SelectCore& core = select.cores.front();
        std::vector<const TableRef*> reach;
        for (const auto& ref : core.from)
            CollectTables(*ref, reach);
        PushScope(reach);
        const FieldType type = TypeOf(*core.items.front().expr);
        PopScope();
        return type;
    }

    // The name Jet gives each result column of a select's first part, in order; empty for a *.
    static std::vector<std::string> OutputNames(const SelectCore& core)
    {
        std::vector<std::string> names;
        int exprCounter = 0;
        for (const auto& item : core.items) {
            const Expr& e = *item.expr;
            if (!item.alias.empty())
                names.push_back(item.alias);
            else if (e.kind == ExprKind::Star || (e.kind == ExprKind::Column && e.text == "*"))
                names.emplace_back();
            else if (e.kind == ExprKind::Column)
                names.push_back(e.text);
            else
                names.push_back(JetColumnName(e, exprCounter));
        }
        return names;
    }

    // The hints of a select list with its * items replaced by the columns they stand for, one
    // each; false when the width of one cannot be told.
    bool ExpandStars(const SelectCore& core, std::vector<FieldType>& hints)
    {
        if (hints.size() != core.items.size())
            return false;
        std::vector<const TableRef*> reach;
        for (const auto& ref : core.from)
            CollectTables(*ref, reach);
        std::vector<FieldType> expanded;
        for (size_t i = 0; i < core.items.size(); ++i) {
            const Expr& e = *core.items[i].expr;
            if (e.kind != ExprKind::Star && !(e.kind == ExprKind::Column && e.text == "*")) {
                expanded.push_back(hints[i]);
                continue;
            }
            for (const TableRef* t : reach)
                if ((e.kind == ExprKind::Star || SameName(DeclaredName(*t), e.qualifier)) && !ColumnsOf(*t, expanded))
                    return false;
        }
        hints = std::move(expanded);
        return true;
    }

    bool ColumnsOf(const TableRef& table, std::vector<FieldType>& types)
    {
        if (table.kind == TableRef::Kind::Table) {
            std::vector<std::pair<std::string, FieldType>> columns;
            m_usedSchema = m_usedSchema || m_schema;
            if (!m_schema || !m_schema->GetColumns(table.name, columns))
                return false;
            for (const auto& c : columns)
                types.push_back(c.second);
            return true;
        }
        const SelectCore& core = table.select->cores.front();
        std::vector<const TableRef*> reach;
        for (const auto& ref : core.from)
            CollectTables(*ref, reach);
        std::vector<FieldType> hints;
        PushScope(reach);
        for (const auto& item : core.items)
            hints.push_back(item.expr->kind == ExprKind::Star ? FieldType::Unknown : TypeOf(*item.expr));
        PopScope();
        if (!ExpandStars(core, hints))
            return false;
        types.insert(types.end(), hints.begin(), hints.end());
        return true;
    }

    // A column of a derived table, typed in the derived select's own tables; `known` is false
    // when the name may hide behind one of its *.
    bool DerivedColumnType(const Select& select, const std::string& column, FieldType& type, bool& known)
    {
        const SelectCore& core = select.cores.front();
        const std::vector<std::string> names = OutputNames(core);
        std::vector<const TableRef*> reach;
        for (const auto& ref : core.from)
            CollectTables(*ref, reach);
        known = true;
        for (size_t i = 0; i < names.size(); ++i) {
            if (!names[i].empty()) {
                if (!SameName(names[i], column))
                    continue;
                PushScope(reach);
                type = TypeOf(*core.items[i].expr);
                PopScope();
                return true;
            }
            // A * of the derived select: the column of one of its tables.
            const Expr& star = *core.items[i].expr;
            Expr probe;
            probe.kind = ExprKind::Column;
            probe.text = column;
            for (const TableRef* t : reach) {
                if (star.kind == ExprKind::Column && !SameName(DeclaredName(*t), star.qualifier))
                    continue;
                probe.qualifier = DeclaredName(*t);
                PushScope(reach);
                type = ColumnType(probe);
                PopScope();
                if (type != FieldType::Unknown)
                    return true;
            }
            known = false;
        }
        return false;
    }

    bool UsedResolver() const { return m_usedResolver; }

    void PushRename(const std::string& from, const std::string& to) { m_renames.emplace_back(from, to); }
    // The alias one table reference is written with, whatever the text gave it.
    void AliasTarget(const TableRef* target, const std::string& alias)
    {
        m_aliasedTarget = target;
        m_targetAlias = alias;
    }
    void PopRename() { m_renames.pop_back(); }

    // ---- expressions ----
    std::string Value(const Expr& e)
    {
        if (e.parameter > 0)
            return "?" + std::to_string(e.parameter);
        if (IsConditionKind(e))
            return "(-(" + Condition(e) + "))";
        switch (e.kind) {
        case ExprKind::Number: return e.text;
        case ExprKind::String: return Quote(e.text);
        case ExprKind::Null: return "NULL";
        case ExprKind::Boolean: return e.number != 0 ? "-1" : "0";
        case ExprKind::Date: return RealLiteral(e.number);
        case ExprKind::Parameter: return e.text;
        case ExprKind::Star: return "*";
        case ExprKind::Column: return Column(e);
        case ExprKind::Subquery: return ScalarSubquery(*e.select);
        case ExprKind::Unary:
            return "(-" + Value(*e.args[0]) + ")";
        case ExprKind::Binary: return BinaryValue(e);
        case ExprKind::Function: return FunctionValue(e);
        default: break;
        }
        throw Exception(kErrorSyntax, "Unexpected expression");
    }

    std::string Condition(const Expr& e)
    {
        switch (e.kind) {
        case ExprKind::Unary:
            if (e.text == "NOT")
                return "(NOT " + Condition(*e.args[0]) + ")";
            break;
        case ExprKind::Binary:
            if (e.text == "AND" || e.text == "OR") {
                // One level of parentheses for a whole chain: the engine's parser nests only so deep.
                std::vector<const Expr*> operands;
                GatherChain(e, operands);
                std::string out = "(";
                for (size_t i = 0; i < operands.size(); ++i)
                    out += (i ? " " + e.text + " " : std::string()) + Condition(*operands[i]);
                return out + ")";
            }
            if (e.text == "XOR")
                return "(" + Truth(*e.args[0]) + " <> " + Truth(*e.args[1]) + ")";
            if (e.text == "=" || e.text == "<>" || e.text == "<" || e.text == ">" || e.text == "<=" || e.text == ">=")
                return "(" + Value(*e.args[0]) + " " + e.text + " " + Value(*e.args[1]) +
                       Collate(*e.args[0], *e.args[1]) + ")";
            break;
        case ExprKind::Like:
            return std::string(e.negated ? "(NOT " : "(") + "jet_like(" + Value(*e.args[0]) + ", " +
                   Value(*e.args[1]) + "))";
        case ExprKind::Between:
            return "(" + Value(*e.args[0]) + (e.negated ? " NOT" : "") + " BETWEEN " + Value(*e.args[1]) +
                   Collate(*e.args[0], *e.args[1]) + " AND " + Value(*e.args[2]) + ")";
        case ExprKind::In: {
            std::string left = Value(*e.args[0]);
            if (e.args[0]->kind != ExprKind::Column && IsText(TypeOf(*e.args[0])))
                left += " COLLATE JETTEXT";
            std::string out = "(" + left + (e.negated ? " NOT IN (" : " IN (");
            if (e.select) {
                out += SelectSql(*e.select);
            } else {
                for (size_t i = 1; i < e.args.size(); ++i) {
                    if (i > 1)
                        out += ", ";
                    out += Value(*e.args[i]);
                }
            }
            return out + "))";
        }
        case ExprKind::IsNull:
            return "(" + Value(*e.args[0]) + (e.negated ? " IS NOT NULL)" : " IS NULL)");
        case ExprKind::Exists:
            return "(EXISTS (" + SelectSql(*e.select) + "))";
        case ExprKind::Function:
            if (IsConditionKind(e)) {
                CheckArgs(e, 1, 1);
                return "(" + Value(*e.args[0]) + " IS NULL)";
            }
            break;
        default:
            break;
        }
        return Value(e);
    }

    // 1 or 0 for any operand, so that -1 and 1 both count as true.
    std::string Truth(const Expr& e)
    {
        if (IsConditionKind(e))
            return "(" + Condition(e) + ")";
        return "(" + Value(e) + " <> 0)";
    }

    // Text compared with text that carries no column collation still compares as Jet does.
    std::string Collate(const Expr& a, const Expr& b)
    {
        if (a.kind == ExprKind::Column || b.kind == ExprKind::Column)
            return std::string();
        if (IsText(TypeOf(a)) || IsText(TypeOf(b)))
            return " COLLATE JETTEXT";
        return std::string();
    }

    std::string SortTerm(const Expr& e)
    {
        std::string out = Value(e);
        if (e.kind != ExprKind::Column && e.kind != ExprKind::String && IsText(TypeOf(e)))
            out += " COLLATE JETTEXT";
        return out;
    }

    std::string Column(const Expr& e)
    {
        if (m_resolver && e.text != "*") {
            std::string replacement;
            if (m_resolver->Resolve(e.qualifier, e.text, replacement)) {
                m_usedResolver = true;
                return replacement;
            }
        }
        std::string out;
        if (!e.qualifier.empty())
            out = Ident(Qualifier(e.qualifier)) + ".";
        return out + (e.text == "*" ? "*" : Ident(e.text));
    }

    std::string Qualifier(const std::string& written) const
    {
        for (auto it = m_renames.rbegin(); it != m_renames.rend(); ++it)
            if (SameName(it->first, written))
                return it->second;
        return written;
    }

    void CheckArgs(const Expr& e, int minArgs, int maxArgs)
    {
        int n = static_cast<int>(e.args.size());
        if (n < minArgs || n > maxArgs)
            throw Exception(kErrorSyntax,
                            wxString::FromUTF8(("Wrong number of arguments to " + e.text + " at position " +
                                                std::to_string(e.position + 1)).c_str()));
    }

    void CollectConcat(const Expr& e, std::vector<const Expr*>& parts)
    {
        if (e.kind == ExprKind::Binary && e.text == "&") {
            CollectConcat(*e.args[0], parts);
            CollectConcat(*e.args[1], parts);
        } else {
            parts.push_back(&e);
        }
    }

    std::string BinaryValue(const Expr& e)
    {
        const std::string& op = e.text;
        if (op == "&") {
            std::vector<const Expr*> parts;
            CollectConcat(e, parts);
            // The engine takes at most 127 arguments to a function: a longer chain goes in parts,
            // each the first argument of the next.
            constexpr size_t kPartsPerCall = 100;
            std::string out;
            for (size_t i = 0; i < parts.size(); ++i) {
                if (i % kPartsPerCall == 0)
                    out = i ? "jet_concat(" + out + ")" : std::string();
                if (!out.empty())
                    out += ", ";
                out += TextValue(*parts[i]);
            }
            return "jet_concat(" + out + ")";
        }
        std::string a = Value(*e.args[0]);
        std::string b = Value(*e.args[1]);
        // A chain (a + b + c) needs no parentheses around its left part: the engine's parser
        // nests only so deep.
        const std::string outer = InfixOperator(e), inner = InfixOperator(*e.args[0]);
        if (!outer.empty() && !inner.empty() && (inner == "||" || (inner == "*" && outer != "||") ||
                                                 ((inner == "+" || inner == "-") && (outer == "+" || outer == "-"))))
            a = a.substr(1, a.size() - 2);
        if (op == "+") {
            FieldType ta = TypeOf(*e.args[0]);
            FieldType tb = TypeOf(*e.args[1]);
            if (IsNumeric(ta) || IsNumeric(tb) || ta == FieldType::Date || tb == FieldType::Date ||
                ta == FieldType::Boolean || tb == FieldType::Boolean)
                return "(" + a + " + " + b + ")";
            if (IsText(ta) && IsText(tb))
                return "(" + a + " || " + b + ")";
            return "jet_add(" + a + ", " + b + ")";
        }
        if (op == "-" || op == "*")
            return "(" + a + " " + op + " " + b + ")";
        if (op == "/")
            return "(CAST(" + a + " AS REAL) / " + b + ")";
        if (op == "\\")
            return "jet_intdiv(" + a + ", " + b + ")";
        if (op == "MOD")
            return "jet_mod(" + a + ", " + b + ")";
        if (op == "^")
            return "jet_pow(" + a + ", " + b + ")";
        throw Exception(kErrorSyntax, wxString::FromUTF8(("Unknown operator " + op).c_str()));
    }

    // The engine's operator a binary node is written with between its operands in parentheses,
    // empty when it is written otherwise (a function call).
    std::string InfixOperator(const Expr& e)
    {
        if (e.kind != ExprKind::Binary || e.parameter > 0)
            return std::string();
        if (e.text == "-" || e.text == "*")
            return e.text;
        if (e.text != "+")
            return std::string();
        const FieldType ta = TypeOf(*e.args[0]), tb = TypeOf(*e.args[1]);
        if (IsNumeric(ta) || IsNumeric(tb) || ta == FieldType::Date || tb == FieldType::Date ||
            ta == FieldType::Boolean || tb == FieldType::Boolean)
            return "+";
        return IsText(ta) && IsText(tb) ? "||" : std::string();
    }

    // The operands of a chain of one associative operator (AND, OR), in order.
    static void GatherChain(const Expr& e, std::vector<const Expr*>& operands)
    {
        for (const auto& a : e.args) {
            if (a->kind == ExprKind::Binary && a->text == e.text && a->parameter == 0)
                GatherChain(*a, operands);
            else
                operands.push_back(a.get());
        }
    }

    // A value turned into text as Jet does it: a date reads as the date, not its day number.
    std::string TextValue(const Expr& e)
    {
        if (TypeOf(e) == FieldType::Date)
            return "jet_datetext(" + Value(e) + ")";
        return Value(e);
    }

    std::string Args(const Expr& e, size_t from = 0)
    {
        std::string out;
        for (size_t i = from; i < e.args.size(); ++i) {
            if (i > from)
                out += ", ";
            out += Value(*e.args[i]);
        }
        return out;
    }

    std::string FunctionValue(const Expr& e)
    {
        const FunctionInfo* f = FindFunction(e.text);
        if (!f) // an unknown name reaches the engine, which names it in its error
            return Ident(e.text) + "(" + Args(e) + ")";
        CheckArgs(e, f->minArgs, f->maxArgs);
        std::string name = f->jetName;
        if (name == "IIF")
            return "(CASE WHEN " + Condition(*e.args[0]) + " THEN " + Value(*e.args[1]) + " ELSE " +
                   Value(*e.args[2]) + " END)";
        if (name == "SWITCH") { // the value after the first true condition, Null when none is
            std::string out = "(CASE";
            for (size_t i = 0; i + 1 < e.args.size(); i += 2)
                out += " WHEN " + Condition(*e.args[i]) + " THEN " + Value(*e.args[i + 1]);
            return out + " END)";
        }
        if (name == "CHOOSE") { // the index-th value (the index rounded), Null outside the list
            std::string out = "(CASE jet_round(" + Value(*e.args[0]) + ")";
            for (size_t i = 1; i < e.args.size(); ++i)
                out += " WHEN " + std::to_string(i) + " THEN " + Value(*e.args[i]);
            return out + " END)";
        }
        if (name == "CSTR" || (name == "FORMAT" && e.args.size() == 1))
            return "jet_cstr(" + TextValue(*e.args[0]) + ")";
        if (name == "NZ")
            return "coalesce(" + Value(*e.args[0]) + ", " + (e.args.size() > 1 ? Value(*e.args[1]) : "''") + ")";
        std::string out = std::string(f->sqlName) + "(";
        if (e.distinct)
            out += "DISTINCT ";
        return out + Args(e) + ")";
    }

    // ---- SELECT ----
    // valueAlias names the first column (a scalar subquery read through jet_single).
    std::string SelectSql(const Select& select, bool nameColumns = false, const char* valueAlias = nullptr)
    {
        const bool outermost = m_selectDepth++ == 0;
        std::string out;
        std::string rows; // the query without its order, to count for TOP n PERCENT
        const SelectCore& first = select.cores.front();
        const long limit = first.top;
        const bool percent = first.topPercent;
        // Jet's TOP n also gives the rows that tie with the n-th in the order.
        TopTies ties;
        const bool withTies = limit > 0 && PlanTies(select, ties);
        for (size_t i = 0; i < select.cores.size(); ++i) {
            if (i)
                out += " " + select.unionOps[i - 1] + " ";
            CoreExtras extras;
            extras.valueAlias = i == 0 ? valueAlias : nullptr;
            extras.ties = withTies ? &ties : nullptr;
            std::string coreSql = CoreSql(select.cores[i], nameColumns && i == 0, outermost && i == 0, &extras);
            out += coreSql;
            rows += (i ? " " + select.unionOps[i - 1] + " " : std::string()) + coreSql;
        }
        if (!select.orderBy.empty()) {
            out += " ORDER BY ";
            for (size_t i = 0; i < select.orderBy.size(); ++i) {
                if (i)
                    out += ", ";
                out += SortTerm(*select.orderBy[i].expr);
                if (select.orderBy[i].descending)
                    out += " DESC";
            }
        }
        --m_selectDepth;
        if (withTies)
            return out;
        if (limit >= 0 && percent) // a part of a row counts as a whole one
            out += " LIMIT (SELECT (count(*) * " + std::to_string(limit) + " + 99) / 100 FROM (" + rows + "))";
        else if (limit >= 0)
            out += " LIMIT " + std::to_string(limit);
        return out;
    }

    // What TOP n with an ORDER BY needs to keep the tied rows: the order's terms written as
    // expressions of the FROM tables (an ordinal or an alias stands for its select item).
    struct TopTies
    {
        long count = 0;
        bool percent = false;
        std::vector<const Expr*> terms;
        std::vector<bool> descending;
    };

    bool PlanTies(const Select& select, TopTies& ties)
    {
        const SelectCore& core = select.cores.front();
        if (select.orderBy.empty() || select.cores.size() != 1 || core.distinct)
            return false;
        ties.count = core.top;
        ties.percent = core.topPercent;
        for (const OrderItem& item : select.orderBy) {
            const Expr* term = item.expr.get();
            if (term->kind == ExprKind::Number && term->parameter == 0) {
                const long ordinal = std::strtol(term->text.c_str(), nullptr, 10);
                if (ordinal < 1 || ordinal > static_cast<long>(core.items.size()) ||
                    core.items[ordinal - 1].expr->kind == ExprKind::Star)
                    return false;
                term = core.items[ordinal - 1].expr.get();
            } else if (term->kind == ExprKind::Column && term->qualifier.empty()) {
                for (const auto& selected : core.items)
                    if (!selected.alias.empty() && SameName(selected.alias, term->text) &&
                        selected.expr->kind != ExprKind::Column)
                        term = selected.expr.get();
            }
            ties.terms.push_back(term);
            ties.descending.push_back(item.descending);
        }
        return true;
    }

    // How CoreSql may write a core otherwise than as it stands.
    struct CoreExtras
    {
        const char* valueAlias = nullptr;
        const TopTies* ties = nullptr;    // keep the rows up to the n-th and those tied with it
        const std::vector<const Expr*>* items = nullptr; // these instead of the select list
        const char* itemsSql = nullptr;   // or this text
        const TopTies* order = nullptr;   // then ORDER BY these terms
        std::string tail;                 // and this after all
    };

    // The condition that keeps a row of a core when it does not come after the n-th row: each
    // order term is compared with the n-th row's value, read by a subquery of the same core (in
    // the WHERE, so that a correlated subquery may hold it too, which a LIMIT cannot).
    std::string TiesCondition(const SelectCore& core, const TopTies& ties)
    {
        std::string offset = std::to_string(ties.count - 1);
        if (ties.percent) {
            CoreExtras all;
            all.itemsSql = "1";
            offset = "((SELECT count(*) FROM (" + CoreSql(core, false, false, &all) + ")) * " +
                     std::to_string(ties.count) + " + 99) / 100 - 1";
        }
        const auto nth = [&](const char* itemsSql, const std::vector<const Expr*>* items) {
            CoreExtras extras;
            extras.itemsSql = itemsSql;
            extras.items = items;
            extras.order = &ties;
            extras.tail = " LIMIT 1 OFFSET " + offset;
            return "(" + CoreSql(core, false, false, &extras) + ")";
        };
        std::string notAfter, equalSoFar;
        for (size_t i = 0; i < ties.terms.size(); ++i) {
            const std::vector<const Expr*> term{ties.terms[i]};
            const std::string key = nth(nullptr, &term);
            const std::string value = Value(*ties.terms[i]);
            // Null sorts first; texts compare without case.
            const std::string before =
                ties.descending[i]
                    ? "(" + value + " IS NOT NULL AND (" + key + " IS NULL OR " + value + " > " + key + " COLLATE JETTEXT))"
                    : "(" + key + " IS NOT NULL AND (" + value + " IS NULL OR " + value + " < " + key + " COLLATE JETTEXT))";
            const std::string equal = "(" + value + " = " + key + " COLLATE JETTEXT OR (" + value + " IS NULL AND " +
                                      key + " IS NULL))";
            notAfter += (notAfter.empty() ? "" : " OR ") + (equalSoFar.empty() ? before : "(" + equalSoFar + " AND " + before + ")");
            equalSoFar += (equalSoFar.empty() ? "" : " AND ") + equal;
        }
        notAfter += " OR (" + equalSoFar + ")";
        // Fewer rows than n: every row stays.
        return "(" + nth("1", nullptr) + " IS NULL OR " + notAfter + ")";
    }

    // A subquery read as a value gives at most one row in Jet; more is an error, not the first.
    std::string ScalarSubquery(const Select& select)
    {
        const SelectCore& core = select.cores.front();
        if (core.items.empty() || core.items.front().expr->kind == ExprKind::Star || AtMostOneRow(select))
            return "(" + SelectSql(select) + ")";
        return "(SELECT jet_single([jet_value]) FROM (" + SelectSql(select, false, "jet_value") + "))";
    }

    static bool HasAggregate(const Expr& e)
    {
        if (e.kind == ExprKind::Function) {
            const FunctionInfo* f = FindFunction(e.text);
            if (f && f->aggregate)
                return true;
        }
        for (const auto& a : e.args)
            if (HasAggregate(*a))
                return true;
        return false;
    }

    static bool AtMostOneRow(const Select& select)
    {
        if (select.cores.size() != 1)
            return false;
        const SelectCore& core = select.cores.front();
        if (core.from.empty() || core.top == 0 || (core.top == 1 && !core.topPercent && select.orderBy.empty()))
            return true;
        if (!core.groupBy.empty())
            return false;
        return std::any_of(core.items.begin(), core.items.end(),
                           [](const SelectItem& item) { return HasAggregate(*item.expr); });
    }

    // Names an inner table reference declares, for hiding outer renames inside it.
    void DeclaredNames(const TableRef& ref, std::vector<std::string>& names)
    {
        if (ref.kind == TableRef::Kind::Join) {
            DeclaredNames(*ref.left, names);
            DeclaredNames(*ref.right, names);
        } else if (!ref.alias.empty()) {
            names.push_back(ref.alias);
        } else if (ref.kind == TableRef::Kind::Table) {
            names.push_back(ref.name);
        }
    }

    std::string CoreSql(const SelectCore& core, bool nameColumns, bool keepHints, const CoreExtras* extras = nullptr)
    {
        const CoreExtras none;
        if (!extras)
            extras = &none;
        // A name declared here hides an outer alias of the same spelling; an unaliased table
        // whose name is how an outer alias is reached gets an alias of its own.
        size_t renamesBefore = m_renames.size();
        std::vector<std::string> names;
        for (const auto& ref : core.from)
            DeclaredNames(*ref, names);
        for (const auto& name : names) {
            bool shadowsTarget = false;
            for (size_t k = 0; k < renamesBefore; ++k)
                if (SameName(m_renames[k].second, name) && !SameName(m_renames[k].first, name))
                    shadowsTarget = true;
            if (shadowsTarget) {
                std::string alias = "jet_" + std::to_string(++m_aliasCounter);
                m_renames.emplace_back(name, alias);
            } else {
                m_renames.emplace_back(name, name);
            }
        }

        std::vector<const TableRef*> reach;
        for (const auto& ref : core.from)
            CollectTables(*ref, reach);
        PushScope(reach);
        std::string out = "SELECT ";
        if (core.distinct)
            out += "DISTINCT ";
        int exprCounter = 0;
        if (keepHints)
            m_hints.clear();
        if (extras->itemsSql) {
            out += extras->itemsSql;
        } else if (extras->items) {
            for (size_t i = 0; i < extras->items->size(); ++i)
                out += (i ? ", " : "") + Value(*(*extras->items)[i]);
        }
        for (size_t i = 0; i < core.items.size() && !extras->itemsSql && !extras->items; ++i) {
            if (i)
                out += ", ";
            const SelectItem& item = core.items[i];
            if (keepHints)
                m_hints.push_back(item.expr->kind == ExprKind::Star ? FieldType::Unknown : TypeOf(*item.expr));
            if (item.expr->kind == ExprKind::Star) {
                out += "*";
                continue;
            }
            std::string value = Value(*item.expr);
            bool isColumn = item.expr->kind == ExprKind::Column;
            if (!isColumn && item.expr->kind != ExprKind::String && IsText(TypeOf(*item.expr)))
                value = "(" + value + " COLLATE JETTEXT)";
            out += value;
            if (i == 0 && extras->valueAlias)
                out += " AS " + Ident(extras->valueAlias);
            else if (!item.alias.empty())
                out += " AS " + Ident(item.alias);
            else if (nameColumns && !isColumn)
                out += " AS " + Ident(JetColumnName(*item.expr, exprCounter));
        }
        if (!core.from.empty()) {
            out += " FROM ";
            for (size_t i = 0; i < core.from.size(); ++i) {
                if (i)
                    out += ", ";
                out += TableSql(*core.from[i], false);
            }
        }
        std::string rowGroups = core.distinctRow && core.groupBy.empty() && !core.having ? DistinctRowGroups(core) : "";
        const bool grouped = !rowGroups.empty() || !core.groupBy.empty() || core.having;
        const std::string ties = extras->ties ? TiesCondition(core, *extras->ties) : std::string();
        if (core.where || (!ties.empty() && !grouped)) {
            out += " WHERE ";
            if (core.where)
                out += Condition(*core.where);
            if (!ties.empty() && !grouped)
                out += core.where ? " AND " + ties : ties;
        }
        if (!rowGroups.empty())
            out += " GROUP BY " + rowGroups;
        if (!core.groupBy.empty()) {
            out += " GROUP BY ";
            for (size_t i = 0; i < core.groupBy.size(); ++i) {
                if (i)
                    out += ", ";
                out += SortTerm(*core.groupBy[i]);
            }
        }
        if (core.having || (!ties.empty() && grouped)) {
            out += " HAVING ";
            if (core.having)
                out += Condition(*core.having);
            if (!ties.empty() && grouped)
                out += core.having ? " AND " + ties : ties;
        }
        if (extras->order) {
            // Written here, in this core's own names: a copy of the core read inside it.
            out += " ORDER BY ";
            for (size_t i = 0; i < extras->order->terms.size(); ++i)
                out += (i ? ", " : "") + SortTerm(*extras->order->terms[i]) + (extras->order->descending[i] ? " DESC" : "");
        }
        out += extras->tail;
        m_renames.resize(renamesBefore);
        PopScope();
        return out;
    }

    // DISTINCTROW drops repeats of whole source rows: it matters only when the columns come from
    // some of the joined tables, and then one row per row of those tables is what it gives.
    std::string DistinctRowGroups(const SelectCore& core)
    {
        std::vector<const TableRef*> tables;
        for (const auto& ref : core.from)
            CollectTables(*ref, tables);
        if (tables.size() < 2)
            return std::string();
        std::vector<const TableRef*> used;
        for (const auto& item : core.items) {
            if (item.expr->kind == ExprKind::Star)
                return std::string();
            std::vector<const Expr*> columns;
            if (!CollectColumns(*item.expr, columns))
                return std::string();
            for (const Expr* c : columns) {
                const TableRef* owner = nullptr;
                for (const TableRef* t : tables)
                    if (!c->qualifier.empty() && SameName(DeclaredName(*t), c->qualifier))
                        owner = t;
                if (!owner || owner->kind != TableRef::Kind::Table)
                    return std::string();
                if (std::find(used.begin(), used.end(), owner) == used.end())
                    used.push_back(owner);
            }
        }
        if (used.empty() || used.size() == tables.size())
            return std::string();
        std::string out;
        for (const TableRef* t : used) {
            m_usedSchema = m_usedSchema || m_schema;
            bool savedQuery = m_schema ? m_schema->IsSavedQuery(t->name) : EndsWithQuery(t->name);
            if (savedQuery)
                return std::string(); // a view has no row identity to group by
            out += (out.empty() ? "" : ", ") + Ident(Qualifier(DeclaredName(*t))) + ".rowid";
        }
        return out;
    }

    std::string OwnAlias(const TableRef& ref)
    {
        if (!ref.alias.empty() || ref.kind != TableRef::Kind::Table)
            return ref.alias;
        for (auto it = m_renames.rbegin(); it != m_renames.rend(); ++it)
            if (SameName(it->first, ref.name))
                return SameName(it->second, ref.name) ? std::string() : it->second;
        return std::string();
    }

    std::string TableSql(const TableRef& ref, bool nested)
    {
        switch (ref.kind) {
        case TableRef::Kind::Table: {
            std::string out = Ident(ref.name);
            std::string alias = &ref == m_aliasedTarget ? m_targetAlias : OwnAlias(ref);
            if (!alias.empty())
                out += " AS " + Ident(alias);
            return out;
        }
        case TableRef::Kind::Subquery: {
            std::string out = "(" + SelectSql(*ref.select, true) + ")";
            if (!ref.alias.empty())
                out += " AS " + Ident(ref.alias);
            return out;
        }
        case TableRef::Kind::Join: {
            const TableRef* left = ref.left.get();
            const TableRef* right = ref.right.get();
            std::string type = ref.joinType;
            if (type == "RIGHT") { // this engine joins only to the left: swap the sides
                std::swap(left, right);
                type = "LEFT";
            }
            std::string out = TableSql(*left, false) + " " + type + " JOIN " + TableSql(*right, true) +
                              " ON " + Condition(*ref.on);
            return nested ? "(" + out + ")" : out;
        }
        }
        return std::string();
    }

private:
    bool TypeIn(const std::string& table, const std::string& column, FieldType& type) const
    {
        std::string key = UpperAscii(table);
        auto found = m_columnCache.find(key);
        if (found == m_columnCache.end()) {
            std::vector<std::pair<std::string, FieldType>> columns;
            m_usedSchema = true;
            if (!m_schema->GetColumns(table, columns))
                columns.clear();
            found = m_columnCache.emplace(key, std::move(columns)).first;
        }
        for (const auto& c : found->second)
            if (SameName(c.first, column)) {
                type = c.second;
                return true;
            }
        return false;
    }

    const SchemaInfo* m_schema;
    const ColumnResolver* m_resolver;
    mutable bool m_usedSchema = false;
    std::vector<std::vector<const TableRef*>> m_scopes;
    std::unordered_map<const Expr*, FieldType> m_types;
    std::vector<FieldType> m_hints;
    int m_selectDepth = 0;
    mutable std::map<std::string, std::vector<std::pair<std::string, FieldType>>> m_columnCache;
    bool m_usedResolver = false;
    std::vector<std::pair<std::string, std::string>> m_renames;
    const TableRef* m_aliasedTarget = nullptr;
    std::string m_targetAlias;
    int m_aliasCounter = 0;
};

// ---- statements ----

struct ColumnTarget
{
    const TableRef* table = nullptr;
    std::string declaredName; // alias or table name
};

void CollectTables(const TableRef& ref, std::vector<const TableRef*>& tables)
{
    if (ref.kind == TableRef::Kind::Join) {
        CollectTables(*ref.left, tables);
        CollectTables(*ref.right, tables);
    } else {
        tables.push_back(&ref);
    }
}

std::string DeclaredName(const TableRef& ref) { return ref.alias.empty() ? ref.name : ref.alias; }

bool RefersOnlyTo(const Expr& e, const std::string& declared)
{
    if (e.kind == ExprKind::Column)
        return !e.qualifier.empty() && SameName(e.qualifier, declared);
    if (e.select)
        return false;
    for (const auto& a : e.args)
        if (!RefersOnlyTo(*a, declared))
            return false;
    return true;
}

class StatementTranslator
{
public:
    StatementTranslator(const std::string& text, const SchemaInfo* schema)
        : m_text(text), m_schema(schema), m_emit(schema, nullptr)
    {
    }

    bool UsedSchema() const { return m_usedSchema || m_emit.UsedSchema(); }

    Translation Run(const Statement& st)
    {
        Translation result;
        switch (st.kind) {
        case Statement::Kind::Select: Select(st, result); break;
        case Statement::Kind::Insert: result.sql = Insert(st); break;
        case Statement::Kind::Update: Update(st, result); break;
        case Statement::Kind::Delete: result.sql = Delete(st); break;
        case Statement::Kind::CreateTable: result.sql = CreateTable(st); break;
        case Statement::Kind::CreateIndex:
            result.sql = CreateIndex(st.table, st.indexName, st.unique || st.primary, st.indexColumns,
                                     IndexExpressions(st));
            break;
        case Statement::Kind::CreateView:
            result.sql = "CREATE VIEW " + Ident(st.table) + " AS " + m_emit.SelectSql(*st.select, true);
            break;
        case Statement::Kind::DropTable: result.sql = "DROP TABLE " + Ident(st.table); break;
        case Statement::Kind::DropView: result.sql = "DROP VIEW " + Ident(st.table); break;
        case Statement::Kind::DropIndex:
        case Statement::Kind::AlterDropConstraint:
            result.sql = "DROP INDEX " + Ident(IndexName(st.table, st.indexName));
            break;
        case Statement::Kind::AlterAdd: {
            const ColumnDef& def = st.columnDefs.front();
            if (IsCounter(def.type))
                throw NotSupported("adding a counter column to an existing table");
            result.sql = "ALTER TABLE " + Ident(st.table) + " ADD COLUMN " + ColumnSql(def, false);
            break;
        }
        case Statement::Kind::AlterAddConstraint: {
            const TableConstraint& c = st.constraints.front();
            if (c.kind == "FOREIGN") {
                result.sql = "SELECT 0 WHERE 0"; // relations are not enforced by this engine
                break;
            }
            std::vector<std::pair<std::string, bool>> columns;
            for (const auto& col : c.columns)
                columns.emplace_back(col, false);
            result.sql = CreateIndex(st.table, c.name, true, columns);
            break;
        }
        case Statement::Kind::AlterDropColumn:
            result.kind = TranslationKind::DropColumn;
            result.table = st.table;
            result.column = st.columns.front();
            break;
        case Statement::Kind::AlterAlterColumn:
            result.kind = TranslationKind::AlterColumn;
            result.table = st.table;
            result.column = st.columnDefs.front().name;
            result.columnDefinition = ColumnSql(st.columnDefs.front(), false);
            break;
        }
        if (result.kind == TranslationKind::Statement && result.statements.empty())
            result.statements.push_back(result.sql);
        result.changesSchema = (st.kind != Statement::Kind::Select && st.kind != Statement::Kind::Insert &&
                                st.kind != Statement::Kind::Update && st.kind != Statement::Kind::Delete) ||
                               (st.kind == Statement::Kind::Select && !st.select->cores.front().into.empty());
        return result;
    }

private:
    Exception NotSupported(const std::string& what) const
    {
        return Exception(kErrorNotSupported, wxString::FromUTF8(("Not supported: " + what).c_str()),
                         wxString::FromUTF8(m_text.c_str()));
    }

    void Select(const Statement& st, Translation& result)
    {
        const jet::Select& select = *st.select;
        const SelectCore& first = select.cores.front();
        if (!first.into.empty()) {
            SelectInto(select, result);
            return;
        }
        result.sql = m_emit.SelectSql(select, true);
        std::vector<FieldType> hints = m_emit.Hints();
        if (m_emit.ExpandStars(first, hints))
            result.columnTypeHints = std::move(hints);
        result.plainRows = PlainRows(select);
    }

    bool PlainRows(const jet::Select& select)
    {
        const SelectCore& core = select.cores.front();
        if (select.cores.size() != 1 || core.distinct || !core.groupBy.empty() || core.having || core.top >= 0 ||
            core.from.empty())
            return false;
        for (const auto& item : core.items)
            if (Emitter::HasAggregate(*item.expr))
                return false;
        std::vector<const TableRef*> tables;
        for (const auto& ref : core.from)
            CollectTables(*ref, tables);
        if (core.distinctRow && tables.size() > 1)
            return false;
        for (const TableRef* t : tables) {
            if (t->kind != TableRef::Kind::Table)
                return false;
            if (m_schema) {
                m_usedSchema = true;
                if (m_schema->IsSavedQuery(t->name) && !m_schema->IsPlainQuery(t->name))
                    return false;
            } else if (EndsWithQuery(t->name)) {
                return false;
            }
        }
        return true;
    }

    static std::string Declaration(FieldType type)
    {
        switch (type) {
        case FieldType::Boolean: return " YESNO";
        case FieldType::Byte: return " BYTE";
        case FieldType::Integer: return " SHORT";
        case FieldType::Long: return " LONG";
        case FieldType::Currency: return " CURRENCY";
        case FieldType::Single: return " SINGLE";
        case FieldType::Double: return " DOUBLE";
        case FieldType::Date: return " DATETIME";
        case FieldType::Text: return " TEXT(255) COLLATE JETTEXT";
        case FieldType::Memo: return " LONGTEXT COLLATE JETTEXT";
        default: return std::string();
        }
    }

    bool ColumnsOf(const TableRef& table, std::vector<std::pair<std::string, FieldType>>& columns)
    {
        if (!m_schema || table.kind != TableRef::Kind::Table)
            return false;
        m_usedSchema = true;
        return m_schema->GetColumns(table.name, columns);
    }

    // SELECT … INTO makes the new table with the Jet types of the selected columns (so that its
    // text keeps comparing without case), then fills it.
    void SelectInto(const jet::Select& select, Translation& result)
    {
        const SelectCore& core = select.cores.front();
        std::vector<const TableRef*> tables;
        for (const auto& ref : core.from)
            CollectTables(*ref, tables);
        std::vector<std::pair<std::string, FieldType>> columns;
        int exprCounter = 0;
        bool known = true;
        for (const auto& item : core.items) {
            const Expr& e = *item.expr;
            bool star = e.kind == ExprKind::Star || (e.kind == ExprKind::Column && e.text == "*");
            if (star) {
                bool found = false;
                for (const TableRef* t : tables) {
                    if (e.kind == ExprKind::Column && !SameName(DeclaredName(*t), e.qualifier))
                        continue;
                    std::vector<std::pair<std::string, FieldType>> tableColumns;
                    if (!ColumnsOf(*t, tableColumns))
                        known = false;
                    columns.insert(columns.end(), tableColumns.begin(), tableColumns.end());
                    found = true;
                }
                known = known && found;
                continue;
            }
            std::string name = !item.alias.empty() ? item.alias
                                                   : (e.kind == ExprKind::Column ? e.text : JetColumnName(e, exprCounter));
            FieldType type = Infer(e);
            if (e.kind == ExprKind::Column) {
                for (const TableRef* t : tables) {
                    if (!e.qualifier.empty() && !SameName(DeclaredName(*t), e.qualifier))
                        continue;
                    std::vector<std::pair<std::string, FieldType>> tableColumns;
                    if (!ColumnsOf(*t, tableColumns))
                        continue;
                    bool hit = false;
                    for (const auto& c : tableColumns)
                        if (SameName(c.first, e.text)) {
                            type = c.second;
                            hit = true;
                        }
                    if (hit)
                        break;
                }
            }
            columns.emplace_back(name, type);
        }
        std::string body = m_emit.SelectSql(select, true);
        if (!known) {
            // without the source's columns the engine decides the types
            result.sql = "CREATE TABLE " + Ident(core.into) + " AS " + body;
            return;
        }
        std::string create = "CREATE TABLE " + Ident(core.into) + " (";
        std::string names;
        for (size_t i = 0; i < columns.size(); ++i) {
            create += (i ? ", " : "") + Ident(columns[i].first) + Declaration(columns[i].second);
            names += (i ? ", " : "") + Ident(columns[i].first);
        }
        create += ")";
        result.kind = TranslationKind::Script;
        result.statements = {create, "INSERT INTO " + Ident(core.into) + " (" + names + ") " + body};
        result.sql = result.statements[0] + ";\n" + result.statements[1];
    }

    std::string Insert(const Statement& st)
    {
        std::string out = "INSERT INTO " + Ident(st.table);
        std::vector<std::string> columns = st.columns;
        if (columns.empty() && st.select)
            columns = SourceColumnNames(*st.select);
        if (!columns.empty()) {
            out += " (";
            for (size_t i = 0; i < columns.size(); ++i) {
                if (i)
                    out += ", ";
                out += Ident(columns[i]);
            }
            out += ")";
        }
        if (st.select)
            return out + " " + m_emit.SelectSql(*st.select);
        out += " VALUES ";
        for (size_t r = 0; r < st.values.size(); ++r) {
            out += r ? ", (" : "(";
            for (size_t i = 0; i < st.values[r].size(); ++i) {
                if (i)
                    out += ", ";
                out += m_emit.Value(*st.values[r][i]);
            }
            out += ")";
        }
        return out;
    }

    // Jet matches INSERT INTO t SELECT … by the names of the selected columns, not their places.
    std::vector<std::string> SourceColumnNames(const jet::Select& select)
    {
        std::vector<std::string> names;
        const SelectCore& core = select.cores.front();
        std::vector<const TableRef*> tables;
        for (const auto& ref : core.from)
            CollectTables(*ref, tables);
        for (const auto& item : core.items) {
            const Expr& e = *item.expr;
            if (!item.alias.empty()) {
                names.push_back(item.alias);
            } else if (e.kind == ExprKind::Column && e.text != "*") {
                names.push_back(e.text);
            } else if (e.kind == ExprKind::Star || (e.kind == ExprKind::Column && e.text == "*")) {
                if (!m_schema)
                    return {};
                bool found = false;
                for (const TableRef* t : tables) {
                    if (e.kind == ExprKind::Column && !SameName(DeclaredName(*t), e.qualifier))
                        continue;
                    if (t->kind != TableRef::Kind::Table)
                        return {};
                    std::vector<std::pair<std::string, FieldType>> columns;
                    m_usedSchema = true;
                    if (!m_schema->GetColumns(t->name, columns))
                        return {};
                    for (const auto& c : columns)
                        names.push_back(c.first);
                    found = true;
                }
                if (!found)
                    return {};
            } else {
                return {}; // an unnamed expression: leave the match to the places
            }
        }
        return names;
    }

    // Which table of a multi-table UPDATE a SET column belongs to.
    const TableRef* TargetOf(const Expr& column, const std::vector<const TableRef*>& tables)
    {
        if (!column.qualifier.empty()) {
            for (const TableRef* t : tables)
                if (SameName(DeclaredName(*t), column.qualifier))
                    return t;
            throw Exception(kErrorSyntax, wxString::FromUTF8(("Unknown table " + column.qualifier).c_str()),
                            wxString::FromUTF8(m_text.c_str()));
        }
        if (m_schema) {
            for (const TableRef* t : tables) {
                if (t->kind != TableRef::Kind::Table)
                    continue;
                std::vector<std::pair<std::string, FieldType>> columns;
                m_usedSchema = true;
                if (m_schema->GetColumns(t->name, columns))
                    for (const auto& c : columns)
                        if (SameName(c.first, column.text))
                            return t;
            }
        }
        return tables.front();
    }

    // The FROM list of the subqueries that stand for the join, with the target given an alias
    // that does not hide the UPDATE/DELETE table's own name.
    std::string JoinedFrom(const std::vector<TableRefPtr>& from)
    {
        std::string out;
        for (size_t i = 0; i < from.size(); ++i) {
            if (i)
                out += ", ";
            out += m_emit.TableSql(*from[i], false);
        }
        return out;
    }

    void Update(const Statement& st, Translation& result)
    {
        std::vector<const TableRef*> tables;
        for (const auto& ref : st.from)
            CollectTables(*ref, tables);
        for (const TableRef* t : tables)
            if (t->kind != TableRef::Kind::Table)
                throw NotSupported("UPDATE of a subquery");
        m_emit.PushScope(tables);

        if (tables.size() == 1) {
            const TableRef& t = *tables.front();
            if (!t.alias.empty())
                m_emit.PushRename(t.alias, t.name);
            m_emit.PushRename(t.name, t.name);
            std::string out = "UPDATE " + Ident(t.name) + " SET ";
            for (size_t i = 0; i < st.sets.size(); ++i) {
                if (i)
                    out += ", ";
                out += Ident(st.sets[i].column->text) + " = " + m_emit.Value(*st.sets[i].value);
            }
            if (st.where)
                out += " WHERE " + m_emit.Condition(*st.where);
            result.sql = out;
            result.statements.push_back(out);
            return;
        }

        std::vector<const TableRef*> targets;
        std::vector<std::vector<const SetItem*>> setsByTarget;
        for (const auto& item : st.sets) {
            const TableRef* target = TargetOf(*item.column, tables);
            size_t k = 0;
            while (k < targets.size() && targets[k] != target)
                ++k;
            if (k == targets.size()) {
                targets.push_back(target);
                setsByTarget.emplace_back();
            }
            setsByTarget[k].push_back(&item);
        }
        if (targets.size() == 1) {
            result.sql = JoinedUpdate(st, *targets.front(), setsByTarget.front());
            result.statements.push_back(result.sql);
            return;
        }
        // Jet decides which rows change, and to what, on the rows as they were before the
        // statement; one UPDATE per table would let the later ones see what the earlier ones
        // wrote. So every table's rows and new values are staged first, then written.
        result.kind = TranslationKind::Script;
        std::vector<std::string>& out = result.statements;
        out.push_back("CREATE TEMP TABLE IF NOT EXISTS " + std::string(kStagedUpdateTable) +
                      " (target INTEGER, item INTEGER, rid INTEGER, value)");
        out.push_back("CREATE INDEX IF NOT EXISTS temp." + std::string(kStagedUpdateTable) + "_key ON " +
                      std::string(kStagedUpdateTable) + " (target, item, rid)");
        out.push_back("DELETE FROM temp." + std::string(kStagedUpdateTable));
        const std::string from = JoinedFrom(st.from);
        const std::string where = st.where ? " WHERE " + m_emit.Condition(*st.where) : std::string();
        for (size_t k = 0; k < targets.size(); ++k) {
            const std::string rowid = Ident(m_emit.Qualifier(DeclaredName(*targets[k]))) + ".rowid";
            for (size_t i = 0; i < setsByTarget[k].size(); ++i)
                out.push_back("INSERT INTO temp." + std::string(kStagedUpdateTable) + " (target, item, rid, value) SELECT " +
                              std::to_string(k) + ", " + std::to_string(i) + ", " + rowid + ", " +
                              m_emit.Value(*setsByTarget[k][i]->value) + " FROM " + from + where);
        }
        for (size_t k = 0; k < targets.size(); ++k) {
            const std::string table = Ident(targets[k]->name);
            const std::string staged = " FROM temp." + std::string(kStagedUpdateTable) + " WHERE target = " + std::to_string(k);
            std::string update = "UPDATE " + table + " SET ";
            for (size_t i = 0; i < setsByTarget[k].size(); ++i)
                update += (i ? ", " : "") + Ident(setsByTarget[k][i]->column->text) + " = (SELECT value" + staged +
                          " AND item = " + std::to_string(i) + " AND rid = " + table + ".rowid LIMIT 1)";
            out.push_back(update + " WHERE rowid IN (SELECT rid" + staged + ")");
        }
        out.push_back("DELETE FROM temp." + std::string(kStagedUpdateTable));
        for (size_t i = 0; i < out.size(); ++i)
            result.sql += (i ? ";\n" : "") + out[i];
    }

    // Inside the subqueries the target is reached through `inner`; the UPDATE's own table through
    // its name.
    std::string InnerAliasFor(const TableRef& target) { return target.alias.empty() ? "jet_target" : target.alias; }

    std::string JoinedUpdate(const Statement& st, const TableRef& target, const std::vector<const SetItem*>& sets)
    {
        std::string declared = DeclaredName(target);
        std::string inner = InnerAliasFor(target);
        std::string outerName = target.name;

        // The subquery parts: the target's written name maps to the inner alias.
        auto innerFromWhere = [&](const std::string& extraCondition) {
            m_emit.PushRename(declared, inner);
            std::string from = JoinedFromWithAlias(st.from, target, inner);
            std::string where;
            if (st.where)
                where = m_emit.Condition(*st.where);
            if (!extraCondition.empty())
                where = where.empty() ? extraCondition : "(" + where + ") AND " + extraCondition;
            m_emit.PopRename();
            return " FROM " + from + (where.empty() ? std::string() : " WHERE " + where);
        };

        std::string out = "UPDATE " + Ident(outerName) + " SET ";
        for (size_t i = 0; i < sets.size(); ++i) {
            if (i)
                out += ", ";
            const Expr& value = *sets[i]->value;
            out += Ident(sets[i]->column->text) + " = ";
            if (RefersOnlyTo(value, declared)) {
                m_emit.PushRename(declared, outerName);
                out += m_emit.Value(value);
                m_emit.PopRename();
            } else {
                m_emit.PushRename(declared, inner);
                std::string v = m_emit.Value(value);
                m_emit.PopRename();
                out += "(SELECT " + v +
                       innerFromWhere(Ident(inner) + ".rowid = " + Ident(outerName) + ".rowid") + " LIMIT 1)";
            }
        }
        out += " WHERE rowid IN (SELECT " + Ident(inner) + ".rowid" + innerFromWhere(std::string()) + ")";
        return out;
    }

    std::string JoinedFromWithAlias(const std::vector<TableRefPtr>& from, const TableRef& target, const std::string& inner)
    {
        m_emit.AliasTarget(&target, inner);
        std::string out = JoinedFrom(from);
        m_emit.AliasTarget(nullptr, std::string());
        return out;
    }

    std::string Delete(const Statement& st)
    {
        std::vector<const TableRef*> tables;
        for (const auto& ref : st.from)
            CollectTables(*ref, tables);
        const TableRef* target = tables.front();
        if (!st.deleteQualifier.empty()) {
            target = nullptr;
            for (const TableRef* t : tables)
                if (SameName(DeclaredName(*t), st.deleteQualifier))
                    target = t;
            if (!target)
                throw Exception(kErrorSyntax,
                                wxString::FromUTF8(("Unknown table " + st.deleteQualifier).c_str()),
                                wxString::FromUTF8(m_text.c_str()));
        }
        if (target->kind != TableRef::Kind::Table)
            throw NotSupported("DELETE from a subquery");
        m_emit.PushScope(tables);

        if (tables.size() == 1) {
            if (!target->alias.empty())
                m_emit.PushRename(target->alias, target->name);
            m_emit.PushRename(target->name, target->name);
            std::string out = "DELETE FROM " + Ident(target->name);
            if (st.where)
                out += " WHERE " + m_emit.Condition(*st.where);
            return out;
        }
        std::string declared = DeclaredName(*target);
        std::string inner = InnerAliasFor(*target);
        m_emit.PushRename(declared, inner);
        std::string from = JoinedFromWithAlias(st.from, *target, inner);
        std::string where = st.where ? " WHERE " + m_emit.Condition(*st.where) : std::string();
        m_emit.PopRename();
        return "DELETE FROM " + Ident(target->name) + " WHERE rowid IN (SELECT " + Ident(inner) + ".rowid FROM " +
               from + where + ")";
    }

    static bool IsCounter(const std::string& type) { return type == "COUNTER" || type == "AUTOINCREMENT" || type == "IDENTITY"; }

    std::string TypeSql(const ColumnDef& def) const
    {
        const std::string& t = def.type;
        if (IsCounter(t))
            return "INTEGER PRIMARY KEY AUTOINCREMENT";
        if (t == "LONG" || t == "INT" || t == "INTEGER4" || t == "LONGINTEGER")
            return "LONG";
        if (t == "INTEGER" || t == "SHORT" || t == "SMALLINT" || t == "INTEGER2")
            return "SHORT";
        if (t == "BYTE" || t == "TINYINT" || t == "INTEGER1")
            return "BYTE";
        if (t == "SINGLE" || t == "REAL" || t == "FLOAT4" || t == "IEEESINGLE")
            return "SINGLE";
        if (t == "DOUBLE" || t == "FLOAT" || t == "FLOAT8" || t == "IEEEDOUBLE" || t == "NUMBER" ||
            t == "NUMERIC" || t == "DECIMAL")
            return "DOUBLE";
        if (t == "CURRENCY" || t == "MONEY")
            return "CURRENCY";
        if (t == "DATETIME" || t == "DATE" || t == "TIME" || t == "TIMESTAMP")
            return "DATETIME";
        if (t == "YESNO" || t == "BIT" || t == "LOGICAL" || t == "LOGICAL1" || t == "BOOLEAN")
            return "YESNO";
        if (t == "TEXT" || t == "CHAR" || t == "VARCHAR" || t == "STRING" || t == "ALPHANUMERIC" ||
            t == "CHARACTER" || t == "NCHAR" || t == "NVARCHAR" || t == "NATIONAL")
            return "TEXT(" + std::to_string(def.size > 0 ? def.size : 255) + ") COLLATE JETTEXT";
        if (t == "MEMO" || t == "LONGTEXT" || t == "LONGCHAR" || t == "NOTE" || t == "NTEXT" || t == "HYPERLINK")
            return "LONGTEXT COLLATE JETTEXT";
        if (t == "OLEOBJECT" || t == "LONGBINARY" || t == "BINARY" || t == "VARBINARY" || t == "IMAGE" ||
            t == "GENERAL")
            return "BLOB";
        if (t == "GUID" || t == "UNIQUEIDENTIFIER")
            return "TEXT(38) COLLATE JETTEXT";
        throw NotSupported("column type " + t);
    }

    std::string ColumnSql(const ColumnDef& def, bool inCreate)
    {
        std::string out = Ident(def.name) + " " + TypeSql(def);
        if (IsCounter(def.type))
            return out;
        if (def.notNull)
            out += " NOT NULL";
        if (def.defaultValue)
            out += " DEFAULT " + m_emit.Value(*def.defaultValue);
        if (inCreate && def.primaryKey)
            out += " PRIMARY KEY";
        if (def.unique)
            out += " UNIQUE";
        return out;
    }

    std::string CreateTable(const Statement& st)
    {
        bool hasCounter = false;
        for (const auto& def : st.columnDefs)
            if (IsCounter(def.type))
                hasCounter = true;
        std::string out = "CREATE TABLE " + Ident(st.table) + " (";
        bool firstItem = true;
        auto add = [&](const std::string& s) {
            out += (firstItem ? "" : ", ") + s;
            firstItem = false;
        };
        for (const auto& def : st.columnDefs) {
            ColumnDef copy;
            copy.name = def.name;
            copy.type = def.type;
            copy.size = def.size;
            copy.notNull = def.notNull;
            copy.unique = def.unique || (def.primaryKey && hasCounter && !IsCounter(def.type));
            copy.primaryKey = def.primaryKey && !hasCounter;
            std::string sql = Ident(def.name) + " " + TypeSql(def);
            if (!IsCounter(def.type)) {
                if (def.notNull) sql += " NOT NULL";
                if (def.defaultValue) sql += " DEFAULT " + m_emit.Value(*def.defaultValue);
                if (copy.primaryKey) sql += " PRIMARY KEY";
                if (copy.unique) sql += " UNIQUE";
            }
            add(sql);
        }
        for (const auto& c : st.constraints) {
            if (c.kind == "FOREIGN")
                continue; // relations are not enforced by this engine
            std::string columns;
            bool onCounter = false;
            for (size_t i = 0; i < c.columns.size(); ++i) {
                columns += (i ? ", " : "") + Ident(c.columns[i]);
                for (const auto& def : st.columnDefs)
                    if (SameName(def.name, c.columns[i]) && IsCounter(def.type))
                        onCounter = true;
            }
            if (c.kind == "PRIMARY" && onCounter && c.columns.size() == 1)
                continue; // the counter already is the key
            std::string kind = (c.kind == "PRIMARY" && !hasCounter) ? "PRIMARY KEY" : "UNIQUE";
            add("CONSTRAINT " + Ident(c.name) + " " + kind + " (" + columns + ")");
        }
        return out + ")";
    }

    // Index names belong to their table in Jet and to the whole file here.
    static std::string IndexName(const std::string& table, const std::string& index) { return table + "$" + index; }

    // A computed column of an index is written as a query that computes the same value from the
    // table's columns writes it, text in the order text sorts in: the engine then reads such a
    // query's order (or its rows for a value) from the index.
    std::vector<std::string> IndexExpressions(const Statement& st)
    {
        std::vector<std::string> written(st.indexColumns.size());
        TableRef table;
        table.name = st.table;
        m_emit.PushScope({&table});
        for (size_t i = 0; i < st.indexExpressions.size(); ++i)
            if (const Expr* e = st.indexExpressions[i].get())
                written[i] = m_emit.SortTerm(*e);
        m_emit.PopScope();
        return written;
    }

    std::string CreateIndex(const std::string& table, const std::string& name, bool unique,
                            const std::vector<std::pair<std::string, bool>>& columns,
                            const std::vector<std::string>& expressions = {})
    {
        std::string out = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                          Ident(IndexName(table, name)) + " ON " + Ident(table) + " (";
        for (size_t i = 0; i < columns.size(); ++i) {
            const bool computed = i < expressions.size() && !expressions[i].empty();
            out += (i ? ", " : "") + (computed ? expressions[i] : Ident(columns[i].first));
            if (columns[i].second)
                out += " DESC";
        }
        return out + ")";
    }

    const std::string& m_text;
    const SchemaInfo* m_schema;
    Emitter m_emit;
    bool m_usedSchema = false;
};

// Translations are cached by their text; the cache is emptied when it grows past this many
// entries, since texts with literal values inside are rarely repeated.
const size_t kCacheLimit = 4096;

struct CachedTranslation
{
    Translation translation;
    uint64_t schemaVersion = 0; // of the schema it asked, 0 when it asked none
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, CachedTranslation> g_statementCache; // by the text
std::unordered_map<std::string, CachedTranslation> g_liftedCache;    // by the shape of the text
std::unordered_map<std::string, std::string> g_expressionCache;

template <class Map, class Value>
void Remember(Map& cache, const std::string& key, const Value& value)
{
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (cache.size() >= kCacheLimit)
        cache.clear();
    cache[key] = value;
}

} // namespace

Translation TranslateJetSql(const std::string& jetUtf8, const SchemaInfo* schema, LiteralMode literals)
{
    LiftedLiterals lifted;
    if (literals == LiteralMode::Bind)
        lifted = LiftLiterals(jetUtf8);
    auto& cache = literals == LiteralMode::Bind ? g_liftedCache : g_statementCache;
    const std::string& key = literals == LiteralMode::Bind ? lifted.shape : jetUtf8;
    const uint64_t version = schema ? schema->SchemaVersion() : 0;
    Translation result;
    bool cached = false;
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        auto it = cache.find(key);
        if (it != cache.end() && (it->second.schemaVersion == 0 || it->second.schemaVersion == version)) {
            result = it->second.translation;
            cached = true;
        }
    }
    if (!cached) {
        auto statement = ParseStatement(jetUtf8, literals);
        StatementTranslator translator(jetUtf8, schema);
        try {
            result = translator.Run(*statement);
        } catch (const Exception& e) {
            if (e.GetSql().empty())
                throw Exception(e.GetCode(), e.GetMessage(), wxString::FromUTF8(jetUtf8.c_str()));
            throw;
        }
        if (!translator.UsedSchema())
            Remember(cache, key, CachedTranslation{result, 0});
        else if (version != 0)
            Remember(cache, key, CachedTranslation{result, version});
    }
    result.parameters = std::move(lifted.values);
    return result;
}

std::vector<OrderTerm> TranslateJetOrder(const std::string& jetOrder, const ColumnResolver* resolver)
{
    std::vector<OrderTerm> terms;
    try {
        Emitter emitter(nullptr, resolver);
        for (const OrderItem& item : ParseExpressionList(jetOrder))
            terms.push_back(OrderTerm{emitter.Value(*item.expr), item.descending});
    } catch (const Exception& e) {
        if (e.GetSql().empty())
            throw Exception(e.GetCode(), e.GetMessage(), wxString::FromUTF8(jetOrder.c_str()));
        throw;
    }
    return terms;
}

std::string TranslateJetExpression(const std::string& jetExpr, const ColumnResolver* resolver)
{
    if (!resolver) {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        auto it = g_expressionCache.find(jetExpr);
        if (it != g_expressionCache.end())
            return it->second;
    }
    std::string out;
    try {
        std::vector<OrderItem> items = ParseExpressionList(jetExpr);
        Emitter emitter(nullptr, resolver);
        if (items.size() == 1 && !items[0].explicitDirection) {
            out = emitter.Condition(*items[0].expr);
        } else {
            for (size_t i = 0; i < items.size(); ++i) {
                if (i)
                    out += ", ";
                out += emitter.SortTerm(*items[i].expr);
                if (items[i].descending)
                    out += " DESC";
            }
        }
    } catch (const Exception& e) {
        if (e.GetSql().empty())
            throw Exception(e.GetCode(), e.GetMessage(), wxString::FromUTF8(jetExpr.c_str()));
        throw;
    }
    if (!resolver)
        Remember(g_expressionCache, jetExpr, out);
    return out;
}

} // namespace db
