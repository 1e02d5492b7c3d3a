// explain_statement FILE "JET SQL" ...: for each statement, the SQL the layer translates it into,
// the engine's plan for it and the time of one run that reads every row (a statement that
// changes data runs inside a transaction that is rolled back). A tool for finding slow
// statements on the benchmarks' five-year file; the file is opened with the program's password.
// With VELMORA_EXPLAIN_ROWS=N the first N rows of each statement are printed too.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <wx/init.h>

#include "app/Secrets.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    wxInitializer wx;
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: explain_statement FILE \"JET SQL\" ...\n");
        return 2;
    }
    try
    {
        auto database = db::Database::Open(wxString::FromUTF8(argv[1]), GetDatabasePassword());
        db::detail::Connection& connection = *database->GetConnection();
        for (int i = 2; i < argc; ++i)
        {
            const db::Translation translation = connection.Translate(argv[i], db::LiteralMode::Keep);
            std::printf("== %s\n-> %s\n", argv[i], translation.sql.c_str());
            {
                db::detail::Statement plan = connection.Prepare("EXPLAIN QUERY PLAN " + translation.sql);
                while (plan.Step())
                    std::printf("   %s\n", reinterpret_cast<const char*>(sqlite3_column_text(plan.Get(), 3)));
            }
            connection.Exec("SAVEPOINT explain_statement");
            const auto start = std::chrono::steady_clock::now();
            long rows = 0;
            const char* shown = std::getenv("VELMORA_EXPLAIN_ROWS");
            const long show = shown ? std::atol(shown) : 0;
            {
                db::detail::Statement run = connection.Prepare(translation.sql);
                while (run.Step())
                {
                    if (rows++ >= show)
                        continue;
                    std::printf("   |");
                    for (int c = 0; c < sqlite3_column_count(run.Get()); ++c)
                    {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(run.Get(), c));
                        std::printf(" %s |", text ? text : "Null");
                    }
                    std::printf("\n");
                }
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            connection.Exec("ROLLBACK TO explain_statement");
            connection.Exec("RELEASE explain_statement");
            std::printf("   %ld rows in %.3f s\n", rows, seconds);
        }
    }
    catch (const db::Exception& error)
    {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(error.GetMessage().utf8_str()));
        return 1;
    }
    return 0;
}
