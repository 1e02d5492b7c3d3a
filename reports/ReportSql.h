#pragma once
// Preparing the SQL of a report component and the HTML around a report: conditional blocks,
// parameter and date macros, the join condition and the parent row's fields of a child
// component. All replacements are plain text replacements.

#include <functional>

#include <wx/string.h>

#include "reports/ReportParamInfo.h"

namespace db {
class Recordset;
}

// Whether the block named Name{{ … }} is kept (the name without its "!").
using BlockCondition = std::function<bool(const wxString& name)>;

// Name{{ text }} keeps its text when the condition holds, !Name{{ text }} when it does not, and
// #{{ text }} never. Outer blocks are decided before the blocks they hold; a "{{" without its
// "}}" ends the processing there and leaves the rest as it is.
void ExpandConditionalBlocks(wxString& text, const BlockCondition& holds);

// How a parameter's value is put into the text: into component SQL only as a literal of its type;
// into the HTML around a report as its stored value, escaped as every text of the page is.
enum class MacroTarget
{
    Sql,
    Html,
};

// The value of one macro, given with its percent signs; false when the text names none.
using MacroLookup = std::function<bool(const wxString& macro, wxString& value)>;

// Replaces the macros of the text in one pass from its start. A value put in is not searched
// again, so no value (a name typed as a parameter, a field of the parent row) brings in a macro
// of its own or breaks out of its literal.
void ExpandMacros(wxString& text, const MacroLookup& lookup);

// Every %Name% of a loaded parameter (DEF ones have none), then the date macros of the
// parameters named "ToDate" and "Day" (%ToDateStr%, %ToDateNext%, %ToDateNextStr% and the same
// for Day), then %CurrentDate%.
void ExpandParamAndDateMacros(wxString& text, const CReportParamInfo* slots, int count,
                              MacroTarget target);
bool LookUpParamMacro(const wxString& macro, const CReportParamInfo* slots, int count, MacroTarget target,
                      wxString& value);

// %Field% macros of a join condition replaced by the parent row's values as SQL literals (a Null
// as Null); a "%" inside a double-quoted run does not count. An unclosed macro or an unknown
// field gives the message text of the failure in place of the condition.
wxString ExpandJoinConditionMacros(const wxString& condition, const db::Recordset& parentRow);

// Adds the condition to the statement's last FROM … WHERE, or makes a WHERE before GROUP BY,
// HAVING or ORDER BY, or at the end.
wxString InsertSqlCondition(const wxString& sql, const wxString& condition);

// "%Parent.<field>%": the parent field's display text with its single quotes doubled (so it stays
// one text between the quotes the SQL writes around it), Null as Null; "%ParentSql.<field>%":
// the value as a literal of its type.
void ExpandParentMacros(wxString& text, const db::Recordset& parentRow);
bool LookUpParentMacro(const wxString& macro, const db::Recordset& parentRow, wxString& value);

// From the end towards the start, the first position of the whole keyword (case counts) with a
// delimiter or the text's start before it and a delimiter or the text's end after it; -1 when none.
int FindKeywordBackward(const wxString& text, const wxString& keyword, const wxString& delimiters);
