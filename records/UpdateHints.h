#pragma once
// The numbers a record document sends its views when its state changes. A hint is a set of bits;
// the named values are what the record framework itself sends, the bit names are what its views
// test. Journals and forms built on the framework send further values of their own; the views
// here act on those through the bits alone, so a new value needs no change in this file.
// Every hint without the save bit makes the page view read its record pages again, and that
// reading leaves a page that holds the user's unsaved change of the current row as it is
// (records/RecordEdits.h): "reload the pages" below never drops what the user typed.

namespace hint {

// Values sent by the framework

constexpr long kRecordsetChanged = 0;     // filter applied and requeried
constexpr long kRowsRemoved = 0x2;        // rows removed or reordered: reload everything
constexpr long kEditCancelled = 0x2e;     // reload the current record and refresh its row
constexpr long kRecordMoved = 0x36;       // another record is current; the rows are the same
constexpr long kJournalRequeried = 0x40;
constexpr long kSaveRequest = 0x2201;     // views write their controls into the current record
constexpr long kRecordSaved = 0x5200;     // refresh the row, reload the pages
constexpr long kRecordAdded = 0x24200;    // reload the list and select the new row
constexpr long kDetailAdded = 0x4000;     // a detail page added a line
constexpr long kListDeleted = 0x4200;     // the list deleted its selected rows: reload the pages
constexpr long kListMoved = 0x1236;       // the list's selection moved the recordset
constexpr long kListRefill = 0x20200;     // the lists read their rows again, the pages what is unchanged
constexpr long kSaveMaster = 0x101;       // write the header form into the master record
constexpr long kSaveMasterAgain = 0x2a00; // the header form once more, before validation

// Values sent by the forms with lines built on the framework

constexpr long kLinesChanged = 0x8200; // a line was added, or what prices the lines changed: the
                                       // list and the pages read again, the detail pages cleared
constexpr long kLineSaved = 0xC000;    // a line's edit page saved it: the same

// Bits the views test

constexpr long kBitSave = 0x1;              // page view: save pass (else load pass)
constexpr long kBitRemoved = 0x2;
constexpr long kBitKeepEnds = 0x4;          // the document keeps its first/last bookmarks
constexpr long kBitRefreshA = 0x8;          // with 0x2 and 0x4, and without 0x10: refresh the row only
constexpr long kBitRefreshB = 0x10;
constexpr long kBitMaster = 0x100;          // header form: save (0x1) or load
constexpr long kBitDetailFamily = 0x200;
constexpr long kBitLoadMaster = 0x400;      // detail family: load the header form
constexpr long kBitWriteMaster = 0x800;     // detail family: write the header form
constexpr long kBitRefreshRow = 0x1000;     // detail family: refresh the current row's texts
constexpr long kBitResetDetails = 0x8000;   // pages reload, detail pages clear their entries
constexpr long kBitDetailRefresh = 0x10000; // detail pages rebuild their lists
constexpr long kMaskRefill = 0x28000;       // detail family: the list reloads its rows

} // namespace hint
