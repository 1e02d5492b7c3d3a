// The database layer under a fuzzer: each input is a few lines, each a Jet statement to run or
// translate, or a command to a recordset. Whatever the input, nothing may crash, nothing may
// escape but the layer's own exception, and a recordset after a failure must still answer.
//
//   X <sql>     run a statement            W <sql>   run it on a second connection
//   T <sql>     translate only (both literal modes), E <expr> an expression or sort
//   O<k><D|S|F> <sql>  open set k (0 or 1) as a dynaset, snapshot or forward-only set
//   k then one of: N next, P previous, F first, L last, M<n> move, A<n> absolute position,
//     G read every field, R requery, f<criteria> filter, s<sort> sort, ?<criteria> find first,
//     ><criteria> find next, <<criteria> find previous, e<field>=<value> edit, a<field>=<value>
//     add, c cancel, u update, d delete, b keep a bookmark, B go to it, m last modified, C close
//
// An input whose first line is "#W" runs outside a transaction (so the second connection can
// write); the tables are made again afterwards. Otherwise everything is rolled back.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/jet/JetTranslator.h"

namespace {

const char* const kPassword = "fuzz-password";

const char* const kFixture[] = {
    "CREATE TABLE Products (ID COUNTER, Articul TEXT(20), Name TEXT(50), IsService YESNO, Price CURRENCY, "
    "Norma DOUBLE, TypeID LONG, CONSTRAINT ArticulIndex UNIQUE (Articul))",
    "CREATE TABLE Sales (ID COUNTER, [Number] LONG, ProductArticul TEXT(20), Quantity DOUBLE, Income CURRENCY, "
    "[Time] DATETIME, TransferID LONG, IsMaterial YESNO, ClientID LONG)",
    "CREATE TABLE SalesMaster (ID COUNTER, [Time] DATETIME, ClientID LONG, SalarySum CURRENCY)",
    "CREATE TABLE Clients (ID COUNTER, LastName TEXT(50), FirstName TEXT(50), Birthday DATETIME, Discount DOUBLE)",
    "CREATE TABLE Notes (Line TEXT(50), Author TEXT(50))",
    "INSERT INTO Products (Articul, Name, IsService, Price, Norma, TypeID) VALUES ('A1', 'Шампунь', False, 100, 0.15, 10)",
    "INSERT INTO Products (Articul, Name, IsService, Price, Norma, TypeID) VALUES ('S1', 'Стрижка', True, 500, 0.2, 20)",
    "INSERT INTO Sales ([Number], ProductArticul, Quantity, Income, [Time], IsMaterial, ClientID) VALUES (1, 'A1', 2, 200, #3/5/2011 10:00#, False, 1)",
    "INSERT INTO Sales ([Number], ProductArticul, Quantity, Income, [Time], IsMaterial, ClientID) VALUES (1, 'S1', 1, 500, #3/5/2011#, False, 2)",
    "INSERT INTO Sales ([Number], ProductArticul, Quantity, Income, [Time], IsMaterial, ClientID) VALUES (2, 'A1', 1, 100, #3/6/2011#, True, Null)",
    "INSERT INTO SalesMaster ([Time], ClientID, SalarySum) VALUES (#3/5/2011#, 1, 50)",
    "INSERT INTO Clients (LastName, FirstName, Discount) VALUES ('Иванова', 'Анна', 5)",
    "INSERT INTO Clients (LastName, FirstName, Birthday) VALUES ('петрова', Null, #12/31/1975#)",
    "INSERT INTO Clients (LastName, FirstName) VALUES ('Ёжикова', 'Ёлка')",
    "INSERT INTO Notes (Line, Author) VALUES ('Анна', 'А')",
    "INSERT INTO Notes (Line, Author) VALUES ('АННА', 'Б')",
};

struct State
{
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Database> other;
    std::string folder;
};

State& Fixture()
{
    static State state;
    return state;
}

void MakeTables(db::Database& database)
{
    for (const char* sql : kFixture)
        database.Execute(wxString::FromUTF8(sql));
    database.CreateQueryDef("SalesQuery", "SELECT s.*, p.Name, s.Income * 2 AS Twice FROM Sales AS s "
                                          "LEFT JOIN Products AS p ON s.ProductArticul = p.Articul");
}

// The tables as the fixture makes them, whatever an input left.
void Restore(State& state)
{
    db::Database& d = *state.database;
    while (d.GetTransactionDepth() > 0)
        d.Rollback();
    for (const char* query : {"SalesQuery"})
        if (d.QueryDefExists(query))
            d.DeleteQueryDef(query);
    for (const wxString& table : d.GetTableNames())
        d.DeleteTable(table);
    MakeTables(d);
}

// Every exception that leaves the layer is its own; anything else is a fault worth a crash.
template <class Action>
void Try(Action&& action)
{
    try
    {
        action();
    }
    catch (const db::Exception&)
    {
    }
}

std::string Number(const std::string& text)
{
    return text.substr(0, 6);
}

void Recordset(std::unique_ptr<db::Recordset> (&sets)[2], db::Bookmark (&marks)[2], State& state, const std::string& line)
{
    const int k = line[0] == '1' ? 1 : 0;
    if (line.size() < 2)
        return;
    std::unique_ptr<db::Recordset>& set = sets[k];
    const char command = line[1];
    const std::string rest = line.substr(2);
    const wxString text = wxString::FromUTF8(rest.data(), rest.size());
    if (!set)
        set = std::make_unique<db::Recordset>(*state.database);
    db::Recordset& s = *set;
    const auto field = [&](std::string& name) {
        const size_t equal = rest.find('=');
        name = rest.substr(0, equal);
        return equal == std::string::npos ? std::string() : rest.substr(equal + 1);
    };
    switch (command)
    {
    case 'N': Try([&] { s.MoveNext(); }); break;
    case 'P': Try([&] { s.MovePrev(); }); break;
    case 'F': Try([&] { s.MoveFirst(); }); break;
    case 'L': Try([&] { s.MoveLast(); }); break;
    case 'M': Try([&] { s.Move(std::atol(Number(rest).c_str())); }); break;
    case 'A': Try([&] { s.SetAbsolutePosition(std::atol(Number(rest).c_str())); }); break;
    case 'G':
        Try([&] {
            for (int i = 0; i < s.GetFieldCount(); ++i)
                Try([&] {
                    s.GetFieldValue(i);
                    s.GetFieldInfo(i);
                });
        });
        break;
    case 'R': Try([&] { s.Requery(); }); break;
    case 'f': s.SetFilter(text); break;
    case 's': s.SetSort(text); break;
    case '?': Try([&] { s.FindFirst(text); }); break;
    case '>': Try([&] { s.FindNext(text); }); break;
    case '<': Try([&] { s.FindPrev(text); }); break;
    case 'e':
    case 'a':
    {
        std::string name;
        const std::string value = field(name);
        Try([&] {
            if (command == 'e')
                s.Edit();
            else
                s.AddNew();
            s.SetFieldValue(wxString::FromUTF8(name.c_str()), ole::Variant(wxString::FromUTF8(value.c_str())));
        });
        break;
    }
    case 'c': Try([&] { s.CancelUpdate(); }); break;
    case 'u': Try([&] { s.Update(); }); break;
    case 'd': Try([&] { s.Delete(); }); break;
    case 'b': Try([&] { marks[k] = s.GetBookmark(); }); break;
    case 'B': Try([&] { s.SetBookmark(marks[k]); }); break;
    case 'm': Try([&] { s.SetBookmark(s.GetLastModifiedBookmark()); }); break;
    case 'C': s.Close(); break;
    case 'O':
    {
        if (rest.empty())
            return;
        const char kind = rest[0];
        const auto type = kind == 'S' ? db::Recordset::OpenType::Snapshot
                        : kind == 'F' ? db::Recordset::OpenType::ForwardOnly
                                      : db::Recordset::OpenType::Dynaset;
        const std::string sql = rest.size() > 2 ? rest.substr(2) : std::string();
        Try([&] { s.Open(type, wxString::FromUTF8(sql.data(), sql.size())); });
        break;
    }
    default: break;
    }
    // Whatever happened, the set answers for itself: a position among its rows, or none.
    if (s.IsOpen())
    {
        Try([&] {
            s.IsBOF();
            s.IsEOF();
            const long count = s.GetRecordCount();
            const long position = s.GetAbsolutePosition();
            if (count < 0 || position < -1 || position >= count + (count == 0 ? 1 : 0))
                std::abort();
        });
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    State& state = Fixture();
    const wxString file = wxFileName::CreateTempFileName("velmora-fuzz");
    wxRemoveFile(file);
    state.folder = file.utf8_string();
    state.database = db::Database::Create(file, kPassword);
    MakeTables(*state.database);
    state.other = state.database->OpenSecondConnection();
    state.database->SetBusyTimeout(0);
    state.other->SetBusyTimeout(0);
    std::atexit([] {
        State& s = Fixture();
        const wxString path = s.database ? s.database->GetPath() : wxString();
        s.other.reset();
        s.database.reset();
        // The file goes with the mark of use the database layer keeps beside it.
        if (!path.empty())
            for (const wxString& name : {path, path + ".users"})
                wxRemoveFile(name);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    State& state = Fixture();
    std::vector<std::string> lines;
    std::string input(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < input.size() && lines.size() < 40;)
    {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        lines.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    const bool shared = !lines.empty() && lines[0] == "#W";
    if (!shared)
        state.database->BeginTrans();
    {
        std::unique_ptr<db::Recordset> sets[2];
        db::Bookmark marks[2];
        for (const std::string& line : lines)
        {
            if (line.size() < 2)
                continue;
            const std::string rest = line.substr(2);
            const wxString text = wxString::FromUTF8(rest.data(), rest.size());
            switch (line[0])
            {
            case 'X': Try([&] { state.database->Execute(text); }); break;
            case 'W': Try([&] { state.other->Execute(text); }); break;
            case 'T':
                Try([&] { db::TranslateJetSql(rest); });
                Try([&] { db::TranslateJetSql(rest, nullptr, db::LiteralMode::Bind); });
                break;
            case 'E':
                Try([&] { db::TranslateJetExpression(rest); });
                Try([&] { db::TranslateJetOrder(rest); });
                break;
            case '0':
            case '1': Recordset(sets, marks, state, line); break;
            default: break;
            }
        }
    }
    if (shared)
        Try([&] { Restore(state); });
    else
        Try([&] {
            while (state.database->GetTransactionDepth() > 0)
                state.database->Rollback();
        });
    return 0;
}
