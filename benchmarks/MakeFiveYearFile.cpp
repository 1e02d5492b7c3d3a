// make_five_year_file TARGET [SCALE]: makes the five-year file of the benchmarks (see
// FiveYearFile.h) from the demonstration database the build made (or $VELMORA_SHIPPED_DATABASE).
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <wx/init.h>
#include <wx/utils.h>

#include "benchmarks/FiveYearFile.h"
#include "platform/db/Exception.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    wxInitializer wx;
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: make_five_year_file TARGET [SCALE]\n");
        return 2;
    }
    const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
    try
    {
        const bench::FiveYearCounts counts = bench::MakeFiveYearFile(
            bench::ShippedDatabase(), wxString::FromUTF8(argv[1]), scale,
            [](const wxString& table) { std::fprintf(stderr, "%s\n", static_cast<const char*>(table.utf8_str())); });
        std::printf("clients %ld, client cards %ld, employees %ld, products %ld, service cards %ld, sale lines %ld, "
                    "invoices %ld, invoice lines %ld, reminders %ld, bonus transfers %ld, certificates %ld, "
                    "work days %ld\n",
                    counts.clients, counts.cards, counts.employees, counts.products, counts.serviceCards,
                    counts.saleLines, counts.transfers, counts.transferLines, counts.reminders,
                    counts.bonusTransfers, counts.certificates, counts.workDays);
    }
    catch (const db::Exception& error)
    {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(error.GetMessage().utf8_str()));
        return 1;
    }
    return 0;
}
