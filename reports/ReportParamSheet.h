#pragma once
// The report parameter sheet without its window: which pages it has (a page per parameter, one
// page for all check boxes, one for the pair FromDate/ToDate and one for PriceType/ToCur), and
// what each page starts from and stores. The window (reports_ui) shows the pages and calls these.

#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"
#include "reports/ReportParamInfo.h"

enum class ReportParamPageKind
{
    Def,        // dialog 236: up to three check boxes
    Period,     // dialog 237: FromDate and ToDate
    Date,       // dialog 144
    Int,        // dialog 150
    IntList,    // dialog 174
    IntMulti,   // dialog 116
    String,     // dialog 151: STRING and TEXT
    StringList, // dialog 175: STRING_LIST and TEXT_LIST
    PriceCur,   // dialog 238: PriceType and ToCur
};

struct ReportParamPage
{
    ReportParamPageKind kind;
    // The slots the page edits, in the order the page names them (Period: FromDate, ToDate;
    // PriceCur: PriceType, ToCur; Def: every check box in order).
    std::vector<CReportParamInfo*> slots;
};

class CReportParamSheet
{
public:
    wxString caption;
    std::vector<ReportParamPage> pages;
};

// Check boxes: at most three have a box of their own.
constexpr int kMaxDefCheckBoxes = 3;

// The state a check box starts in: the integer of DefaultValue while unset, else of the value.
bool DefInitialCheck(const CReportParamInfo& param);
// A click on box `clicked`: its parameter's Def text ("B=0,C=1", double-quoted items whole) sets
// the boxes of the named parameters of the page (names exact) to the given states.
void ApplyDefRules(const std::vector<CReportParamInfo*>& defs, int clicked, std::vector<bool>& checks);
wxString DefStoredValue(bool checked);

// Dates: the set value read as a Jet literal; unset with "%SQL%" the query's first value; else today.
ole::DateTime DateInitial(const CReportParamInfo& param);
// "#%m/%d/%Y#".
wxString DateStoredValue(const ole::DateTime& date);

// The buttons of the date pages.
enum ReportDateButton
{
    kButtonThisMonth = 1176,
    kButtonLastMonth = 1177,
    kButtonToday = 1178,
};
// The date page of a parameter named FromDate or ToDate has the two month buttons; the message
// key of a button's caption, empty when the page hides the button.
wxString DatePageButtonCaptionKey(const CReportParamInfo& param, int button);
ole::DateTime DatePageButtonDate(const CReportParamInfo& param, int button, const ole::DateTime& today);
// The period page's buttons: this month, last month, or from and to both the current moment.
void PeriodButtonDates(int button, const ole::DateTime& now, ole::DateTime& from, ole::DateTime& to);

// Numbers: set: the value read as "%d"; unset with "%SQL%": the query's first value; unset with
// another non-empty default: that text; else 0.
int IntInitial(const CReportParamInfo& param);
wxString IntStoredValue(int value);
// False when the text is no whole number (the page refuses it).
bool ParseIntPageText(const wxString& text, int& value);

// Lists with integer keys: the key to select, false when nothing is selected at first.
bool IntListInitialKey(const CReportParamInfo& param, int& key);
// -1 when nothing is selected.
wxString IntListStoredValue(bool selected, int key);

// Several keys: those of the edit text (split at ","); stored joined by "/".
std::vector<int> IntMultiInitialKeys(const CReportParamInfo& param);

// Texts: set: the value (STRING read back from its quoted form); unset with "%SQL%": the query's
// first value; else DefaultValue.
wxString StringInitial(const CReportParamInfo& param);
// STRING: the quoted text form; TEXT: the text unchanged.
wxString StringStoredValue(const CReportParamInfo& param, const wxString& text);

// Lists with text keys: the key to select, false when nothing is selected at first.
bool TextListInitialKey(const CReportParamInfo& param, wxString& key);
// STRING_LIST (and both lists of the price page): the quoted form; TEXT_LIST unchanged.
wxString TextListStoredValue(const CReportParamInfo& param, const wxString& key, bool alwaysQuoted);
