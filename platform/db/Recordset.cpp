#include "platform/db/Recordset.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/jet/JetText.h"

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

// Rows held in memory: `width` cells a row, their texts in one arena.
struct RowStore
{
    size_t width = 0;
    std::vector<Cell> cells;
    std::string arena;

    size_t Count() const { return width ? cells.size() / width : 0; }
    Cell* Row(size_t row) { return &cells[row * width]; }
    const Cell* Row(size_t row) const { return &cells[row * width]; }
    void Clear()
    {
        cells.clear();
        arena.clear();
    }
};

// Whole-number keys by slot, in blocks: growing never copies them (nor holds two copies for a
// while), and while every key fits in 32 bits (as row numbers do) each takes four bytes, so a
// million of them take 4 MB.
class KeyBlocks
{
public:
    void push_back(int64_t key)
    {
        if (!m_wide && (key < INT32_MIN || key > INT32_MAX))
            Widen();
        if (m_size % kBlock == 0)
        {
            if (m_wide)
                m_wideBlocks.emplace_back(new int64_t[kBlock]);
            else
                m_blocks.emplace_back(new int32_t[kBlock]);
        }
        if (m_wide)
            m_wideBlocks.back()[m_size++ % kBlock] = key;
        else
            m_blocks.back()[m_size++ % kBlock] = static_cast<int32_t>(key);
    }
    int64_t operator[](size_t i) const
    {
        return m_wide ? m_wideBlocks[i >> kShift][i & (kBlock - 1)] : m_blocks[i >> kShift][i & (kBlock - 1)];
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    int64_t back() const { return (*this)[m_size - 1]; }
    void clear()
    {
        m_blocks.clear();
        m_wideBlocks.clear();
        m_size = 0;
        m_wide = false;
    }

private:
    void Widen()
    {
        for (size_t b = 0; b < m_blocks.size(); ++b)
        {
            m_wideBlocks.emplace_back(new int64_t[kBlock]);
            const size_t used = std::min(kBlock, m_size - b * kBlock);
            std::copy(m_blocks[b].get(), m_blocks[b].get() + used, m_wideBlocks.back().get());
            m_blocks[b].reset();
        }
        m_blocks.clear();
        m_wide = true;
    }

    static constexpr size_t kShift = 16;
    static constexpr size_t kBlock = size_t(1) << kShift;
    std::vector<std::unique_ptr<int32_t[]>> m_blocks;
    std::vector<std::unique_ptr<int64_t[]>> m_wideBlocks;
    size_t m_size = 0;
    bool m_wide = false;
};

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

[[noreturn]] void ThrowNoCurrentRecord()
{
    throw Exception(kErrorNoCurrentRecord, "No current record.");
}

[[noreturn]] void ThrowDeleted()
{
    throw Exception(kErrorRecordDeleted, "The current record was deleted.");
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


// Sorts rows by their keys (byte strings, a shorter one first where one is the start of the
// other), rows of equal keys by their number: a three-way radix quicksort over eight bytes at a
// time, which steps over the bytes that keys share once per group rather than in every
// comparison (names in a journal often share a long stem). Each row travels with where its key
// is, so that a step reads only the key.
class KeySorter
{
public:
    struct Entry
    {
        uint32_t begin;
        uint32_t length;
        uint32_t row;
    };

    explicit KeySorter(const std::string& keys) : m_keys(keys) {}

    void Sort(Entry* entries, size_t count, size_t depth)
    {
        const auto byRow = [](const Entry& x, const Entry& y) { return x.row < y.row; };
        while (count > 16)
        {
            // The middle of three rows' words at this depth.
            const Word a = At(entries[0], depth), b = At(entries[count / 2], depth), c = At(entries[count - 1], depth);
            const Word pivot = Less(a, b) ? (Less(b, c) ? b : Less(a, c) ? c : a) : (Less(a, c) ? a : Less(b, c) ? c : b);
            size_t less = 0, greater = count;
            for (size_t i = 0; i < greater;)
            {
                const Word word = At(entries[i], depth);
                if (Less(word, pivot))
                    std::swap(entries[i++], entries[less++]);
                else if (Less(pivot, word))
                    std::swap(entries[i], entries[--greater]);
                else
                    ++i;
            }
            // The two smaller parts are sorted by a call each (so calls nest at most as deep as
            // the rows halve), the largest here. Keys that ended together are equal: in their
            // rows' order.
            struct Part
            {
                Entry* entries;
                size_t count;
                size_t depth;
                bool ended;
            };
            const Part parts[3] = {{entries, less, depth, false},
                                   {entries + less, greater - less, depth + 8, pivot.bytes < 8},
                                   {entries + greater, count - greater, depth, false}};
            size_t largest = 0;
            for (size_t p = 1; p < 3; ++p)
                if (parts[p].count > parts[largest].count)
                    largest = p;
            for (size_t p = 0; p < 3; ++p)
            {
                if (p == largest)
                    continue;
                if (parts[p].ended)
                    std::sort(parts[p].entries, parts[p].entries + parts[p].count, byRow);
                else
                    Sort(parts[p].entries, parts[p].count, parts[p].depth);
            }
            if (parts[largest].ended)
            {
                std::sort(parts[largest].entries, parts[largest].entries + parts[largest].count, byRow);
                return;
            }
            entries = parts[largest].entries;
            count = parts[largest].count;
            depth = parts[largest].depth;
        }
        std::sort(entries, entries + count, [&](const Entry& x, const Entry& y) {
            const int compared = Rest(x, depth).compare(Rest(y, depth));
            return compared < 0 || (compared == 0 && x.row < y.row);
        });
    }

private:
    // Eight bytes of a key from `depth` on, as one number, and how many of them the key has.
    struct Word
    {
        uint64_t bits;
        size_t bytes;
    };
    static bool Less(const Word& a, const Word& b) { return a.bits != b.bits ? a.bits < b.bits : a.bytes < b.bytes; }

    Word At(const Entry& entry, size_t depth) const
    {
        if (depth >= entry.length)
            return Word{0, 0};
        const size_t bytes = std::min<size_t>(entry.length - depth, 8);
        uint64_t bits = 0;
        if (bytes == 8)
        {
            // Eight bytes at once, the first the highest.
            std::memcpy(&bits, m_keys.data() + entry.begin + depth, 8);
            return Word{FromBigEndian(bits), 8};
        }
        unsigned char buffer[8] = {};
        std::memcpy(buffer, m_keys.data() + entry.begin + depth, bytes);
        for (unsigned char byte : buffer)
            bits = bits << 8 | byte;
        return Word{bits, bytes};
    }
    static uint64_t FromBigEndian(uint64_t bits)
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return bits;
#else
        return __builtin_bswap64(bits);
#endif
    }
    std::string_view Rest(const Entry& entry, size_t depth) const
    {
        return depth < entry.length ? std::string_view(m_keys.data() + entry.begin + depth, entry.length - depth)
                                    : std::string_view();
    }

    const std::string& m_keys;
};

void SortByKeys(uint32_t* rows, size_t count, const std::string& keys, const std::vector<uint32_t>& ends)
{
    std::vector<KeySorter::Entry> entries(count);
    for (uint32_t row = 0; row < count; ++row)
    {
        const uint32_t begin = row ? ends[row - 1] : 0;
        entries[row] = KeySorter::Entry{begin, ends[row] - begin, row};
    }
    KeySorter(keys).Sort(entries.data(), count, 0);
    for (size_t i = 0; i < count; ++i)
        rows[i] = entries[i].row;
}

void AppendRow(RowStore& store, sqlite3_stmt* statement)
{
    const size_t start = store.cells.size();
    store.cells.resize(start + store.width);
    for (size_t i = 0; i < store.width; ++i)
        StoreValue(store.cells[start + i], statement, static_cast<int>(i), store.arena);
}

// Copies a row of cells from one arena into another.
void CopyRow(const Cell* from, const std::string& fromTexts, size_t width, Cell* to, std::string& toTexts)
{
    for (size_t i = 0; i < width; ++i)
    {
        Cell cell = from[i];
        if (cell.kind == kText)
        {
            cell.offset = toTexts.size();
            toTexts.append(fromTexts, from[i].offset, from[i].length);
        }
        to[i] = cell;
    }
}

// A key value as bytes, to compare and hash keys of any kind.
void AppendKeyBytes(std::string& out, const Cell& cell, const std::string& texts)
{
    out.push_back(static_cast<char>(cell.kind));
    switch (cell.kind)
    {
    case kInteger: out.append(reinterpret_cast<const char*>(&cell.integer), sizeof cell.integer); break;
    case kReal: out.append(reinterpret_cast<const char*>(&cell.real), sizeof cell.real); break;
    case kText:
        out.append(reinterpret_cast<const char*>(&cell.length), sizeof cell.length);
        out.append(texts, cell.offset, cell.length);
        break;
    default: break;
    }
}

void AppendKeyBytes(std::string& out, sqlite3_stmt* statement, int i)
{
    Cell cell;
    std::string texts;
    StoreValue(cell, statement, i, texts);
    AppendKeyBytes(out, cell, texts);
}

} // namespace

// The cells of a row as a RowImage keeps them.
struct RowImageData
{
    std::vector<Cell> cells;
    std::string texts;
};

// A dynaset holds the keys of its rows in order and reads the rows themselves a page at a time
// when they are visited; a snapshot and a dynaset whose rows cannot be found again by their keys
// hold the rows; a forward-only set holds its first rows and the keys of the rest. Every
// statement runs to its end before a call returns, so no recordset keeps a lock on the file
// between calls.
struct Recordset::Impl
{
    static constexpr size_t kPageRows = 128;   // read around a row visited out of turn
    static constexpr size_t kLongestRun = 1024; // read ahead of rows visited in turn
    static constexpr size_t kPages = 4;

    // Everything one reading of the rows makes. Open and Requery build a new one and put it in
    // place only when it is complete, so a reading that fails leaves the set as it was.
    struct Reading
    {
        std::vector<Column> columns;
        std::vector<Base> bases;
        int mainBase = -1;
        bool basesDescribed = false;
        std::string querySql;               // the rows in order, filter and sort applied
        std::string fetchSql;               // the same rows unsorted: keyed rows are read through it
        std::vector<BoundValue> parameters; // the values of its ?1…?n
        std::vector<OrderTerm> sortTerms;   // the set's own sort (SetSort), term by term
        bool keyed = false;
        uint32_t held = 0;                  // keyed: the first slots whose rows `rows` holds
        std::vector<int> keyColumns;        // keyed: the columns that find a row again
        bool directKeys = false;            // one whole-number key, kept in `keys`
        KeyBlocks keys;                     // by slot
        RowStore keyTuples;                 // otherwise the key columns' values, by slot
        RowStore rows;                      // not keyed: the rows themselves, by slot
        // The slots in their order: every slot in turn (and no list kept for it) until a row is
        // deleted here.
        std::vector<uint32_t> order;
        bool ordered = false;
        uint32_t slots = 0;
        uint32_t generation = 0;            // unique to each reading, for its bookmarks

        int Count() const { return static_cast<int>(columns.size()); }
        size_t RowCount() const { return ordered ? order.size() : slots; }
        uint32_t SlotAt(size_t p) const { return ordered ? order[p] : static_cast<uint32_t>(p); }
        // A new slot (slots - 1) goes last.
        void Append(uint32_t slot)
        {
            if (ordered)
                order.push_back(slot);
        }
        void EraseAt(size_t p)
        {
            if (!ordered)
            {
                order.resize(slots);
                for (uint32_t slot = 0; slot < slots; ++slot)
                    order[slot] = slot;
                ordered = true;
            }
            order.erase(order.begin() + static_cast<long>(p));
        }
        long PositionOf(uint32_t slot) const
        {
            if (!ordered)
                return slot < slots ? static_cast<long>(slot) : -1;
            auto found = std::find(order.begin(), order.end(), slot);
            return found == order.end() ? -1 : static_cast<long>(found - order.begin());
        }
    };

    // Rows of a keyed set read together, by slot.
    struct Page
    {
        std::vector<uint32_t> slots; // sorted
        std::vector<int32_t> rowOf;  // per slot: its row in `rows`, -1 when the query no longer shows it
        RowStore rows;
        uint64_t used = 0;
        // What the rows were read under: this process's writes and the file's version.
        uint64_t writes = 0;
        int64_t version = -1;
    };

    struct OwnRow
    {
        std::vector<Cell> cells;
        std::string texts;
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

    std::unique_ptr<Reading> r;

    long position = -1;
    bool bof = true;
    bool eof = true;
    bool currentDeleted = false; // deleted here; the row another workstation deleted reads as such too
    const Cell* current = nullptr;
    const std::string* currentTexts = nullptr;
    long visited = 0; // forward-only: rows moved onto so far
    long gone = 0;    // forward-only: rows passed over because another workstation deleted them

    std::vector<std::unique_ptr<Page>> pages;
    uint64_t pageUses = 0;
    const Page* hitPage = nullptr; // where FindCached found a slot last (only compared, never read)
    size_t hitIndex = 0;
    // The positions the last page covered, and how many rows the next page of a run reads.
    long lastPageFirst = -1;
    long lastPageEnd = -1;
    size_t runRows = kPageRows;
    std::map<uint32_t, OwnRow> own; // rows written here that the query may no longer show
    // The file's version as last looked at, and when.
    int64_t seenVersion = -1;
    std::chrono::steady_clock::time_point lastLook;

    EditMode mode = EditMode::None;
    std::vector<Cell> buffer;
    std::string bufferArena;
    std::vector<char> dirty;
    std::shared_ptr<const RowImageData> asRead; // Edit(asRead): the row as its writer read it
    bool counterPending = false; // a new row's number is reserved only when asked for
    int64_t lastModified = -1;

    int Count() const { return r ? r->Count() : 0; }
    const std::vector<Column>& Columns() const { return r->columns; }
    long Rows() const { return r ? static_cast<long>(r->RowCount()) : 0; }
    int64_t MakeBookmark(uint32_t slot) const
    {
        return static_cast<int64_t>(static_cast<uint64_t>(r->generation) << 32 | slot);
    }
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

    // ---- rows and positions ----

    // The page at hand that holds a slot, and the slot's place in it. A move of one row lands
    // next to the row found before, so that place is tried first.
    Page* FindCached(uint32_t slot, size_t& index)
    {
        for (const auto& page : pages)
            if (page.get() == hitPage)
                for (const size_t at : {hitIndex + 1, hitIndex - 1, hitIndex})
                    if (at < page->slots.size() && page->slots[at] == slot)
                    {
                        hitIndex = index = at;
                        return page.get();
                    }
        for (const auto& page : pages)
        {
            if (page->slots.empty() || slot < page->slots.front() || slot > page->slots.back())
                continue;
            auto at = std::lower_bound(page->slots.begin(), page->slots.end(), slot);
            if (at == page->slots.end() || *at != slot)
                continue;
            hitPage = page.get();
            hitIndex = index = static_cast<size_t>(at - page->slots.begin());
            return page.get();
        }
        return nullptr;
    }

    // The cells of a slot's row, or nullptr when the query no longer shows it; keyed rows are
    // read here (with their page) when they are not at hand.
    const Cell* RowOf(uint32_t slot, const std::string*& texts, long positionHint)
    {
        if (!r->keyed || slot < r->held)
        {
            texts = &r->rows.arena;
            return r->rows.Row(slot);
        }
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            size_t index = 0;
            if (Page* page = FindCached(slot, index))
            {
                page->used = ++pageUses;
                const int32_t row = page->rowOf[index];
                if (row >= 0)
                {
                    texts = &page->rows.arena;
                    return page->rows.Row(static_cast<size_t>(row));
                }
                auto written = own.find(slot);
                if (written != own.end())
                {
                    texts = &written->second.texts;
                    return written->second.cells.data();
                }
                return nullptr;
            }
            if (attempt == 0)
                ReadPage(positionHint);
        }
        return nullptr;
    }

    void DropPages()
    {
        pages.clear();
        current = nullptr;
        currentTexts = nullptr;
    }

    // Moves to a position: -1 before the first row, Rows() after the last. The row is read
    // before anything changes, so a failed read leaves the position as it was.
    void Land(long p, bool sequential = false)
    {
        const long count = Rows();
        if (p < 0)
            p = -1;
        if (p > count)
            p = count;
        const Cell* row = nullptr;
        const std::string* texts = nullptr;
        if (p >= 0 && p < count && r->keyed && (!sequential || Stale(r->SlotAt(static_cast<size_t>(p)))))
        {
            // A row moved to out of turn, or one whose page may be out of date, is read as it is
            // now; the rows at hand stay until then.
            std::vector<std::unique_ptr<Page>> kept = std::move(pages);
            pages.clear();
            try
            {
                row = RowOf(r->SlotAt(static_cast<size_t>(p)), texts, p);
            }
            catch (...)
            {
                pages = std::move(kept);
                throw;
            }
        }
        else if (p >= 0 && p < count)
            row = RowOf(r->SlotAt(static_cast<size_t>(p)), texts, p);
        currentDeleted = false;
        current = row;
        currentTexts = texts;
        if (count == 0)
        {
            position = -1;
            bof = eof = true;
        }
        else
        {
            position = p;
            bof = p < 0;
            eof = p >= count;
        }
    }

    bool HasCurrent() const { return !bof && !eof && !currentDeleted && position >= 0; }

    const Cell* CurrentRow() const
    {
        if (currentDeleted)
            ThrowDeleted();
        if (!HasCurrent())
            ThrowNoCurrentRecord();
        if (!current)
            throw Exception(kErrorRecordDeleted, "The record was deleted by another user.", FromUtf8(jet));
        return current;
    }
    const std::string& CurrentTexts() const { return *currentTexts; }

    // ---- reading keyed rows ----

    std::string KeyName(int column) const { return QuoteName(r->columns[column].uniqueName); }

    // The set's unsorted rows whose key columns equal (or, with `is`, are: Null too) the values
    // bound after the query's own parameters.
    std::string RowsByKeySql(const std::vector<int>& keyColumns, const char* op = " = ") const
    {
        std::string sql = "SELECT * FROM (" + r->fetchSql + ") WHERE ";
        const size_t first = r->parameters.size() + 1;
        for (size_t k = 0; k < keyColumns.size(); ++k)
            sql += (k ? " AND " : "") + KeyName(keyColumns[k]) + op + "?" + std::to_string(first + k);
        return sql;
    }

    // Reads the rows of the page that holds a position, by their keys, through the unsorted
    // query: what each key shows now, or nothing for a row that is gone.
    void ReadPage(long p)
    {
        // Rows visited one after another are read ahead in longer and longer runs (a walk
        // costs few statements); a row visited out of turn brings the rows around it.
        const size_t count = r->RowCount();
        size_t first, last;
        if (p == lastPageEnd || p + 1 == lastPageFirst)
            runRows = std::min(runRows * 2, kLongestRun);
        else
            runRows = kPageRows;
        if (p == lastPageEnd)
        {
            first = static_cast<size_t>(p);
            last = std::min(first + runRows, count);
        }
        else if (p + 1 == lastPageFirst)
        {
            last = static_cast<size_t>(p) + 1;
            first = last > runRows ? last - runRows : 0;
        }
        else
        {
            first = static_cast<size_t>(p) / kPageRows * kPageRows;
            last = std::min(first + kPageRows, count);
        }
        first = std::max<size_t>(first, r->held); // rows held are not read again
        lastPageFirst = static_cast<long>(first);
        lastPageEnd = static_cast<long>(last);
        auto made = std::make_unique<Page>();
        Page& page = *made;
        // Taken before the rows are read: a write meanwhile makes the page out of date.
        page.writes = connection->WriteMark();
        page.version = FileVersion();
        if (page.version >= 0)
        {
            seenVersion = page.version;
            lastLook = std::chrono::steady_clock::now();
        }
        page.rows.width = r->columns.size();
        page.rows.cells.reserve((last - first) * page.rows.width);
        for (size_t i = first; i < last; ++i)
            page.slots.push_back(r->SlotAt(i));
        std::sort(page.slots.begin(), page.slots.end());
        page.rowOf.assign(page.slots.size(), -1);
        const size_t given = r->parameters.size(); // the query's own parameters come first
        // Another workstation may have changed the tables since they were described (the
        // statement was prepared anew since): nothing is read by the places the columns had.
        const auto check = [&](sqlite3_stmt* statement) {
            if (!SameColumns(statement))
                throw Exception(kErrorItemNotFound, "The table was changed by another user; read it again.",
                                FromUtf8(jet));
        };
        const auto take = [&](size_t index, sqlite3_stmt* statement) {
            if (page.rowOf[index] >= 0)
                return;
            page.rowOf[index] = static_cast<int32_t>(page.rows.Count());
            AppendRow(page.rows, statement);
        };
        if (r->directKeys)
        {
            std::vector<std::pair<int64_t, size_t>> byKey;
            for (size_t i = 0; i < page.slots.size(); ++i)
                byKey.emplace_back(r->keys[page.slots[i]], i);
            std::sort(byKey.begin(), byKey.end());
            const int keyColumn = r->keyColumns.front();
            const auto match = [&](sqlite3_stmt* statement) {
                if (sqlite3_column_type(statement, keyColumn) != SQLITE_INTEGER)
                    return;
                const int64_t key = sqlite3_column_int64(statement, keyColumn);
                auto at = std::lower_bound(byKey.begin(), byKey.end(), std::make_pair(key, size_t(0)));
                if (at != byKey.end() && at->first == key)
                    take(at->second, statement);
            };
            const int64_t low = byKey.front().first, high = byKey.back().first;
            if (static_cast<uint64_t>(high - low) < 2 * byKey.size())
            {
                // Keys close together (a table read in its own order): one range of them.
                Statement read = connection->Prepare("SELECT * FROM (" + r->fetchSql + ") WHERE " + KeyName(keyColumn) +
                                                         " BETWEEN ?" + std::to_string(given + 1) + " AND ?" +
                                                         std::to_string(given + 2),
                                                     jet);
                read.Bind(r->parameters);
                read.BindInt(static_cast<int>(given + 1), low);
                read.BindInt(static_cast<int>(given + 2), high);
                for (bool first = true; read.Step(); first = false)
                {
                    if (first)
                        check(read.Get());
                    match(read.Get());
                }
            }
            else
            {
                const size_t perStatement = std::min<size_t>(kPageRows, 999 - given);
                std::string sql = "SELECT * FROM (" + r->fetchSql + ") WHERE " + KeyName(keyColumn) + " IN (";
                for (size_t k = 0; k < perStatement; ++k)
                    sql += (k ? ", ?" : "?") + std::to_string(given + 1 + k);
                sql += ")";
                for (size_t start = 0; start < byKey.size(); start += perStatement)
                {
                    Statement read = connection->Prepare(sql, jet);
                    read.Bind(r->parameters);
                    for (size_t k = 0; k < perStatement; ++k)
                        read.BindInt(static_cast<int>(given + 1 + k),
                                     byKey[std::min(start + k, byKey.size() - 1)].first);
                    for (bool first = true; read.Step(); first = false)
                    {
                        if (first)
                            check(read.Get());
                        match(read.Get());
                    }
                }
            }
        }
        else
        {
            // Several key columns (a join), or keys of other kinds: one row at a time.
            const std::string sql = RowsByKeySql(r->keyColumns, " IS ");
            for (size_t i = 0; i < page.slots.size(); ++i)
            {
                Statement read = connection->Prepare(sql + " LIMIT 1", jet);
                read.Bind(r->parameters);
                const Cell* key = r->keyTuples.Row(page.slots[i]);
                for (size_t k = 0; k < r->keyColumns.size(); ++k)
                    BindCell(read, static_cast<int>(given + 1 + k), key[k], r->keyTuples.arena);
                if (read.Step())
                {
                    check(read.Get());
                    take(i, read.Get());
                }
            }
        }
        // A row written here that its query no longer shows stays as it was written, unless
        // its table row is gone.
        for (size_t i = 0; i < page.slots.size(); ++i)
        {
            auto written = own.find(page.slots[i]);
            if (page.rowOf[i] < 0 && written != own.end() && !BaseRowExists(written->second))
                own.erase(written);
        }
        page.used = ++pageUses;
        // The current row stays readable when the page it came from makes room.
        const bool hadCurrent = current && !currentDeleted && position >= 0 && position < Rows();
        const uint32_t currentSlot = hadCurrent ? r->SlotAt(static_cast<size_t>(position)) : 0;
        if (pages.size() >= kPages)
            pages.erase(std::min_element(pages.begin(), pages.end(),
                                         [](const auto& a, const auto& b) { return a->used < b->used; }));
        pages.push_back(std::move(made));
        if (hadCurrent)
        {
            const std::string* texts = nullptr;
            current = RowOfCached(currentSlot, texts);
            currentTexts = texts;
        }
    }

    // Rows a page holds are current until a write of this process, or another's write to the
    // file, which is looked for at most once a millisecond: a walk over the rows costs few looks,
    // and a row visited after a pause, or after anything this process wrote, is read again.
    static constexpr std::chrono::milliseconds kLookInterval{1};

    int64_t FileVersion()
    {
        int64_t sum = 0;
        std::vector<const std::string*> schemas;
        for (const Base& base : r->bases)
            if (std::none_of(schemas.begin(), schemas.end(), [&](const std::string* s) { return *s == base.schema; }))
                schemas.push_back(&base.schema);
        static const std::string kMain = "main";
        if (schemas.empty())
            schemas.push_back(&kMain);
        for (const std::string* schema : schemas)
        {
            const int64_t version = connection->DataVersion(*schema);
            if (version < 0)
                return -1;
            sum += version;
        }
        return sum;
    }

    bool Stale(uint32_t slot)
    {
        size_t index = 0;
        const Page* page = FindCached(slot, index);
        if (!page)
            return false; // read with its page as it is now
        if (page->writes != connection->WriteMark() || page->version < 0)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastLook >= kLookInterval)
        {
            // While another workstation holds the file to write it, nothing newer is there yet.
            const int64_t version = FileVersion();
            if (version < 0)
                return false;
            seenVersion = version;
            lastLook = now;
        }
        return page->version != seenVersion;
    }

    bool SameColumns(sqlite3_stmt* statement) const
    {
        if (sqlite3_column_count(statement) != Count())
            return false;
        for (int i = 0; i < Count(); ++i)
        {
            const char* name = sqlite3_column_name(statement, i);
            if (!name || !EqualNoCase(name, r->columns[i].uniqueName))
                return false;
        }
        return true;
    }

    const Cell* RowOfCached(uint32_t slot, const std::string*& texts)
    {
        size_t index = 0;
        if (Page* page = FindCached(slot, index))
        {
            const int32_t row = page->rowOf[index];
            if (row >= 0)
            {
                texts = &page->rows.arena;
                return page->rows.Row(static_cast<size_t>(row));
            }
        }
        auto written = own.find(slot);
        if (written != own.end())
        {
            texts = &written->second.texts;
            return written->second.cells.data();
        }
        return nullptr;
    }

    bool BaseRowExists(const OwnRow& row)
    {
        if (r->mainBase < 0)
            return false;
        const Base& base = r->bases[r->mainBase];
        std::vector<const Cell*> values;
        Statement read = connection->Prepare("SELECT 1 FROM " + Target(base) + " WHERE " +
                                                 RowCondition(base, row.cells.data(), values),
                                             jet);
        for (size_t k = 0; k < values.size(); ++k)
            BindCell(read, static_cast<int>(k + 1), *values[k], row.texts);
        return read.Step();
    }

    static void BindCell(Statement& statement, int index, const Cell& cell, const std::string& texts)
    {
        Bind(statement, index, cell, texts);
    }

    // ---- columns ----

    static int FindColumnIn(const Reading& d, const wxString& name)
    {
        const std::vector<Column>& columns = d.columns;
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].wxName == name)
                return static_cast<int>(i);
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].wxName.IsSameAs(name, false))
                return static_cast<int>(i);
        wxString plain = name;
        if (plain.StartsWith("[") && plain.EndsWith("]"))
            return FindColumnIn(d, plain.Mid(1, plain.length() - 2));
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
                    FromUtf8(d.bases[columns[i].base].table).IsSameAs(qualifier, false))
                    return static_cast<int>(i);
            return FindColumnIn(d, column);
        }
        return -1;
    }

    int FindColumn(const wxString& name) const { return r ? FindColumnIn(*r, name) : -1; }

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
                Add(column.uniqueName, column.table, column.name);
        }
        WrapResolver(const std::vector<Column>& columns, const std::vector<Base>& bases)
        {
            for (const Column& column : columns)
                Add(column.uniqueName, column.base >= 0 ? bases[column.base].table : std::string(), column.name);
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
        void Add(const std::string& unique, const std::string& table, const std::string& plain)
        {
            m_names.push_back(unique);
            m_tables.push_back(table);
            m_plain.push_back(plain);
        }
        std::vector<std::string> m_names, m_tables, m_plain;
    };

    // Maps criteria names to parameters bound from the row being tested.
    class FindResolver : public ColumnResolver
    {
    public:
        explicit FindResolver(const Reading& reading) : m_reading(reading) {}
        bool Resolve(const std::string& qualifier, const std::string& column, std::string& sql) const override
        {
            wxString name = FromUtf8(column);
            if (!qualifier.empty())
                name = FromUtf8(qualifier) + "." + name;
            const int index = FindColumnIn(m_reading, name);
            if (index < 0)
                return false;
            const std::string parameter = "?" + std::to_string(index + 1);
            // Text compares without case, as it does in the table itself.
            sql = IsTextType(m_reading.columns[index].type) ? "(" + parameter + " COLLATE JETTEXT)" : parameter;
            if (std::find(used.begin(), used.end(), index) == used.end())
                used.push_back(index);
            return true;
        }
        mutable std::vector<int> used;

    private:
        const Reading& m_reading;
    };

    void Describe(Reading& d, const std::vector<ResultColumn>& result, const std::vector<FieldType>& hints) const
    {
        d.columns.clear();
        d.bases.clear();
        d.mainBase = -1;
        const int n = static_cast<int>(result.size());
        d.columns.reserve(n);
        for (int i = 0; i < n; ++i)
        {
            const ResultColumn& rc = result[i];
            Column column;
            column.name = rc.name;
            column.uniqueName = rc.uniqueName;
            column.wxName = rc.wxName;
            column.type = rc.type;
            column.size = rc.size;
            if (column.type == FieldType::Unknown && static_cast<size_t>(i) < hints.size())
                column.type = hints[i];
            if (column.type == FieldType::Unknown)
                column.type = rc.queryHint;
            if (column.size == 0)
                column.size = DefaultSize(column.type);
            if (!rc.origin.empty())
            {
                column.origin = rc.origin;
                auto found = std::find_if(d.bases.begin(), d.bases.end(),
                                          [&](const Base& b) { return b.schema == rc.schema && b.table == rc.table; });
                if (found == d.bases.end())
                {
                    d.bases.push_back(Base{rc.schema, rc.table, {}, {}, false, false, -1});
                    found = d.bases.end() - 1;
                }
                column.base = static_cast<int>(found - d.bases.begin());
                found->columns.push_back(i);
            }
            d.columns.push_back(std::move(column));
        }
        d.basesDescribed = false;
        d.rows.width = d.columns.size();
        if (type == OpenType::Dynaset)
            DescribeBases(d);
    }

    // Keys, counters and required flags of the base tables: what writing and reading by key
    // need, and what field information tells; a read-only set asks for them only when field
    // information is wanted.
    void DescribeBases(Reading& d) const
    {
        if (d.basesDescribed)
            return;
        std::vector<Column>& columns = d.columns;
        for (Base& base : d.bases)
        {
            const std::vector<Connection::ColumnInfo> info = connection->TableInfo(base.schema, base.table);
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
            base.keyColumns.clear();
            for (const auto& key : keys)
            {
                auto at = std::find_if(base.columns.begin(), base.columns.end(),
                                       [&](int i) { return EqualNoCase(columns[i].origin, key.second); });
                if (at == base.columns.end())
                    allKeys = false;
                else
                    base.keyColumns.push_back(*at);
            }
            if (!allKeys)
                base.keyColumns.clear();
            base.writable = allKeys;
            // Without a key a row is found by its values: all of them, or two rows may look one.
            const bool allShown = std::all_of(info.begin(), info.end(), [&](const Connection::ColumnInfo& c) {
                return std::any_of(base.columns.begin(), base.columns.end(),
                                   [&](int i) { return EqualNoCase(columns[i].origin, c.name); });
            });
            if (keys.empty() && d.bases.size() == 1 && allShown)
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
            column.updatable = Updatable() && column.base >= 0 && d.bases[column.base].writable && !column.counter;
            if (d.mainBase < 0 && column.base >= 0 && d.bases[column.base].writable)
                d.mainBase = column.base;
        }
        if (!Updatable())
            d.mainBase = -1;
        d.basesDescribed = true;
    }

    // ---- reading ----

    // Reads the rows (or their keys) anew. When the schema changed meanwhile (another
    // workstation's change, seen by a step) the reading is made once more from the start, so
    // nothing is described from a schema that is gone.
    std::unique_ptr<Reading> Read()
    {
        for (int attempt = 0;; ++attempt)
        {
            const uint64_t changes = connection->SchemaChanges();
            try
            {
                auto reading = ReadOnce();
                if (connection->SchemaChanges() == changes || attempt > 0)
                    return reading;
            }
            catch (const Exception&)
            {
                if (connection->SchemaChanges() == changes || attempt > 0)
                    throw;
            }
        }
    }

    std::unique_ptr<Reading> ReadOnce()
    {
        auto d = std::make_unique<Reading>();
        static std::atomic<uint32_t> readings{0};
        d->generation = ++readings & 0x7fffffff;

        const Translation translation = connection->Translate(jet);
        if (translation.kind != TranslationKind::Statement)
            throw Exception(kErrorNotSupported, "A recordset needs a SELECT statement.", FromUtf8(jet));
        d->parameters = translation.parameters;
        d->querySql = d->fetchSql = translation.sql;
        if (!filter.empty() || !sort.empty())
        {
            Statement inner = connection->Prepare(translation.sql, jet);
            WrapResolver resolver(inner.Columns());
            inner.Release();
            try
            {
                if (!filter.empty())
                    d->fetchSql = "SELECT * FROM (" + translation.sql + ") WHERE (" +
                                  TranslateJetExpression(ToUtf8(filter), &resolver) + ")";
                d->querySql = d->fetchSql;
                if (!sort.empty())
                {
                    d->querySql = "SELECT * FROM (" + d->fetchSql + ") ORDER BY " +
                                  TranslateJetExpression(ToUtf8(sort), &resolver);
                    d->sortTerms = TranslateJetOrder(ToUtf8(sort), &resolver);
                }
            }
            catch (const Exception& e)
            {
                throw Exception(e.GetCode(), e.GetMessage(), filter + " / " + sort);
            }
        }

        if (type == OpenType::Dynaset)
        {
            // Described without reading a row: a read of none still starts, which is where the
            // engine notices another workstation's schema change; then the statement itself
            // tells its columns (under their own names, not those a wrapper would give).
            // The check's own columns are the names the set's statements read them by.
            std::vector<std::string> wrapped;
            {
                Statement check = connection->Prepare("SELECT * FROM (" + d->querySql + ") LIMIT 0", jet);
                check.Bind(d->parameters);
                check.Step();
                for (int i = 0; i < sqlite3_column_count(check.Get()); ++i)
                    wrapped.emplace_back(sqlite3_column_name(check.Get(), i));
            }
            Statement describe = connection->Prepare(d->querySql, jet);
            Describe(*d, describe.Columns(), translation.columnTypeHints);
            describe.Release();
            if (wrapped.size() == d->columns.size())
                for (size_t i = 0; i < wrapped.size(); ++i)
                    d->columns[i].uniqueName = wrapped[i];
            if (options & AppendOnly)
                return d;
            if (translation.plainRows && ReadKeys(*d))
                return d;
        }

        Statement statement = connection->Prepare(d->querySql, jet);
        statement.Bind(d->parameters);
        bool row = statement.Step();
        if (d->columns.empty() && type != OpenType::Dynaset)
            Describe(*d, statement.Columns(), translation.columnTypeHints);
        // Nothing is read from a statement prepared again with other columns than described.
        if (type == OpenType::Dynaset && static_cast<int>(statement.Columns().size()) != d->Count())
            throw Exception(kErrorItemNotFound, "The table changed while it was read; read it again.", FromUtf8(jet));
        // A forward-only set holds its first rows, as many as take kHeldBytes, and of the rest,
        // where they have keys, only their keys: they are read when it gets to them.
        std::vector<int> keyAt;
        std::unique_ptr<KeyStats> stats;
        for (; row; row = statement.Step())
        {
            if (stats)
            {
                AddKey(*d, StatementValues{statement.Get()}, keyAt, *stats);
                ++d->slots;
                continue;
            }
            if (type == OpenType::ForwardOnly && translation.plainRows &&
                d->rows.cells.size() * sizeof(Cell) + d->rows.arena.size() >= kHeldBytes && StartKeys(*d))
            {
                keyAt = d->keyColumns;
                stats = std::make_unique<KeyStats>(*d);
                for (uint32_t slot = 0; slot < d->slots; ++slot)
                    AddKey(*d, HeldValues{d->rows.Row(slot), d->rows.arena}, keyAt, *stats);
                d->held = d->slots;
                AddKey(*d, StatementValues{statement.Get()}, keyAt, *stats);
                ++d->slots;
                continue;
            }
            AppendRow(d->rows, statement.Get());
            ++d->slots;
        }
        if (stats)
        {
            if (KeysUnique(*d, *stats))
            {
                d->keyed = true;
                return d;
            }
            // Two rows show one key: the set holds them all after all.
            d->keyColumns.clear();
            d->keys.clear();
            d->keyTuples.Clear();
            d->rows.Clear();
            d->slots = d->held = 0;
            statement.Reset();
            statement.Bind(d->parameters);
            while (statement.Step())
            {
                AppendRow(d->rows, statement.Get());
                ++d->slots;
            }
        }
        return d;
    }

    static constexpr size_t kHeldBytes = size_t(8) << 20;

    // The key columns of the tables the rows come from, when every table has its key among them.
    bool StartKeys(Reading& d) const
    {
        DescribeBases(d);
        for (const Base& base : d.bases)
        {
            if (base.matchAllColumns || base.keyColumns.empty())
                return d.keyColumns.clear(), false;
            d.keyColumns.insert(d.keyColumns.end(), base.keyColumns.begin(), base.keyColumns.end());
        }
        return !d.keyColumns.empty();
    }

    // A row's key: the keys of every table in it whose key it shows. False when there is none,
    // or when two rows show the same key (a table joined to many rows of another without
    // showing that one's key), and the rows are held instead.
    bool ReadKeys(Reading& d)
    {
        for (const Base& base : d.bases)
            if (!base.matchAllColumns)
                d.keyColumns.insert(d.keyColumns.end(), base.keyColumns.begin(), base.keyColumns.end());
        if (d.keyColumns.empty())
            return false;
        std::string select;
        for (size_t k = 0; k < d.keyColumns.size(); ++k)
            select += (k ? ", " : "") + QuoteName(d.columns[d.keyColumns[k]].uniqueName);
        // The set's own sort is done here rather than by the engine, on keys made of each term's
        // value (a journal's list sorts 100,000 names in a fraction of the engine's time), unless
        // an index holds the rows in that order.
        const std::string indexOrder = IndexOrderSql(d, select);
        const bool sortHere = !d.sortTerms.empty() && indexOrder.empty();
        if (sortHere)
            for (const OrderTerm& term : d.sortTerms)
                select += ", " + term.sql;
        Statement statement = connection->Prepare(
            indexOrder.empty() ? "SELECT " + select + " FROM (" + (d.sortTerms.empty() ? d.querySql : d.fetchSql) + ")"
                               : indexOrder,
            jet);
        statement.Bind(d.parameters);
        const int width = static_cast<int>(d.keyColumns.size());
        std::string sortKeys;
        std::vector<uint32_t> sortKeyEnds;
        std::vector<int> at(d.keyColumns.size());
        for (size_t k = 0; k < at.size(); ++k)
            at[k] = static_cast<int>(k);
        KeyStats stats(d);
        while (statement.Step())
        {
            sqlite3_stmt* row = statement.Get();
            AddKey(d, StatementValues{row}, at, stats);
            if (sortHere)
            {
                for (size_t t = 0; t < d.sortTerms.size(); ++t)
                    AppendOrderKey(sortKeys, row, width + static_cast<int>(t), d.sortTerms[t].descending);
                sortKeyEnds.push_back(static_cast<uint32_t>(sortKeys.size()));
            }
        }
        statement.Release();
        d.slots = static_cast<uint32_t>(d.directKeys ? d.keys.size() : d.keyTuples.Count());
        if (sortHere)
            SortKeys(d, sortKeys, sortKeyEnds);
        if (!d.sortTerms.empty())
            stats.ascending = false;
        if (!KeysUnique(d, stats))
        {
            d.keyColumns.clear();
            d.keys.clear();
            d.keyTuples.Clear();
            d.slots = 0;
            return false;
        }
        d.keyed = true;
        return true;
    }

    // The statement that reads the keys in the set's order from an index, where the engine reads
    // them so from one index or the table alone, with no sort of its own: its order is then the
    // one sorting here gives (Null, numbers, texts as JETTEXT orders them; rows that sort alike
    // by their place in the table). Empty otherwise, and for a descending term, which the
    // engine would read backwards, rows that sort alike too.
    std::string IndexOrderSql(const Reading& d, const std::string& keys) const
    {
        if (d.sortTerms.empty())
            return std::string();
        std::string order;
        for (const OrderTerm& term : d.sortTerms)
        {
            if (term.descending)
                return std::string();
            order += (order.empty() ? "" : ", ") + term.sql + " COLLATE JETTEXT";
        }
        const std::string sql = "SELECT " + keys + " FROM (" + d.fetchSql + ") ORDER BY " + order;
        Statement plan = connection->Prepare("EXPLAIN QUERY PLAN " + sql, jet);
        plan.Bind(d.parameters);
        int steps = 0;
        while (plan.Step())
        {
            const unsigned char* text = sqlite3_column_text(plan.Get(), 3);
            const std::string detail = text ? reinterpret_cast<const char*>(text) : "";
            if (++steps > 1 || detail.compare(0, 5, "SCAN ") != 0 || detail.find(" USING INDEX ") != std::string::npos ||
                detail.find("TEMP B-TREE") != std::string::npos)
                return std::string();
        }
        return steps == 1 ? sql : std::string();
    }

    struct KeyStats
    {
        explicit KeyStats(Reading& d)
        {
            d.directKeys = d.keyColumns.size() == 1;
            d.keyTuples.width = d.keyColumns.size();
        }
        bool ascending = true;
        int64_t lowest = std::numeric_limits<int64_t>::max();
        int64_t highest = std::numeric_limits<int64_t>::min();
    };

    // A row's values as a statement has them, or as a set holds them.
    struct StatementValues
    {
        sqlite3_stmt* row;
        bool IsInteger(int i) const { return sqlite3_column_type(row, i) == SQLITE_INTEGER; }
        int64_t Integer(int i) const { return sqlite3_column_int64(row, i); }
        void Store(Cell& cell, int i, std::string& texts) const { StoreValue(cell, row, i, texts); }
    };
    struct HeldValues
    {
        const Cell* row;
        const std::string& texts;
        bool IsInteger(int i) const { return row[i].kind == kInteger; }
        int64_t Integer(int i) const { return row[i].integer; }
        void Store(Cell& cell, int i, std::string& to) const { CopyRow(&row[i], texts, 1, &cell, to); }
    };

    // Keeps the key of a row (key column k in the row's column at[k]): as one whole number while
    // every key is one, as a tuple from the first that is not.
    template <class Values>
    static void AddKey(Reading& d, const Values& row, const std::vector<int>& at, KeyStats& stats)
    {
        if (d.directKeys && !row.IsInteger(at[0]))
        {
            // Not a whole number after all: every key as a tuple.
            d.directKeys = false;
            for (size_t i = 0; i < d.keys.size(); ++i)
            {
                Cell cell;
                cell.kind = kInteger;
                cell.integer = d.keys[i];
                d.keyTuples.cells.push_back(cell);
            }
            d.keys.clear();
        }
        if (d.directKeys)
        {
            const int64_t key = row.Integer(at[0]);
            stats.ascending = stats.ascending && (d.keys.empty() || key > d.keys.back());
            stats.lowest = std::min(stats.lowest, key);
            stats.highest = std::max(stats.highest, key);
            d.keys.push_back(key);
            return;
        }
        RowStore& tuples = d.keyTuples;
        const size_t start = tuples.cells.size();
        tuples.cells.resize(start + tuples.width);
        for (size_t k = 0; k < tuples.width; ++k)
            row.Store(tuples.cells[start + k], at[k], tuples.arena);
    }

    static bool KeysUnique(const Reading& d, const KeyStats& stats)
    {
        return d.directKeys ? stats.ascending || UniqueNumbers(d.keys, stats.lowest, stats.highest)
                            : UniqueTuples(d.keyTuples);
    }

    // Bytes that order a value as the engine's ORDER BY does (Null, then numbers, then texts as
    // JETTEXT orders them, then anything else), inverted for a descending term.
    static void AppendOrderKey(std::string& out, sqlite3_stmt* statement, int column, bool descending)
    {
        const size_t start = out.size();
        switch (sqlite3_column_type(statement, column))
        {
        case SQLITE_NULL: out.push_back('\x01'); break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
        {
            out.push_back('\x02');
            const double value = sqlite3_column_double(statement, column);
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            bits = bits >> 63 ? ~bits : bits | 0x8000000000000000ull;
            for (int shift = 56; shift >= 0; shift -= 8)
                out.push_back(static_cast<char>(bits >> shift & 0xFF));
            break;
        }
        case SQLITE_TEXT:
            out.push_back('\x03');
            jet::AppendSortKey(out, reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                               static_cast<size_t>(sqlite3_column_bytes(statement, column)));
            break;
        default:
        {
            out.push_back('\x04');
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
            for (int i = 0; i < sqlite3_column_bytes(statement, column); ++i)
            {
                out.push_back(bytes[i]);
                if (bytes[i] == '\0')
                    out.push_back('\x01');
            }
            out.append(2, '\0');
            break;
        }
        }
        if (descending)
            for (size_t i = start; i < out.size(); ++i)
                out[i] = static_cast<char>(~static_cast<unsigned char>(out[i]));
    }

    // Puts the keys in the order of their sort keys; rows that sort alike keep their reading order.
    static void SortKeys(Reading& d, const std::string& sortKeys, const std::vector<uint32_t>& ends)
    {
        std::vector<uint32_t> order(ends.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        SortByKeys(order.data(), order.size(), sortKeys, ends);
        if (d.directKeys)
        {
            KeyBlocks keys;
            for (size_t i = 0; i < order.size(); ++i)
                keys.push_back(d.keys[order[i]]);
            d.keys = std::move(keys);
            return;
        }
        RowStore tuples;
        tuples.width = d.keyTuples.width;
        tuples.cells.resize(d.keyTuples.cells.size());
        for (size_t i = 0; i < order.size(); ++i)
            CopyRow(d.keyTuples.Row(order[i]), d.keyTuples.arena, tuples.width, tuples.Row(i), tuples.arena);
        d.keyTuples = std::move(tuples);
    }

    static bool UniqueNumbers(const KeyBlocks& keys, int64_t lowest, int64_t highest)
    {
        if (keys.size() < 2)
            return true;
        const uint64_t span = static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest);
        if (span < 64 * keys.size())
        {
            std::vector<bool> seen(span + 1);
            for (size_t i = 0; i < keys.size(); ++i)
            {
                const int64_t key = keys[i];
                const uint64_t at = static_cast<uint64_t>(key) - static_cast<uint64_t>(lowest);
                if (seen[at])
                    return false;
                seen[at] = true;
            }
            return true;
        }
        std::vector<int64_t> sorted(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            sorted[i] = keys[i];
        std::sort(sorted.begin(), sorted.end());
        return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    }

    static bool UniqueTuples(const RowStore& tuples)
    {
        std::unordered_set<std::string> seen;
        std::string bytes;
        for (size_t row = 0; row < tuples.Count(); ++row)
        {
            bytes.clear();
            const Cell* key = tuples.Row(row);
            for (size_t k = 0; k < tuples.width; ++k)
                AppendKeyBytes(bytes, key[k], tuples.arena);
            if (!seen.insert(bytes).second)
                return false;
        }
        return true;
    }

    // The slot's key as bytes (for the keys a criteria matches).
    std::string KeyBytes(uint32_t slot) const
    {
        std::string bytes;
        if (r->directKeys)
        {
            Cell cell;
            cell.kind = kInteger;
            cell.integer = r->keys[slot];
            AppendKeyBytes(bytes, cell, r->keyTuples.arena);
        }
        else
        {
            const Cell* key = r->keyTuples.Row(slot);
            for (size_t k = 0; k < r->keyTuples.width; ++k)
                AppendKeyBytes(bytes, key[k], r->keyTuples.arena);
        }
        return bytes;
    }

    // Puts a new reading in place, at its first row; when that row cannot be read the set stays
    // as it was.
    void Take(std::unique_ptr<Reading> reading)
    {
        std::unique_ptr<Reading> oldReading = std::move(r);
        std::vector<std::unique_ptr<Page>> oldPages = std::move(pages);
        std::map<uint32_t, OwnRow> oldOwn = std::move(own);
        const long oldPosition = position;
        const bool oldBof = bof, oldEof = eof, oldDeleted = currentDeleted;
        const Cell* oldCurrent = current;
        const std::string* oldTexts = currentTexts;
        r = std::move(reading);
        pages.clear();
        own.clear();
        try
        {
            Land(0);
        }
        catch (...)
        {
            r = std::move(oldReading);
            pages = std::move(oldPages);
            own = std::move(oldOwn);
            position = oldPosition;
            bof = oldBof;
            eof = oldEof;
            currentDeleted = oldDeleted;
            current = oldCurrent;
            currentTexts = oldTexts;
            throw;
        }
        LeaveEdit();
        lastModified = -1;
        gone = 0;
        visited = type == OpenType::ForwardOnly && HasCurrent() ? 1 : 0;
    }

    void LeaveEdit()
    {
        mode = EditMode::None;
        buffer.clear();
        bufferArena.clear();
        dirty.clear();
        asRead.reset();
        counterPending = false;
    }

    // ---- writing ----

    std::string Target(const Base& base) const { return QuoteName(base.schema) + "." + QuoteName(base.table); }

    // WHERE text and values that find the row of a base table a row of the set came from.
    std::string RowCondition(const Base& base, const Cell* row, std::vector<const Cell*>& values) const
    {
        const std::vector<Column>& columns = r->columns;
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

    // The changed columns of one table, each table column once however often the query shows it.
    std::vector<int> ChangedColumns(const Base& base) const
    {
        std::vector<int> changed;
        std::vector<std::string> names;
        for (int i : base.columns)
            if (dirty[i] && std::find(names.begin(), names.end(), r->columns[i].origin) == names.end())
            {
                changed.push_back(i);
                names.push_back(r->columns[i].origin);
            }
        return changed;
    }

    // The current row with the edit applied: what the set shows of a row it wrote.
    OwnRow WrittenRow(const Cell* row, const std::string& texts) const
    {
        const std::vector<Column>& columns = r->columns;
        OwnRow written;
        written.cells.resize(columns.size());
        CopyRow(row, texts, columns.size(), written.cells.data(), written.texts);
        for (size_t i = 0; i < columns.size(); ++i)
        {
            if (!dirty[i])
                continue;
            CopyRow(&buffer[i], bufferArena, 1, &written.cells[i], written.texts);
            // The same table column shown twice shows the new value twice.
            for (size_t j = 0; j < columns.size(); ++j)
                if (j != i && columns[j].base == columns[i].base && columns[j].base >= 0 &&
                    EqualNoCase(columns[j].origin, columns[i].origin))
                    written.cells[j] = written.cells[i];
        }
        return written;
    }

    void UpdateCurrent()
    {
        const Cell* row = CurrentRow();
        const std::string& texts = CurrentTexts();
        const uint32_t slot = r->SlotAt(static_cast<size_t>(position));
        {
            WriteScope scope(*connection);
            for (const Base& base : r->bases)
            {
                const std::vector<int> set = ChangedColumns(base);
                if (set.empty())
                    continue;
                std::string sql = "UPDATE " + Target(base) + " SET ";
                for (size_t k = 0; k < set.size(); ++k)
                    sql += (k ? ", " : "") + QuoteName(r->columns[set[k]].origin) + " = ?";
                std::vector<const Cell*> values;
                sql += " WHERE " + RowCondition(base, row, values);
                // Optimistic locking: each column written still holds what its writer read.
                if (asRead)
                {
                    if (asRead->cells.size() != r->columns.size())
                        throw WriteConflict();
                    for (int i : set)
                        sql += " AND " + QuoteName(r->columns[i].origin) + " IS ? COLLATE BINARY";
                }
                Statement statement = connection->Prepare(sql, jet);
                int parameter = 1;
                for (int i : set)
                    Bind(statement, parameter++, buffer[i], bufferArena);
                for (const Cell* value : values)
                    Bind(statement, parameter++, *value, texts);
                if (asRead)
                    for (int i : set)
                        Bind(statement, parameter++, asRead->cells[i], asRead->texts);
                statement.Step();
                if (sqlite3_changes(connection->Handle()) == 0)
                {
                    if (asRead && StillStored(base, row, texts))
                        throw WriteConflict();
                    throw Exception(kErrorRecordDeleted,
                                    "The record was deleted or changed by another user; requery to see it.",
                                    FromUtf8(jet));
                }
            }
            scope.Commit();
        }
        OwnRow written = WrittenRow(row, texts);
        lastModified = slot;
        if (r->keyed)
        {
            // Read again by its key, as the query shows it now (computed columns, other tables'
            // columns); where the query no longer shows it, it stays as written.
            own[slot] = std::move(written);
            LeaveEdit();
            FollowKeys(slot);
            DropPages();
            Reland();
            return;
        }
        Cell* stored = r->rows.Row(slot);
        CopyRow(written.cells.data(), written.texts, written.cells.size(), stored, r->rows.arena);
        LeaveEdit();
        RefreshRow(slot);
        Reland();
    }

    Exception WriteConflict() const
    {
        return Exception(kErrorWriteConflict, "The record was changed by another user since it was read.",
                         FromUtf8(jet));
    }

    // Whether the table still holds the row a row of the set came from.
    bool StillStored(const Base& base, const Cell* row, const std::string& texts) const
    {
        std::vector<const Cell*> values;
        Statement read = connection->Prepare("SELECT 1 FROM " + Target(base) + " WHERE " +
                                                 RowCondition(base, row, values),
                                             jet);
        int parameter = 1;
        for (const Cell* value : values)
            Bind(read, parameter++, *value, texts);
        return read.Step();
    }

    // An edit of a join may change which row of another table the row shows (a new foreign
    // key): when the query no longer shows its keys but shows the edited table's row once, that
    // row's keys are its keys now.
    void FollowKeys(uint32_t slot)
    {
        if (r->directKeys || r->mainBase < 0)
            return;
        const Base& base = r->bases[r->mainBase];
        const OwnRow& written = own[slot];
        const size_t first = r->parameters.size() + 1;
        Statement read = connection->Prepare(RowsByKeySql(base.keyColumns) + " LIMIT 2", jet);
        read.Bind(r->parameters);
        for (size_t k = 0; k < base.keyColumns.size(); ++k)
            Bind(read, static_cast<int>(first + k), written.cells[base.keyColumns[k]], written.texts);
        const Cell* key = r->keyTuples.Row(slot);
        std::vector<Cell> found(r->keyColumns.size());
        std::string foundTexts;
        int rows = 0;
        while (read.Step())
        {
            bool same = true;
            for (size_t k = 0; k < r->keyColumns.size(); ++k)
                same = same && SameValue(key[k], r->keyTuples.arena, read.Get(), r->keyColumns[k]);
            if (same)
                return;
            if (++rows == 1)
                for (size_t k = 0; k < r->keyColumns.size(); ++k)
                    StoreValue(found[k], read.Get(), r->keyColumns[k], foundTexts);
        }
        if (rows == 1)
            CopyRow(found.data(), foundTexts, found.size(), r->keyTuples.Row(slot), r->keyTuples.arena);
    }

    // Reads the current row again where the set stands (before the first row, after the last,
    // on a row, or on one deleted here). After a write that succeeded it never fails: a row
    // that cannot be read now shows what was written.
    void Reland()
    {
        current = nullptr;
        currentTexts = nullptr;
        if (currentDeleted || (bof && eof))
            return;
        try
        {
            Land(eof ? Rows() : bof ? -1 : position, true);
        }
        catch (const Exception&)
        {
            if (HasCurrent())
                current = RowOfCached(r->SlotAt(static_cast<size_t>(position)), currentTexts);
        }
    }

    // Computed columns and other tables' columns of a written row are read again through the
    // recordset's own query, as a keyset would show them; without a key the row keeps what was written.
    void RefreshRow(uint32_t slot)
    {
        const std::vector<Column>& columns = r->columns;
        const std::vector<Base>& bases = r->bases;
        const bool computed = bases.size() > 1 || std::any_of(columns.begin(), columns.end(),
                                                              [](const Column& c) { return c.base < 0; });
        if (!computed || r->mainBase < 0 || bases[r->mainBase].keyColumns.empty() || bases[r->mainBase].matchAllColumns)
            return;
        const Base& base = bases[r->mainBase];
        // The key values follow the query's own parameters.
        const size_t first = r->parameters.size() + 1;
        const std::string sql = RowsByKeySql(base.keyColumns);
        Cell* row = r->rows.Row(slot);
        std::string& arena = r->rows.arena;
        // The written row may show in several rows of the result (one per row of a table joined
        // to it): the one read again is the row whose other keys are this row's, or the only one.
        std::vector<int> otherKeys;
        for (size_t b = 0; b < bases.size(); ++b)
            if (static_cast<int>(b) != r->mainBase && !bases[b].matchAllColumns)
                otherKeys.insert(otherKeys.end(), bases[b].keyColumns.begin(), bases[b].keyColumns.end());
        const auto sameKeys = [&](sqlite3_stmt* statement) {
            return std::all_of(otherKeys.begin(), otherKeys.end(),
                               [&](int i) { return SameValue(row[i], arena, statement, i); });
        };
        try
        {
            Statement read = connection->Prepare(sql, jet);
            read.Bind(r->parameters);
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
                    CopyRow(only.data(), onlyTexts, only.size(), row, arena);
                    return;
                }
            }
            for (int i = 0; i < Count(); ++i)
                StoreValue(row[i], read.Get(), i, arena);
        }
        catch (const Exception&)
        {
            // The row keeps what was written; the next reading shows the rest.
        }
    }

    void InsertNew()
    {
        const Base& base = r->bases[r->mainBase];
        const std::vector<int> set = ChangedColumns(base);
        std::string sql = "INSERT INTO " + Target(base);
        if (set.empty())
            sql += " DEFAULT VALUES";
        else
        {
            std::string list, marks;
            for (size_t k = 0; k < set.size(); ++k)
            {
                list += (k ? ", " : "") + QuoteName(r->columns[set[k]].origin);
                marks += k ? ", ?" : "?";
            }
            sql += " (" + list + ") VALUES (" + marks + ")";
        }
        // The row read back: defaults and the stored forms of the values.
        OwnRow added;
        added.cells.resize(r->columns.size());
        {
            // One write: the new row's number is the engine's when nobody asked for it before.
            WriteScope scope(*connection);
            {
                Statement statement = connection->Prepare(sql, jet);
                int parameter = 1;
                for (int i : set)
                    Bind(statement, parameter++, buffer[i], bufferArena);
                statement.Step();
            }
            const int64_t rowid = sqlite3_last_insert_rowid(connection->Handle());
            std::string select;
            for (size_t k = 0; k < base.columns.size(); ++k)
                select += (k ? ", " : "") + QuoteName(r->columns[base.columns[k]].origin);
            if (!select.empty())
            {
                Statement read = connection->Prepare("SELECT " + select + " FROM " + Target(base) + " WHERE rowid = ?", jet);
                read.BindInt(1, rowid);
                if (read.Step())
                    for (size_t k = 0; k < base.columns.size(); ++k)
                        StoreValue(added.cells[base.columns[k]], read.Get(), static_cast<int>(k), added.texts);
            }
            scope.Commit();
        }
        const uint32_t slot = r->slots++;
        if (r->keyed)
            AddKey(added);
        else
        {
            r->rows.cells.resize(r->rows.cells.size() + r->columns.size());
            CopyRow(added.cells.data(), added.texts, added.cells.size(), r->rows.Row(slot), r->rows.arena);
        }
        r->Append(slot);
        lastModified = slot;
        LeaveEdit();
        if (r->keyed)
        {
            own[slot] = std::move(added);
            DropPages();
        }
        else
            RefreshRow(slot);
        Reland();
    }

    // The key of a row added here: its own table's key, and the other tables' keys as the query
    // shows the row (empty when it does not).
    void AddKey(const OwnRow& added)
    {
        if (r->directKeys)
        {
            const Cell& key = added.cells[r->keyColumns.front()];
            r->keys.push_back(key.kind == kInteger ? key.integer : std::numeric_limits<int64_t>::min());
            return;
        }
        std::vector<Cell> key(r->keyColumns.size());
        std::string texts;
        const Base& base = r->bases[r->mainBase];
        std::vector<const Cell*> values;
        const size_t first = r->parameters.size() + 1;
        Statement read = connection->Prepare(RowsByKeySql(base.keyColumns) + " LIMIT 1", jet);
        read.Bind(r->parameters);
        for (size_t k = 0; k < base.keyColumns.size(); ++k)
            Bind(read, static_cast<int>(first + k), added.cells[base.keyColumns[k]], added.texts);
        const bool shown = read.Step();
        for (size_t k = 0; k < r->keyColumns.size(); ++k)
        {
            const int column = r->keyColumns[k];
            if (shown)
                StoreValue(key[k], read.Get(), column, texts);
            else
                CopyRow(&added.cells[column], added.texts, 1, &key[k], texts);
        }
        read.Release();
        RowStore& tuples = r->keyTuples;
        tuples.cells.resize(tuples.cells.size() + tuples.width);
        CopyRow(key.data(), texts, key.size(), tuples.Row(tuples.Count() - 1), tuples.arena);
    }

    void DeleteCurrent()
    {
        const Cell* row = CurrentRow();
        const std::string& texts = CurrentTexts();
        LeaveEdit();
        const Base& base = r->bases[r->mainBase];
        std::vector<const Cell*> values;
        const std::string sql = "DELETE FROM " + Target(base) + " WHERE " + RowCondition(base, row, values);
        Statement statement = connection->Prepare(sql, jet);
        for (size_t k = 0; k < values.size(); ++k)
            Bind(statement, static_cast<int>(k + 1), *values[k], texts);
        statement.Step();
        if (sqlite3_changes(connection->Handle()) == 0)
            throw Exception(kErrorRecordDeleted, "The record was already deleted by another user.", FromUtf8(jet));
        own.erase(r->SlotAt(static_cast<size_t>(position)));
        r->EraseAt(static_cast<size_t>(position));
        currentDeleted = true;
        current = nullptr;
        currentTexts = nullptr;
    }

    // The buffer's counter, reserved the first time it is asked for.
    void ReserveCounterIfAsked(int index)
    {
        if (!counterPending || index != r->bases[r->mainBase].counterColumn)
            return;
        const Base& base = r->bases[r->mainBase];
        const int64_t number = connection->ReserveCounter(base.schema, base.table, r->columns[index].origin);
        buffer[index].kind = kInteger;
        buffer[index].integer = number;
        dirty[index] = 1;
        counterPending = false;
    }

    // ---- finding ----

    // The first position from `from` on (towards `step`) whose row the criteria takes, or -1.
    long Find(const std::string& criteria, const wxString& criteriaText, long from, long step)
    {
        const long count = Rows();
        if (r->keyed)
        {
            // The keys of the rows that match now, read by the engine; then the first of them in order.
            WrapResolver resolver(r->columns, r->bases);
            std::string expression;
            try
            {
                expression = TranslateJetExpression(criteria, &resolver);
            }
            catch (const Exception& e)
            {
                throw Exception(e.GetCode(), e.GetMessage(), criteriaText);
            }
            std::string select;
            for (size_t k = 0; k < r->keyColumns.size(); ++k)
                select += (k ? ", " : "") + KeyName(r->keyColumns[k]);
            Statement read = connection->Prepare(
                "SELECT " + select + " FROM (" + r->fetchSql + ") WHERE (" + expression + ")", criteria);
            read.Bind(r->parameters);
            std::unordered_set<int64_t> numbers;
            std::unordered_set<std::string> tuples;
            std::string bytes;
            while (read.Step())
            {
                if (r->directKeys)
                {
                    if (sqlite3_column_type(read.Get(), 0) == SQLITE_INTEGER)
                        numbers.insert(sqlite3_column_int64(read.Get(), 0));
                    continue;
                }
                bytes.clear();
                for (int k = 0; k < static_cast<int>(r->keyColumns.size()); ++k)
                    AppendKeyBytes(bytes, read.Get(), k);
                tuples.insert(bytes);
            }
            read.Release();
            for (long p = from; p >= 0 && p < count; p += step)
            {
                const uint32_t slot = r->SlotAt(static_cast<size_t>(p));
                if (r->directKeys ? numbers.count(r->keys[slot]) > 0 : tuples.count(KeyBytes(slot)) > 0)
                    return p;
            }
            return -1;
        }
        FindResolver resolver(*r);
        std::string expression;
        try
        {
            expression = TranslateJetExpression(criteria, &resolver);
        }
        catch (const Exception& e)
        {
            throw Exception(e.GetCode(), e.GetMessage(), criteriaText);
        }
        Statement test = connection->Prepare("SELECT (" + expression + ")", criteria);
        for (long p = from; p >= 0 && p < count; p += step)
        {
            const Cell* row = r->rows.Row(r->SlotAt(static_cast<size_t>(p)));
            for (int index : resolver.used)
                Bind(test, index + 1, row[index], r->rows.arena);
            const bool match = test.Step() && sqlite3_column_type(test.Get(), 0) != SQLITE_NULL &&
                               sqlite3_column_double(test.Get(), 0) != 0;
            sqlite3_reset(test.Get());
            if (match)
                return p;
        }
        return -1;
    }
};

namespace {

// A fault that is not the layer's own closes the set, which then reports itself closed.
template <class Action>
auto Guarded(Recordset& set, Action&& action) -> decltype(action())
{
    return OnlyLayerErrors(std::forward<Action>(action), [&] { set.Close(); });
}

template <class Action>
auto Guarded(const Recordset& set, Action&& action) -> decltype(action())
{
    return Guarded(const_cast<Recordset&>(set), std::forward<Action>(action));
}

} // namespace

Recordset::Recordset(Database& database) : m_impl(new Impl(database)) {}

Recordset::~Recordset()
{
    Close();
}

void Recordset::Open(OpenType type, const wxString& jetSqlOrTableName, int options)
{
    Guarded(*this, [&] {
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
        s.Take(s.Read());
        s.open = true;
    });
}

void Recordset::Close()
{
    Impl& s = *m_impl;
    s.r.reset();
    s.pages.clear();
    s.own.clear();
    s.LeaveEdit();
    s.open = false;
    s.bof = s.eof = true;
    s.currentDeleted = false;
    s.current = nullptr;
    s.currentTexts = nullptr;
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
    return std::any_of(s.r->bases.begin(), s.r->bases.end(), [](const Base& b) { return b.writable; });
}

bool Recordset::CanAppend() const
{
    return m_impl->open && m_impl->r->mainBase >= 0;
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
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireOpen();
        if (s.type == OpenType::ForwardOnly)
        {
            if (s.visited <= 1 && !s.eof)
                return;
            s.RequireScrolling();
        }
        if (s.Rows() == 0)
            ThrowNoCurrentRecord();
        s.Land(0);
        s.LeaveEdit();
    });
}

void Recordset::MoveLast()
{
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireScrolling();
        if (s.Rows() == 0)
            ThrowNoCurrentRecord();
        s.Land(s.Rows() - 1);
        s.LeaveEdit();
    });
}

void Recordset::MoveNext()
{
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireOpen();
        if (s.eof)
            ThrowNoCurrentRecord();
        s.Land(s.currentDeleted ? s.position : s.position + 1, true);
        // A forward-only set goes past a row another workstation deleted since it was opened.
        while (s.type == OpenType::ForwardOnly && s.r->keyed && s.HasCurrent() && !s.current)
        {
            s.Land(s.position + 1, true);
            ++s.gone;
        }
        s.LeaveEdit();
        if (s.type == OpenType::ForwardOnly && s.HasCurrent())
            s.visited = std::max(s.visited, s.position + 1 - s.gone);
    });
}

void Recordset::MovePrev()
{
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireScrolling();
        if (s.bof)
            ThrowNoCurrentRecord();
        s.Land(s.position - 1, true);
        s.LeaveEdit();
    });
}

void Recordset::Move(long rows)
{
    Guarded(*this, [&] {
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
        if (rows != 0 || s.currentDeleted)
            s.Land(s.position + rows, rows == 1 || rows == -1);
        s.LeaveEdit();
    });
}

ole::Variant Recordset::GetFieldValue(const wxString& name) const
{
    m_impl->RequireOpen();
    return GetFieldValue(m_impl->RequireColumn(name));
}

ole::Variant Recordset::GetFieldValue(int index) const
{
    return Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireOpen();
        s.RequireIndex(index);
        if (s.mode != EditMode::None)
        {
            if (s.mode == EditMode::Add)
                s.ReserveCounterIfAsked(index);
            return ToVariant(s.buffer[index], s.Columns()[index], s.bufferArena);
        }
        return ToVariant(s.CurrentRow()[index], s.Columns()[index], s.CurrentTexts());
    });
}

void Recordset::SetFieldValue(const wxString& name, const ole::Variant& value)
{
    m_impl->RequireOpen();
    SetFieldValue(m_impl->RequireColumn(name), value);
}

void Recordset::SetFieldValue(int index, const ole::Variant& value)
{
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireOpen();
        s.RequireIndex(index);
        if (s.mode == EditMode::None)
            throw Exception(kErrorUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
        const Column& column = s.Columns()[index];
        const int mainBase = s.r->mainBase;
        // A new row may take a counter value of its own (loading rows with their numbers); the
        // number reserved at AddNew then stays unused.
        const bool ownCounter = s.mode == EditMode::Add && column.counter && column.base == mainBase;
        const bool allowed =
            ownCounter || (column.updatable && (s.mode == EditMode::Edit || column.base == mainBase));
        if (!allowed)
            throw Exception(kErrorNotUpdatable, "Field '" + column.wxName + "' cannot be updated.");
        s.buffer[index] = FromVariant(value, column, s.bufferArena);
        s.dirty[index] = 1;
        if (ownCounter)
            s.counterPending = false;
    });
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
    return Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireOpen();
        s.RequireIndex(index);
        s.DescribeBases(*s.r);
        const Column& column = s.Columns()[index];
        FieldInfo info;
        info.name = column.wxName;
        info.type = column.type;
        info.size = column.size;
        info.required = column.required;
        info.updatable = column.updatable;
        info.counter = column.counter;
        if (column.base >= 0)
            info.table = FromUtf8(s.r->bases[column.base].table);
        if (info.type == FieldType::Unknown)
        {
            // Typed by the first value it holds among the rows at hand.
            const auto typeOf = [&](const Cell& cell) {
                if (cell.kind == kNull)
                    return false;
                info.type = cell.kind == kInteger ? FieldType::Long : cell.kind == kReal ? FieldType::Double : FieldType::Text;
                info.size = DefaultSize(info.type);
                return true;
            };
            if (!s.r->keyed)
            {
                for (size_t p = 0; p < s.r->RowCount(); ++p)
                    if (typeOf(s.r->rows.Row(s.r->SlotAt(p))[index]))
                        break;
            }
            else
            {
                bool typed = false;
                for (const auto& page : s.pages)
                    for (size_t row = 0; row < page->rows.Count() && !typed; ++row)
                        typed = typeOf(page->rows.Row(row)[index]);
            }
        }
        return info;
    });
}

int Recordset::GetFieldIndex(const wxString& name) const
{
    return m_impl->FindColumn(name);
}

void Recordset::AddNew()
{
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireOpen();
        if (s.r->mainBase < 0)
            throw Exception(kErrorNotUpdatable, "Cannot add records to this recordset.", FromUtf8(s.jet));
        s.LeaveEdit();
        const size_t n = s.Columns().size();
        s.buffer.assign(n, Cell());
        s.dirty.assign(n, 0);
        const Base& base = s.r->bases[s.r->mainBase];
        for (int i : base.columns)
        {
            const Column& column = s.Columns()[i];
            if (column.defaultValue.empty() || column.counter)
                continue;
            try
            {
                Statement evaluate = s.connection->Prepare("SELECT " + column.defaultValue);
                if (evaluate.Step())
                    StoreValue(s.buffer[i], evaluate.Get(), 0, s.bufferArena);
            }
            catch (const Exception&)
            {
                // A default the engine computes itself is seen after Update.
            }
        }
        // Jet gives the new row's number at AddNew; it is reserved when first read, so a new
        // row nobody asks the number of costs one write, at Update.
        s.counterPending = base.counterColumn >= 0;
        s.mode = EditMode::Add;
    });
}

void Recordset::Edit()
{
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireOpen();
        if (!CanUpdate())
            throw Exception(kErrorNotUpdatable, "The recordset is not updatable.", FromUtf8(s.jet));
        const Cell* row = s.CurrentRow();
        const std::string& texts = s.CurrentTexts();
        const size_t n = s.Columns().size();
        std::vector<Cell> buffer(n);
        std::string arena;
        CopyRow(row, texts, n, buffer.data(), arena);
        s.LeaveEdit();
        s.buffer = std::move(buffer);
        s.bufferArena = std::move(arena);
        s.dirty.assign(n, 0);
        s.mode = EditMode::Edit;
    });
}

void Recordset::Edit(const RowImage& asRead)
{
    Edit();
    m_impl->asRead = asRead.m_data;
}

RowImage Recordset::GetRowImage() const
{
    return Guarded(*this, [&] {
        const Impl& s = *m_impl;
        s.RequireOpen();
        const Cell* row = s.CurrentRow();
        auto data = std::make_shared<RowImageData>();
        data->cells.resize(s.Columns().size());
        CopyRow(row, s.CurrentTexts(), data->cells.size(), data->cells.data(), data->texts);
        RowImage image;
        image.m_data = std::move(data);
        return image;
    });
}

void Recordset::Update()
{
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireOpen();
        if (s.mode == EditMode::None)
            throw Exception(kErrorUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
        if (s.mode == EditMode::Add)
            s.InsertNew();
        else
            s.UpdateCurrent();
    });
}

void Recordset::CancelUpdate()
{
    m_impl->RequireOpen();
    m_impl->LeaveEdit();
}

void Recordset::Delete()
{
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireOpen();
        if (!CanUpdate() || s.r->mainBase < 0)
            throw Exception(kErrorNotUpdatable, "The recordset is not updatable.", FromUtf8(s.jet));
        s.DeleteCurrent();
    });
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
    return Guarded(*this, [&] {
        Impl& s = *m_impl;
        const FindFrom from = static_cast<FindFrom>(direction);
        s.RequireScrolling();
        const long count = s.Rows();
        long p = 0, step = 1;
        switch (from)
        {
        case FindFrom::First: p = 0; break;
        case FindFrom::Last: p = count - 1; step = -1; break;
        case FindFrom::Next: p = s.bof ? 0 : s.currentDeleted ? s.position : s.position + 1; break;
        case FindFrom::Prev: p = s.eof ? count - 1 : s.position - 1; step = -1; break;
        }
        const long found = s.Find(ToUtf8(criteria), criteria, p, step);
        if (found < 0)
            return false;
        s.Land(found);
        s.LeaveEdit();
        return true;
    });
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
    if (s.currentDeleted)
        ThrowDeleted();
    if (!s.HasCurrent())
        ThrowNoCurrentRecord();
    return Bookmark(s.MakeBookmark(s.r->SlotAt(static_cast<size_t>(s.position))));
}

void Recordset::SetBookmark(const Bookmark& bookmark)
{
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireScrolling();
        // A bookmark names a row of one reading of one recordset: after Requery, or from another
        // set, it is not valid (as it was not before).
        const bool ours = bookmark.IsValid() && static_cast<uint64_t>(bookmark.m_row) >> 32 == s.r->generation;
        const uint32_t slot = static_cast<uint32_t>(bookmark.m_row & 0xffffffff);
        const long found = ours ? s.r->PositionOf(slot) : -1;
        if (found < 0)
            throw Exception(kErrorInvalidBookmark, "Not a valid bookmark.");
        s.Land(found);
        s.LeaveEdit();
    });
}

Bookmark Recordset::GetLastModifiedBookmark() const
{
    m_impl->RequireScrolling();
    return m_impl->lastModified < 0 ? Bookmark() : Bookmark(m_impl->MakeBookmark(static_cast<uint32_t>(m_impl->lastModified)));
}

void Recordset::Requery()
{
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireOpen();
        s.Take(s.Read());
    });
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
        return s.visited;
    return s.Rows();
}

long Recordset::GetAbsolutePosition() const
{
    const Impl& s = *m_impl;
    s.RequireOpen();
    return s.HasCurrent() ? s.position : -1;
}

void Recordset::SetAbsolutePosition(long position)
{
    Guarded(*this, [&] {
        Impl& s = *m_impl;
        s.RequireScrolling();
        if (position < 0 || position >= s.Rows())
            ThrowNoCurrentRecord();
        s.Land(position);
        s.LeaveEdit();
    });
}

wxString Recordset::GetSQL() const
{
    return FromUtf8(m_impl->jet);
}

} // namespace db
