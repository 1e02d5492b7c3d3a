#pragma once
// A chain salon's five years: a copy of the demonstration database filled, through the database
// layer and in the demonstration data's own shapes, with the clients, cards, invoices, reminders,
// certificates and work days of five years up to today. At scale 1 it holds 100,000 clients (9 in
// 10 with a card), 60 employees, 3,000 products, 400,000 service cards with 1,200,000 sale lines,
// 50,000 transfer invoices with 500,000 lines (the weekly automatic invoices among them), 30,000
// reminders, 5,000 bonus transfers, 2,000 certificates and 80,000 work days. A smaller scale
// shrinks every count but keeps the five years. Made for the benchmarks; no shipped data.

#include <functional>
#include <vector>

#include <wx/string.h>

namespace bench {

// The demonstration database as the build made it from its text ($VELMORA_SHIPPED_DATABASE, else
// the build's own), which no program changes.
wxString ShippedDatabase();

struct FiveYearCounts
{
    long clients = 0;
    long cards = 0; // client cards
    long employees = 0;
    long products = 0;
    long serviceCards = 0;
    long saleLines = 0;
    long transfers = 0;
    long transferLines = 0;
    long reminders = 0;
    long bonusTransfers = 0;
    long certificates = 0;
    long workDays = 0;
};

// Copies demoFile (the built demonstration database, closed) to target and fills it; the file
// keeps the demonstration database's password. progress, when given, hears each table as it
// starts. Returns the counts the file holds; throws the layer's exception on a failure.
FiveYearCounts MakeFiveYearFile(const wxString& demoFile, const wxString& target, double scale,
                                const std::function<void(const wxString&)>& progress = {});

// The same file as the previous release left it with a salon that kept it: copied from fiveYearFile
// (closed) to target, the indexes this release added or widened dropped and the previous release's
// made in their place, and the definitions in the file (reports, options, messages, saved queries)
// put back as the previous release shipped them, from the file definitionsFile (what
// "vmdefs diff" gives between the previous release's built database and this one's).
void MakeEarlierReleaseFile(const wxString& fiveYearFile, const wxString& target, const wxString& definitionsFile);

// What an import of source into target lost: for every table of the source, its count of rows and
// the sums of its number, date and Yes/No columns and of the lengths of its texts against the
// target's, named where they differ; the named constants by value; the definitions (reports,
// options, messages, ...) by their rule: each of the source's is in the target as it was, or holds
// a text some release shipped and the target has this release's. Empty when nothing was lost. The
// shipped definitions must be installed.
std::vector<wxString> CompareImport(const wxString& source, const wxString& target);

// The counts a file holds, read back from it.
FiveYearCounts CountFiveYearFile(const wxString& file);

} // namespace bench
