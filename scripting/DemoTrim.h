#pragma once
// The trimming of a working database into demonstration material: the documents of one month,
// the busiest clients and, per profession, the busiest staff are kept; what no document needs
// goes; contact data is blanked; name parts are exchanged among the persons; purchase prices and
// cost norms move by up to 20 percent.

#include <random>

#include <wx/string.h>

namespace ole {
class DateTime;
}

namespace demotrim {

constexpr int kKeptClients = 20;
constexpr int kExemptJob = 24;  // its staff are neither removed nor renamed
constexpr int kLargestChange = 20;
constexpr int kExchanges = 100;

// The random source of the trimming; a test seeds it.
std::mt19937& Random();
void SeedRandom(unsigned seed);

// The kept period: 00:00 of day 1 of the month to 00:00 of day 1 of the next month. False for a
// month outside 1-12 or a year outside 2000-2200.
bool MonthBounds(int month, int year, ole::DateTime& start, ole::DateTime& next);

// A value moved by k percent up (sign +1) or down (-1), cut down to whole hundredths; a change
// that would make it 0 or less goes the other way.
double MoveValue(double value, int k, int sign);

// The trimming without its questions: the month's documents, the clients, the staff (each
// profession keeps JobIDCount; 0 or Null asks the user, Cancel ends the staff pass), the
// clean-ups, the prices and the names.
void TrimDatabase(int month, int year);

// The whole operation as the developer dialog starts it: the administrator only; the month and
// the year asked; a confirmation naming the database; a safety copy first; "Готово." at the end.
void MakeDemoVersion();

} // namespace demotrim
