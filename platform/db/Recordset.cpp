#include "platform/db/Recordset.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

namespace db {

using namespace detail;

namespace {

enum CellKind : uint8_t
{
    kNull,
    kInteger,
    kReal,
    kText,
};

// One stored value: rows are kept as flat arrays of these, their texts in one UTF-8 arena, so
// reading a set costs little more than stepping the statement.
struct Cell
{
    union
    {
        int64_t integer;
        double real;
        uint64_t offset;
    };
    uint32_t length = 0;
    uint8_t kind = kNull;

    Cell() : integer(0) {}
};

[[noreturn]] void ThrowNoCurrentRecord()
{
    throw Exception(kErrorNoCurrentRecord, "No current record.");
}

bool LooksLikeStatement(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '(')
        return true;
    std::string word;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
        word += text[i++];
    word = AsciiLower(word);
    return word == "select" || word == "transform" || word == "parameters";
}

wxString FormatNumber(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return wxString::Format("%lld", static_cast<long long>(value));
    return wxString::FromCDouble(value);
}

bool IsTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo || type == FieldType::Unknown;
}

} // namespace

struct Recordset::Impl
{
    struct Column
    {
        std::string name;
        std::string uniqueName; // as a subquery over the query names it
        wxString wxName;
        FieldType type = FieldType::Unknown;
        int size = 0;
        bool required = false;
        bool counter = false;
        bool updatable = false;
        int base = -1;      // index into bases, -1 for a computed column
        std::string origin; // the column's name in its base table
        std::string defaultValue;
    };
    struct Base
    {
        std::string schema;
        std::string table;
        std::vector<int> columns;    // result columns that come from this table
        std::vector<int> keyColumns; // result columns of its primary key, in key order
        bool writable = false;
        bool matchAllColumns = false; // no primary key: a row is found by all its values
        int counterColumn = -1;
    };

    Impl(Database& db) : database(db), connection(db.GetConnection()) {}

    Database& database;
    std::shared_ptr<Connection> connection;

    bool open = false;
    OpenType type = OpenType::Dynaset;
    int options = 0;
    std::string jet;
    wxString filter;
    wxString sort;

    std::vector<Column> columns;
    std::vector<Base> bases;
    int mainBase = -1;
    bool basesDescribed = false;
    std::string querySql;               // the SQLite text the rows came from
    std::vector<BoundValue> parameters; // and the values of its ?1…?n

    std::vector<Cell> cells;
    std::string arena;
    std::vector<uint32_t> order; // slots of the rows in their order
    uint32_t slots = 0;
    long position = -1;
    bool bof = true;
    bool eof = true;
    bool currentDeleted = false;

    Statement stream; // forward-only
    long streamed = 0;

    EditMode mode = EditMode::None;
    std::vector<Cell> buffer;
    std::string bufferArena;
    std::vector<char> dirty;
    int64_t lastModified = -1;

    int Count() const { return static_cast<int>(columns.size()); }

    uint32_t generation = 0; // unique to each reading of the rows
    int64_t MakeBookmark(uint32_t slot) const { return static_cast<int64_t>(static_cast<uint64_t>(generation) << 32 | slot); }
    bool Updatable() const { return type == OpenType::Dynaset && !(options & ReadOnly); }

    void RequireOpen() const
    {
        if (!open)
            throw Exception(kErrorClosed, "The recordset is not open.");
    }

    void RequireScrolling() const
    {
        RequireOpen();
        if (type == OpenType::ForwardOnly)
            throw Exception(kErrorNotSupportedHere, "Operation is not supported for a forward-only recordset.");
    }

    void SetPosition(long p)
    {
        const long count = static_cast<long>(order.size());
        currentDeleted = false;
        if (count == 0)
        {
            position = -1;
            bof = eof = true;
        }
        else if (p < 0)
        {
            position = -1;
            bof = true;
            eof = false;
        }
        else if (p >= count)
        {
            position = count;
            bof = false;
            eof = true;
        }
        else
        {
            position = p;
            bof = eof = false;
        }
    }

    bool HasCurrent() const { return !bof && !eof && !currentDeleted && position >= 0; }

    const Cell* CurrentRow() const
    {
        if (currentDeleted)
            throw Exception(kErrorRecordDeleted, "The current record was deleted.");
        if (!HasCurrent())
            ThrowNoCurrentRecord();
        return &cells[static_cast<size_t>(order[position]) * columns.size()];
    }

    Cell* RowOfSlot(uint32_t slot) { return &cells[static_cast<size_t>(slot) * columns.size()]; }

    static void StoreValue(Cell& cell, sqlite3_stmt* statement, int i, std::string& texts)
    {
        switch (sqlite3_column_type(statement, i))
        {
        case SQLITE_INTEGER:
            cell.kind = kInteger;
            cell.integer = sqlite3_column_int64(statement, i);
            break;
        case SQLITE_FLOAT:
            cell.kind = kReal;
            cell.real = sqlite3_column_double(statement, i);
            break;
        case SQLITE_NULL:
            cell.kind = kNull;
            break;
        default:
        {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            const int length = sqlite3_column_bytes(statement, i);
            cell.kind = kText;
            cell.offset = texts.size();
            cell.length = static_cast<uint32_t>(length);
            texts.append(text, static_cast<size_t>(length));
            break;
        }
        }
    }

    void AppendRow(sqlite3_stmt* statement)
    {
        const size_t n = columns.size();
        const size_t start = cells.size();
        cells.resize(start + n);
        for (size_t i = 0; i < n; ++i)
            StoreValue(cells[start + i], statement, static_cast<int>(i), arena);
        order.push_back(slots++);
    }

    static std::string TextOf(const Cell& cell, const std::string& texts)
    {
        return std::string(texts.data() + cell.offset, cell.length);
    }

    static double NumberOf(const Cell& cell, const std::string& texts)
    {
        switch (cell.kind)
        {
        case kInteger: return static_cast<double>(cell.integer);
        case kReal: return cell.real;
        case kText:
        {
            double value = 0;
            wxString::FromUTF8(texts.data() + cell.offset, cell.length).Trim().Trim(false).ToCDouble(&value);
            return value;
        }
        default: return 0;
        }
    }

    static int64_t IntegerOf(const Cell& cell, const std::string& texts)
    {
        if (cell.kind == kInteger)
            return cell.integer;
        return static_cast<int64_t>(std::nearbyint(NumberOf(cell, texts)));
    }

    static ole::Variant ToVariant(const Cell& cell, const Column& column, const std::string& texts)
    {
        if (cell.kind == kNull)
            return ole::Variant::MakeNull();
        switch (column.type)
        {
        case FieldType::Boolean: return ole::Variant(NumberOf(cell, texts) != 0);
        case FieldType::Byte:
        case FieldType::Integer: return ole::Variant(static_cast<int16_t>(IntegerOf(cell, texts)));
        case FieldType::Long: return ole::Variant(static_cast<int32_t>(IntegerOf(cell, texts)));
        case FieldType::Single: return ole::Variant(static_cast<float>(NumberOf(cell, texts)));
        case FieldType::Double: return ole::Variant(NumberOf(cell, texts));
        case FieldType::Currency: return ole::Variant(ole::Currency::FromDouble(NumberOf(cell, texts)));
        case FieldType::Date: return ole::Variant(ole::DateTime(NumberOf(cell, texts)));
        case FieldType::Text:
        case FieldType::Memo:
            if (cell.kind == kText)
                return ole::Variant::FromUtf8(TextOf(cell, texts));
            return ole::Variant(FormatNumber(NumberOf(cell, texts)));
        default:
            break;
        }
        // A computed column nothing is known about: typed by the value it holds.
        switch (cell.kind)
        {
        case kInteger:
            if (cell.integer >= std::numeric_limits<int32_t>::min() && cell.integer <= std::numeric_limits<int32_t>::max())
                return ole::Variant(static_cast<int32_t>(cell.integer));
            return ole::Variant(static_cast<double>(cell.integer));
        case kReal: return ole::Variant(cell.real);
        default: return ole::Variant::FromUtf8(TextOf(cell, texts));
        }
    }

    [[noreturn]] static void ThrowConversion(const Column& column)
    {
        throw Exception(kErrorConversion, "Data type conversion error in field '" + column.wxName + "'.");
    }

    // The value as the column stores it: numbers stay numbers whatever the locale, dates are
    // day numbers, Yes/No is -1 or 0.
    static Cell FromVariant(const ole::Variant& value, const Column& column, std::string& texts)
    {
        Cell cell;
        double number = 0;
        bool isNumber = true;
        switch (value.GetType())
        {
        case ole::VarType::Empty:
        case ole::VarType::Null: return cell;
        case ole::VarType::I2: number = value.GetI2(); break;
        case ole::VarType::I4: number = value.GetI4(); break;
        case ole::VarType::R4: number = value.GetR4(); break;
        case ole::VarType::R8: number = value.GetR8(); break;
        case ole::VarType::Currency: number = value.GetCurrency().ToDouble(); break;
        case ole::VarType::Date: number = value.GetDate().GetValue(); break;
        case ole::VarType::Bool: number = value.GetBool() ? -1 : 0; break;
        case ole::VarType::Text:
        {
            isNumber = false;
            const std::string& text = value.GetTextUtf8();
            if (column.type == FieldType::Text || column.type == FieldType::Memo || column.type == FieldType::Unknown)
            {
                cell.kind = kText;
                cell.offset = texts.size();
                cell.length = static_cast<uint32_t>(text.size());
                texts += text;
                return cell;
            }
            wxString trimmed = value.GetText();
            trimmed.Trim().Trim(false);
            if (trimmed.empty())
                return cell;
            if (column.type == FieldType::Date)
            {
                const ole::DateTime date = ole::DateTime::Parse(trimmed);
                if (!date.IsValid())
                    ThrowConversion(column);
                number = date.GetValue();
            }
            else if (column.type == FieldType::Boolean && (trimmed.IsSameAs("true", false) || trimmed.IsSameAs("yes", false)))
                number = -1;
            else if (column.type == FieldType::Boolean && (trimmed.IsSameAs("false", false) || trimmed.IsSameAs("no", false)))
                number = 0;
            else if (!trimmed.ToCDouble(&number))
                ThrowConversion(column);
            break;
        }
        }
        (void)isNumber;
        switch (column.type)
        {
        case FieldType::Boolean:
            cell.kind = kInteger;
            cell.integer = number != 0 ? -1 : 0;
            break;
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long:
        {
            // Past its range the stored number would be read back as another one.
            const double rounded = std::nearbyint(number);
            const double low = column.type == FieldType::Byte ? 0 : column.type == FieldType::Integer ? -32768 : -2147483648.0;
            const double high = column.type == FieldType::Byte ? 255 : column.type == FieldType::Integer ? 32767 : 2147483647.0;
            if (!(rounded >= low && rounded <= high))
                ThrowConversion(column);
            cell.kind = kInteger;
            cell.integer = static_cast<int64_t>(rounded);
            break;
        }
        case FieldType::Currency:
            cell.kind = kReal;
            cell.real = ole::Currency::FromDouble(number).ToDouble();
            break;
        case FieldType::Text:
        case FieldType::Memo:
        {
            const std::string text = value.GetType() == ole::VarType::Bool ? (value.GetBool() ? "True" : "False")
                                                                          : FormatNumber(number).utf8_string();
            cell.kind = kText;
            cell.offset = texts.size();
            cell.length = static_cast<uint32_t>(text.size());
            texts += text;
            break;
        }
        default:
            if (value.GetType() == ole::VarType::I2 || value.GetType() == ole::VarType::I4 ||
                value.GetType() == ole::VarType::Bool)
            {
                cell.kind = kInteger;
                cell.integer = static_cast<int64_t>(number);
            }
            else
            {
                cell.kind = kReal;
                cell.real = number;
            }
            break;
        }
        return cell;
    }

    static void Bind(Statement& statement, int index, const Cell& cell, const std::string& texts)
    {
        switch (cell.kind)
        {
        case kInteger: statement.BindInt(index, cell.integer); break;
        case kReal: statement.BindDouble(index, cell.real); break;
        case kText: statement.BindText(index, TextOf(cell, texts)); break;
        default: statement.BindNull(index); break;
        }
    }

    static bool SameValue(const Cell& cell, const std::string& texts, sqlite3_stmt* statement, int i)
    {
        switch (sqlite3_column_type(statement, i))
        {
        case SQLITE_NULL: return cell.kind == kNull;
        case SQLITE_INTEGER: return cell.kind == kInteger && cell.integer == sqlite3_column_int64(statement, i);
        case SQLITE_FLOAT: return cell.kind == kReal && cell.real == sqlite3_column_double(statement, i);
        default:
            return cell.kind == kText &&
                   TextOf(cell, texts) ==
                       std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                   static_cast<size_t>(sqlite3_column_bytes(statement, i)));
        }
    }

    int FindColumn(const wxString& name) const
    {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].wxName == name)
                return static_cast<int>(i);
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].wxName.IsSameAs(name, false))
                return static_cast<int>(i);
        wxString plain = name;
        if (plain.StartsWith("[") && plain.EndsWith("]"))
            return FindColumn(plain.Mid(1, plain.length() - 2));
        const int dot = name.Find('.', true);
        if (dot != wxNOT_FOUND)
        {
            wxString qualifier = name.Left(dot), column = name.Mid(dot + 1);
            qualifier.Replace("[", "");
            qualifier.Replace("]", "");
            column.Replace("[", "");
            column.Replace("]", "");
            for (size_t i = 0; i < columns.size(); ++i)
                if (columns[i].base >= 0 && columns[i].wxName.IsSameAs(column, false) &&
                    FromUtf8(bases[columns[i].base].table).IsSameAs(qualifier, false))
                    return static_cast<int>(i);
            return FindColumn(column);
        }
        return -1;
    }

    int RequireColumn(const wxString& name) const
    {
        const int index = FindColumn(name);
        if (index < 0)
            throw Exception(kErrorItemNotFound, "Item '" + name + "' not found in this collection.");
        return index;
    }

    void RequireIndex(int index) const
    {
        if (index < 0 || index >= Count())
            throw Exception(kErrorItemNotFound, wxString::Format("No field number %d.", index));
    }

    // Maps criteria names to the columns of the wrapped query ("ep.[StartDay]" to "StartDay").
    class WrapResolver : public ColumnResolver
    {
    public:
        explicit WrapResolver(const std::vector<ResultColumn>& columns)
        {
            for (const ResultColumn& column : columns)
            {
                m_names.push_back(column.uniqueName);
                m_tables.push_back(column.table);
                m_plain.push_back(column.name);
            }
        }
        bool Resolve(const std::string& qualifier, const std::string& column, std::string& sql) const override
        {
            int match = -1;
            for (size_t i = 0; i < m_plain.size() && match < 0; ++i)
                if (EqualNoCase(m_plain[i], column) && !qualifier.empty() && EqualNoCase(m_tables[i], qualifier))
                    match = static_cast<int>(i);
            for (size_t i = 0; i < m_plain.size() && match < 0; ++i)
                if (EqualNoCase(m_plain[i], column))
                    match = static_cast<int>(i);
            if (match < 0 && !qualifier.empty())
                for (size_t i = 0; i < m_plain.size() && match < 0; ++i)
                    if (EqualNoCase(m_plain[i], qualifier + "." + column))
                        match = static_cast<int>(i);
            if (match < 0)
                return false;
            sql = QuoteName(m_names[match]);
            return true;
        }

    private:
        std::vector<std::string> m_names, m_tables, m_plain;
    };

    // Maps criteria names to parameters bound from the row being tested.
    class FindResolver : public ColumnResolver
    {
    public:
        explicit FindResolver(const Impl& set) : m_set(set) {}
        bool Resolve(const std::string& qualifier, const std::string& column, std::string& sql) const override
        {
            wxString name = FromUtf8(column);
            if (!qualifier.empty())
                name = FromUtf8(qualifier) + "." + name;
            const int index = m_set.FindColumn(name);
            if (index < 0)
                return false;
            const std::string parameter = "?" + std::to_string(index + 1);
            // Text compares without case, as it does in the table itself.
            sql = IsTextType(m_set.columns[index].type) ? "(" + parameter + " COLLATE JETTEXT)" : parameter;
            if (std::find(used.begin(), used.end(), index) == used.end())
                used.push_back(index);
            return true;
        }
        mutable std::vector<int> used;

    private:
        const Impl& m_set;
    };

    void Describe(const std::vector<ResultColumn>& result, const std::vector<FieldType>& hints)
    {
        columns.clear();
        bases.clear();
        mainBase = -1;
        const int n = static_cast<int>(result.size());
        columns.reserve(n);
        for (int i = 0; i < n; ++i)
        {
            const ResultColumn& r = result[i];
            Column column;
            column.name = r.name;
            column.uniqueName = r.uniqueName;
            column.wxName = r.wxName;
            column.type = r.type;
            column.size = r.size;
            if (column.type == FieldType::Unknown && static_cast<size_t>(i) < hints.size())
                column.type = hints[i];
            if (column.type == FieldType::Unknown)
                column.type = r.queryHint;
            if (column.size == 0)
                column.size = DefaultSize(column.type);
            if (!r.origin.empty())
            {
                column.origin = r.origin;
                auto found = std::find_if(bases.begin(), bases.end(),
                                          [&](const Base& b) { return b.schema == r.schema && b.table == r.table; });
                if (found == bases.end())
                {
                    bases.push_back(Base{r.schema, r.table, {}, {}, false, false, -1});
                    found = bases.end() - 1;
                }
                column.base = static_cast<int>(found - bases.begin());
                found->columns.push_back(i);
            }
            columns.push_back(std::move(column));
        }
        basesDescribed = false;
        if (Updatable())
            DescribeBases();
    }

    // Keys, counters and required flags of the base tables: what writing needs, and what field
    // information tells; a read-only set asks for them only when field information is wanted.
    void DescribeBases()
    {
        if (basesDescribed)
            return;
        basesDescribed = true;
        for (Base& base : bases)
        {
            const auto& info = connection->TableInfo(base.schema, base.table);
            const bool autoIncrement = connection->HasAutoIncrement(base.schema, base.table);
            std::vector<std::pair<int, std::string>> keys;
            for (const auto& c : info)
            {
                if (c.primaryKey)
                    keys.emplace_back(c.primaryKey, c.name);
                for (int i : base.columns)
                    if (EqualNoCase(columns[i].origin, c.name))
                    {
                        columns[i].required = c.notNull;
                        columns[i].defaultValue = c.defaultValue;
                    }
            }
            std::sort(keys.begin(), keys.end());
            bool allKeys = !keys.empty();
            for (const auto& key : keys)
            {
                auto at = std::find_if(base.columns.begin(), base.columns.end(),
                                       [&](int i) { return EqualNoCase(columns[i].origin, key.second); });
                if (at == base.columns.end())
                    allKeys = false;
                else
                    base.keyColumns.push_back(*at);
            }
            base.writable = allKeys;
            // Without a key a row is found by its values: all of them, or two rows may look one.
            const bool allShown = std::all_of(info.begin(), info.end(), [&](const Connection::ColumnInfo& c) {
                return std::any_of(base.columns.begin(), base.columns.end(),
                                   [&](int i) { return EqualNoCase(columns[i].origin, c.name); });
            });
            if (keys.empty() && bases.size() == 1 && allShown)
                base.writable = base.matchAllColumns = true;
            if (keys.size() == 1 && autoIncrement && !base.keyColumns.empty())
            {
                base.counterColumn = base.keyColumns.front();
                columns[base.counterColumn].counter = true;
                columns[base.counterColumn].required = true;
            }
        }
        for (Column& column : columns)
        {
            column.updatable = Updatable() && column.base >= 0 && bases[column.base].writable && !column.counter;
            if (mainBase < 0 && column.base >= 0 && bases[column.base].writable)
                mainBase = column.base;
        }
        if (!Updatable())
            mainBase = -1;
    }

    void Run()
    {
        cells.clear();
        arena.clear();
        order.clear();
        slots = 0;
        mode = EditMode::None;
        lastModified = -1;
        static std::atomic<uint32_t> readings{0};
        generation = ++readings & 0x7fffffff;
        stream.Release();
        streamed = 0;

        const Translation translation = connection->Translate(jet);
        if (translation.kind != TranslationKind::Statement)
            throw Exception(kErrorNotSupported, "A recordset needs a SELECT statement.", FromUtf8(jet));
        std::string sql = translation.sql;
        if (!filter.empty() || !sort.empty())
        {
            Statement inner = connection->Prepare(sql, jet);
            WrapResolver resolver(inner.Columns());
            inner.Release();
            std::string wrapped = "SELECT * FROM (" + sql + ")";
            try
            {
                if (!filter.empty())
                    wrapped += " WHERE (" + TranslateJetExpression(ToUtf8(filter), &resolver) + ")";
                if (!sort.empty())
                    wrapped += " ORDER BY " + TranslateJetExpression(ToUtf8(sort), &resolver);
            }
            catch (const Exception& e)
            {
                throw Exception(e.GetCode(), e.GetMessage(), filter + " / " + sort);
            }
            sql = wrapped;
        }
        Statement statement = connection->Prepare(sql, jet);
        statement.Bind(translation.parameters);
        Describe(statement.Columns(), translation.columnTypeHints);
        querySql = sql;
        parameters = translation.parameters;
        if (type == OpenType::ForwardOnly)
        {
            stream = std::move(statement);
            StepStream();
            return;
        }
        if (!(options & AppendOnly))
            while (statement.Step())
                AppendRow(statement.Get());
        statement.Release();
        SetPosition(0);
    }

    void StepStream()
    {
        cells.clear();
        arena.clear();
        order.clear();
        slots = 0;
        if (stream.Step())
        {
            AppendRow(stream.Get());
            position = 0;
            bof = eof = false;
            ++streamed;
        }
        else
        {
            stream.Release(); // done: let go of the read lock at once
            position = streamed > 0 ? 1 : -1;
            bof = streamed == 0;
            eof = true;
        }
    }

    void LeaveEdit()
    {
        mode = EditMode::None;
        buffer.clear();
        bufferArena.clear();
        dirty.clear();
    }

    std::string Target(const Base& base) const { return QuoteName(base.schema) + "." + QuoteName(base.table); }

    // WHERE text and values that find the row of a base table the cached row came from.
    std::string RowCondition(const Base& base, const Cell* row, std::vector<const Cell*>& values) const
    {
        std::string where;
        if (!base.matchAllColumns)
        {
            for (int i : base.keyColumns)
            {
                where += (where.empty() ? "" : " AND ") + QuoteName(columns[i].origin) + " = ?";
                values.push_back(&row[i]);
            }
            return where;
        }
        std::vector<std::string> seen;
        for (int i : base.columns)
        {
            if (std::find(seen.begin(), seen.end(), columns[i].origin) != seen.end())
                continue;
            seen.push_back(columns[i].origin);
            // Exactly the values read: texts differing only in case are different rows here.
            where += (where.empty() ? "" : " AND ") + QuoteName(columns[i].origin) + " IS ? COLLATE BINARY";
            values.push_back(&row[i]);
        }
        return "rowid = (SELECT rowid FROM " + Target(base) + " WHERE " + where + " LIMIT 1)";
    }

    void CopyBufferInto(Cell* row, int i)
    {
        Cell cell = buffer[i];
        if (cell.kind == kText)
        {
            const size_t offset = arena.size();
            arena.append(bufferArena, cell.offset, cell.length);
            cell.offset = offset;
        }
        row[i] = cell;
    }

    // The changed columns of one table, each table column once however often the query shows it.
    std::vector<int> ChangedColumns(const Base& base) const
    {
        std::vector<int> changed;
        std::vector<std::string> names;
        for (int i : base.columns)
            if (dirty[i] && std::find(names.begin(), names.end(), columns[i].origin) == names.end())
            {
                changed.push_back(i);
                names.push_back(columns[i].origin);
            }
        return changed;
    }

    void UpdateCurrent()
    {
        Cell* row = const_cast<Cell*>(CurrentRow());
        const uint32_t slot = order[position];
        WriteScope scope(*connection);
        for (size_t b = 0; b < bases.size(); ++b)
        {
            const Base& base = bases[b];
            const std::vector<int> set = ChangedColumns(base);
            if (set.empty())
                continue;
            std::string sql = "UPDATE " + Target(base) + " SET ";
            for (size_t k = 0; k < set.size(); ++k)
                sql += (k ? ", " : "") + QuoteName(columns[set[k]].origin) + " = ?";
            std::vector<const Cell*> values;
            sql += " WHERE " + RowCondition(base, row, values);
            Statement statement = connection->Prepare(sql, jet);
            int parameter = 1;
            for (int i : set)
                Bind(statement, parameter++, buffer[i], bufferArena);
            for (const Cell* value : values)
                Bind(statement, parameter++, *value, arena);
            statement.Step();
            if (sqlite3_changes(connection->Handle()) == 0)
                throw Exception(kErrorRecordDeleted,
                                "The record was deleted or changed by another user; requery to see it.",
                                FromUtf8(jet));
        }
        scope.Commit();
        for (size_t i = 0; i < columns.size(); ++i)
        {
            if (!dirty[i])
                continue;
            CopyBufferInto(row, static_cast<int>(i));
            // The same table column shown twice shows the new value twice.
            for (size_t j = 0; j < columns.size(); ++j)
                if (j != i && columns[j].base == columns[i].base && columns[j].base >= 0 &&
                    EqualNoCase(columns[j].origin, columns[i].origin))
                    row[j] = row[i];
        }
        lastModified = slot;
        RefreshRow(slot);
    }

    // Computed columns and other tables' columns of a written row are read again through the
    // recordset's own query, as a keyset would show them; without a key the row keeps what was written.
    void RefreshRow(uint32_t slot)
    {
        const bool computed = bases.size() > 1 || std::any_of(columns.begin(), columns.end(),
                                                              [](const Column& c) { return c.base < 0; });
        if (!computed || mainBase < 0 || bases[mainBase].keyColumns.empty() || bases[mainBase].matchAllColumns)
            return;
        const Base& base = bases[mainBase];
        // The key values follow the query's own parameters.
        const size_t first = parameters.size() + 1;
        std::string sql = "SELECT * FROM (" + querySql + ") WHERE ";
        for (size_t k = 0; k < base.keyColumns.size(); ++k)
            sql += (k ? " AND " : "") + QuoteName(columns[base.keyColumns[k]].uniqueName) + " = ?" + std::to_string(first + k);
        Cell* row = RowOfSlot(slot);
        // The written row may show in several rows of the result (one per row of a table joined
        // to it): the one read again is the row whose other keys are this row's, or the only one.
        std::vector<int> otherKeys;
        for (size_t b = 0; b < bases.size(); ++b)
            if (static_cast<int>(b) != mainBase && !bases[b].matchAllColumns)
                otherKeys.insert(otherKeys.end(), bases[b].keyColumns.begin(), bases[b].keyColumns.end());
        const auto sameKeys = [&](sqlite3_stmt* statement) {
            return std::all_of(otherKeys.begin(), otherKeys.end(),
                               [&](int i) { return SameValue(row[i], arena, statement, i); });
        };
        try
        {
            Statement read = connection->Prepare(sql, jet);
            read.Bind(parameters);
            for (size_t k = 0; k < base.keyColumns.size(); ++k)
                Bind(read, static_cast<int>(first + k), row[base.keyColumns[k]], arena);
            if (!read.Step() || sqlite3_column_count(read.Get()) != Count())
                return;
            if (!sameKeys(read.Get()))
            {
                std::vector<Cell> only(Count());
                std::string onlyTexts;
                for (int i = 0; i < Count(); ++i)
                    StoreValue(only[i], read.Get(), i, onlyTexts);
                bool several = false, found = false;
                while (!found && read.Step())
                {
                    several = true;
                    found = sameKeys(read.Get());
                }
                if (!found)
                {
                    if (several)
                        return; // none is this row: it keeps what was written
                    // The only row: its other tables' keys changed with the edit.
                    for (int i = 0; i < Count(); ++i)
                    {
                        Cell cell = only[i];
                        if (cell.kind == kText)
                        {
                            cell.offset = arena.size();
                            arena.append(onlyTexts, only[i].offset, only[i].length);
                        }
                        row[i] = cell;
                    }
                    return;
                }
            }
            for (int i = 0; i < Count(); ++i)
                StoreValue(row[i], read.Get(), i, arena);
        }
        catch (const Exception&)
        {
        }
    }

    void InsertNew()
    {
        const Base& base = bases[mainBase];
        const std::vector<int> set = ChangedColumns(base);
        std::string sql = "INSERT INTO " + Target(base);
        if (set.empty())
            sql += " DEFAULT VALUES";
        else
        {
            std::string list, marks;
            for (size_t k = 0; k < set.size(); ++k)
            {
                list += (k ? ", " : "") + QuoteName(columns[set[k]].origin);
                marks += k ? ", ?" : "?";
            }
            sql += " (" + list + ") VALUES (" + marks + ")";
        }
        WriteScope scope(*connection);
        {
            Statement statement = connection->Prepare(sql, jet);
            int parameter = 1;
            for (int i : set)
                Bind(statement, parameter++, buffer[i], bufferArena);
            statement.Step();
        }
        const int64_t rowid = sqlite3_last_insert_rowid(connection->Handle());

        // Read the row back: defaults and the stored forms of the values.
        const size_t start = cells.size();
        cells.resize(start + columns.size());
        Cell* row = &cells[start];
        std::string select;
        for (size_t k = 0; k < base.columns.size(); ++k)
            select += (k ? ", " : "") + QuoteName(columns[base.columns[k]].origin);
        if (!select.empty())
        {
            Statement read = connection->Prepare("SELECT " + select + " FROM " + Target(base) + " WHERE rowid = ?", jet);
            read.BindInt(1, rowid);
            if (read.Step())
                for (size_t k = 0; k < base.columns.size(); ++k)
                    StoreValue(row[base.columns[k]], read.Get(), static_cast<int>(k), arena);
        }
        scope.Commit();
        order.push_back(slots);
        lastModified = slots++;
        RefreshRow(static_cast<uint32_t>(lastModified));
    }
};

Recordset::Recordset(Database& database) : m_impl(new Impl(database)) {}

Recordset::~Recordset()
{
    Close();
}

void Recordset::Open(OpenType type, const wxString& jetSqlOrTableName, int options)
{
    Close();
    Impl& s = *m_impl;
    s.connection = s.database.GetConnection();
    if (!s.connection || !s.connection->IsOpen())
        throw Exception(kErrorClosed, "The database is closed.");
    if (options & ForwardOnlyOption)
        type = OpenType::ForwardOnly;
    s.type = type;
    s.options = options;
    const std::string text = ToUtf8(jetSqlOrTableName);
    s.jet = LooksLikeStatement(text) ? text : "SELECT * FROM [" + StripBrackets(text) + "]";
    s.Run();
    s.open = true;
}

void Recordset::Close()
{
    Impl& s = *m_impl;
    s.stream.Release();
    s.cells.clear();
    s.cells.shrink_to_fit();
    s.arena.clear();
    s.arena.shrink_to_fit();
    s.order.clear();
    s.columns.clear();
    s.bases.clear();
    s.LeaveEdit();
    s.open = false;
    s.bof = s.eof = true;
    s.position = -1;
}

bool Recordset::IsOpen() const
{
    return m_impl->open;
}

bool Recordset::CanUpdate() const
{
    const Impl& s = *m_impl;
    if (!s.open || !s.Updatable())
        return false;
    return std::any_of(s.bases.begin(), s.bases.end(), [](const Impl::Base& b) { return b.writable; });
}

bool Recordset::CanAppend() const
{
    return m_impl->open && m_impl->mainBase >= 0;
}

bool Recordset::IsBOF() const
{
    m_impl->RequireOpen();
    return m_impl->bof;
}

bool Recordset::IsEOF() const
{
    m_impl->RequireOpen();
    return m_impl->eof;
}

void Recordset::MoveFirst()
{
    Impl& s = *m_impl;
    s.RequireOpen();
    if (s.type == OpenType::ForwardOnly)
    {
        if (s.streamed <= 1 && !s.eof)
            return;
        s.RequireScrolling();
    }
    s.LeaveEdit();
    if (s.order.empty())
        ThrowNoCurrentRecord();
    s.SetPosition(0);
}

void Recordset::MoveLast()
{
    Impl& s = *m_impl;
    s.RequireScrolling();
    s.LeaveEdit();
    if (s.order.empty())
        ThrowNoCurrentRecord();
    s.SetPosition(static_cast<long>(s.order.size()) - 1);
}

void Recordset::MoveNext()
{
    Impl& s = *m_impl;
    s.RequireOpen();
    if (s.eof)
        ThrowNoCurrentRecord();
    s.LeaveEdit();
    if (s.type == OpenType::ForwardOnly)
    {
        s.StepStream();
        return;
    }
    s.SetPosition(s.currentDeleted ? s.position : s.position + 1);
}

void Recordset::MovePrev()
{
    Impl& s = *m_impl;
    s.RequireScrolling();
    if (s.bof)
        ThrowNoCurrentRecord();
    s.LeaveEdit();
    s.SetPosition(s.position - 1);
}

void Recordset::Move(long rows)
{
    Impl& s = *m_impl;
    s.RequireOpen();
    if (s.type == OpenType::ForwardOnly)
    {
        if (rows < 0)
            s.RequireScrolling();
        for (long i = 0; i < rows; ++i)
            MoveNext();
        return;
    }
    if (!s.HasCurrent() && !s.currentDeleted)
        ThrowNoCurrentRecord();
    s.LeaveEdit();
    if (rows != 0 || s.currentDeleted)
        s.SetPosition(s.position + rows);
}

ole::Variant Recordset::GetFieldValue(const wxString& name) const
{
    m_impl->RequireOpen();
    return GetFieldValue(m_impl->RequireColumn(name));
}

ole::Variant Recordset::GetFieldValue(int index) const
{
    const Impl& s = *m_impl;
    s.RequireOpen();
    s.RequireIndex(index);
    if (s.mode != EditMode::None)
        return Impl::ToVariant(s.buffer[index], s.columns[index], s.bufferArena);
    return Impl::ToVariant(s.CurrentRow()[index], s.columns[index], s.arena);
}

void Recordset::SetFieldValue(const wxString& name, const ole::Variant& value)
{
    m_impl->RequireOpen();
    SetFieldValue(m_impl->RequireColumn(name), value);
}

void Recordset::SetFieldValue(int index, const ole::Variant& value)
{
    Impl& s = *m_impl;
    s.RequireOpen();
    s.RequireIndex(index);
    if (s.mode == EditMode::None)
        throw Exception(kErrorUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
    const Impl::Column& column = s.columns[index];
    // A new row may take a counter value of its own (loading rows with their numbers); the
    // number reserved at AddNew then stays unused.
    const bool ownCounter = s.mode == EditMode::Add && column.counter && column.base == s.mainBase;
    const bool allowed =
        ownCounter || (column.updatable && (s.mode == EditMode::Edit || column.base == s.mainBase));
    if (!allowed)
        throw Exception(kErrorNotUpdatable, "Field '" + column.wxName + "' cannot be updated.");
    s.buffer[index] = Impl::FromVariant(value, column, s.bufferArena);
    s.dirty[index] = 1;
}

void Recordset::SetFieldValueNull(const wxString& name)
{
    SetFieldValue(name, ole::Variant::MakeNull());
}

int Recordset::GetFieldCount() const
{
    m_impl->RequireOpen();
    return m_impl->Count();
}

FieldInfo Recordset::GetFieldInfo(int index) const
{
    Impl& s = *m_impl;
    s.RequireOpen();
    s.RequireIndex(index);
    s.DescribeBases();
    const Impl::Column& column = s.columns[index];
    FieldInfo info;
    info.name = column.wxName;
    info.type = column.type;
    info.size = column.size;
    info.required = column.required;
    info.updatable = column.updatable;
    info.counter = column.counter;
    if (column.base >= 0)
        info.table = FromUtf8(s.bases[column.base].table);
    if (info.type == FieldType::Unknown)
    {
        // Typed by the first value it holds.
        for (uint32_t slot : s.order)
        {
            const Cell& cell = s.cells[static_cast<size_t>(slot) * s.columns.size() + index];
            if (cell.kind == kNull)
                continue;
            info.type = cell.kind == kInteger ? FieldType::Long : cell.kind == kReal ? FieldType::Double : FieldType::Text;
            info.size = DefaultSize(info.type);
            break;
        }
    }
    return info;
}

int Recordset::GetFieldIndex(const wxString& name) const
{
    return m_impl->FindColumn(name);
}

void Recordset::AddNew()
{
    Impl& s = *m_impl;
    s.RequireOpen();
    if (s.mainBase < 0)
        throw Exception(kErrorNotUpdatable, "Cannot add records to this recordset.", FromUtf8(s.jet));
    s.LeaveEdit();
    const size_t n = s.columns.size();
    s.buffer.assign(n, Cell());
    s.dirty.assign(n, 0);
    const Impl::Base& base = s.bases[s.mainBase];
    for (int i : base.columns)
    {
        const Impl::Column& column = s.columns[i];
        if (column.defaultValue.empty() || column.counter)
            continue;
        try
        {
            Statement evaluate = s.connection->Prepare("SELECT " + column.defaultValue);
            if (evaluate.Step())
                Impl::StoreValue(s.buffer[i], evaluate.Get(), 0, s.bufferArena);
        }
        catch (const Exception&)
        {
            // A default the engine computes itself is seen after Update.
        }
    }
    if (base.counterColumn >= 0)
    {
        const int64_t number =
            s.connection->ReserveCounter(base.schema, base.table, s.columns[base.counterColumn].origin);
        s.buffer[base.counterColumn].kind = kInteger;
        s.buffer[base.counterColumn].integer = number;
        s.dirty[base.counterColumn] = 1;
    }
    s.mode = EditMode::Add;
}

void Recordset::Edit()
{
    Impl& s = *m_impl;
    s.RequireOpen();
    if (!CanUpdate())
        throw Exception(kErrorNotUpdatable, "The recordset is not updatable.", FromUtf8(s.jet));
    const Cell* row = s.CurrentRow();
    s.LeaveEdit();
    const size_t n = s.columns.size();
    s.buffer.assign(row, row + n);
    for (Cell& cell : s.buffer)
        if (cell.kind == kText)
        {
            const size_t offset = s.bufferArena.size();
            s.bufferArena.append(s.arena, cell.offset, cell.length);
            cell.offset = offset;
        }
    s.dirty.assign(n, 0);
    s.mode = EditMode::Edit;
}

void Recordset::Update()
{
    Impl& s = *m_impl;
    s.RequireOpen();
    if (s.mode == EditMode::None)
        throw Exception(kErrorUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
    if (s.mode == EditMode::Add)
        s.InsertNew();
    else
        s.UpdateCurrent();
    s.LeaveEdit();
}

void Recordset::CancelUpdate()
{
    m_impl->RequireOpen();
    m_impl->LeaveEdit();
}

void Recordset::Delete()
{
    Impl& s = *m_impl;
    s.RequireOpen();
    if (!CanUpdate() || s.mainBase < 0)
        throw Exception(kErrorNotUpdatable, "The recordset is not updatable.", FromUtf8(s.jet));
    const Cell* row = s.CurrentRow();
    s.LeaveEdit();
    const Impl::Base& base = s.bases[s.mainBase];
    std::vector<const Cell*> values;
    const std::string sql = "DELETE FROM " + s.Target(base) + " WHERE " + s.RowCondition(base, row, values);
    Statement statement = s.connection->Prepare(sql, s.jet);
    for (size_t k = 0; k < values.size(); ++k)
        Impl::Bind(statement, static_cast<int>(k + 1), *values[k], s.arena);
    statement.Step();
    if (sqlite3_changes(s.connection->Handle()) == 0)
        throw Exception(kErrorRecordDeleted, "The record was already deleted by another user.", FromUtf8(s.jet));
    s.order.erase(s.order.begin() + s.position);
    s.currentDeleted = true;
}

Recordset::EditMode Recordset::GetEditMode() const
{
    return m_impl->mode;
}

namespace {

enum class FindFrom
{
    First,
    Next,
    Last,
    Prev,
};

} // namespace

bool Recordset::FindRecord(const wxString& criteria, int direction)
{
    Impl& s = *m_impl;
    const FindFrom from = static_cast<FindFrom>(direction);
    s.RequireScrolling();
    Impl::FindResolver resolver(s);
    std::string expression;
    try
    {
        expression = TranslateJetExpression(ToUtf8(criteria), &resolver);
    }
    catch (const Exception& e)
    {
        throw Exception(e.GetCode(), e.GetMessage(), criteria);
    }
    Statement test = s.connection->Prepare("SELECT (" + expression + ")", ToUtf8(criteria));
    const long count = static_cast<long>(s.order.size());
    long p = 0, step = 1;
    switch (from)
    {
    case FindFrom::First: p = 0; break;
    case FindFrom::Last: p = count - 1; step = -1; break;
    case FindFrom::Next: p = s.bof ? 0 : s.currentDeleted ? s.position : s.position + 1; break;
    case FindFrom::Prev: p = s.eof ? count - 1 : s.position - 1; step = -1; break;
    }
    const size_t n = s.columns.size();
    for (; p >= 0 && p < count; p += step)
    {
        const Cell* row = &s.cells[static_cast<size_t>(s.order[p]) * n];
        for (int index : resolver.used)
            Impl::Bind(test, index + 1, row[index], s.arena);
        const bool match = test.Step() && sqlite3_column_type(test.Get(), 0) != SQLITE_NULL &&
                           sqlite3_column_double(test.Get(), 0) != 0;
        sqlite3_reset(test.Get());
        if (match)
        {
            s.LeaveEdit();
            s.SetPosition(p);
            return true;
        }
    }
    return false;
}

bool Recordset::FindFirst(const wxString& jetCriteria)
{
    return FindRecord(jetCriteria, static_cast<int>(FindFrom::First));
}

bool Recordset::FindNext(const wxString& jetCriteria)
{
    return FindRecord(jetCriteria, static_cast<int>(FindFrom::Next));
}

bool Recordset::FindLast(const wxString& jetCriteria)
{
    return FindRecord(jetCriteria, static_cast<int>(FindFrom::Last));
}

bool Recordset::FindPrev(const wxString& jetCriteria)
{
    return FindRecord(jetCriteria, static_cast<int>(FindFrom::Prev));
}

Bookmark Recordset::GetBookmark() const
{
    const Impl& s = *m_impl;
    s.RequireScrolling();
    s.CurrentRow();
    return Bookmark(s.MakeBookmark(s.order[s.position]));
}

void Recordset::SetBookmark(const Bookmark& bookmark)
{
    Impl& s = *m_impl;
    s.RequireScrolling();
    // A bookmark names a row of one reading of one recordset: after Requery, or from another
    // set, it is not valid (as it was not before).
    const bool ours = bookmark.IsValid() && static_cast<uint64_t>(bookmark.m_row) >> 32 == s.generation;
    const uint32_t slot = static_cast<uint32_t>(bookmark.m_row & 0xffffffff);
    auto found = ours ? std::find(s.order.begin(), s.order.end(), slot) : s.order.end();
    if (found == s.order.end())
        throw Exception(kErrorInvalidBookmark, "Not a valid bookmark.");
    s.LeaveEdit();
    s.SetPosition(static_cast<long>(found - s.order.begin()));
}

Bookmark Recordset::GetLastModifiedBookmark() const
{
    m_impl->RequireScrolling();
    return m_impl->lastModified < 0 ? Bookmark() : Bookmark(m_impl->MakeBookmark(static_cast<uint32_t>(m_impl->lastModified)));
}

void Recordset::Requery()
{
    Impl& s = *m_impl;
    s.RequireOpen();
    s.Run();
}

void Recordset::SetFilter(const wxString& jetCriteria)
{
    m_impl->filter = jetCriteria;
}

void Recordset::SetSort(const wxString& jetOrder)
{
    m_impl->sort = jetOrder;
}

wxString Recordset::GetFilter() const
{
    return m_impl->filter;
}

wxString Recordset::GetSort() const
{
    return m_impl->sort;
}

long Recordset::GetRecordCount() const
{
    const Impl& s = *m_impl;
    s.RequireOpen();
    if (s.type == OpenType::ForwardOnly)
        return s.streamed;
    return static_cast<long>(s.order.size());
}

long Recordset::GetAbsolutePosition() const
{
    const Impl& s = *m_impl;
    s.RequireOpen();
    if (s.type == OpenType::ForwardOnly)
        return s.eof ? -1 : s.streamed - 1;
    return s.HasCurrent() ? s.position : -1;
}

void Recordset::SetAbsolutePosition(long position)
{
    Impl& s = *m_impl;
    s.RequireScrolling();
    if (position < 0 || position >= static_cast<long>(s.order.size()))
        ThrowNoCurrentRecord();
    s.LeaveEdit();
    s.SetPosition(position);
}

wxString Recordset::GetSQL() const
{
    return FromUtf8(m_impl->jet);
}

} // namespace db
