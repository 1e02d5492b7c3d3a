#pragma once
// Readers of the text forms in which the shipped database is kept (see database/README.md).

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/db/FieldType.h"

namespace dbtext {

// Columns and rows of a data file; an absent value is Null.
struct Rows
{
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> values;
};

// Statements of a .sql file: each ends with ";" at the end of a line; lines starting with "--"
// are comments. A statement may span lines.
std::vector<std::string> SplitStatements(const std::string& text);
std::string StripComments(const std::string& text);

// A table file: the first line names the columns, each further line is a row, fields separated by
// tabs; an empty field is Null; "\n", "\t" and "\\" in a field stand for a line feed, a tab and a
// backslash. Lines starting with "#" are comments.
Rows ReadTable(const std::string& text);

// "%key%<TAB>value<TAB>comment" lines into the columns Name and Value.
Rows ReadConstants(const std::string& text);

// "key<TAB>text" lines into the columns SysName and TextRU; the text keeps its backslash escapes,
// which the message store turns into line breaks when it reads them.
Rows ReadMessages(const std::string& text, const std::string& fileName);

// A record file (the report definitions): "[Table]" on a line of its own starts a row of that
// table; "Column: value" gives a field on one line (an empty value is Null); "Column: <<<" starts
// a field of several lines that runs up to a line ">>>", its line breaks kept; "Column: <<< name"
// starts one that later fields of the file repeat as "Column: <<< name >>>". Lines starting
// with "#" outside a field of several lines are comments.
struct Record
{
    std::string table;
    int line = 0; // where the row starts, for messages
    std::vector<std::pair<std::string, std::optional<std::string>>> fields;
};
std::vector<Record> ReadRecords(const std::string& text, const std::string& fileName);

// Appends the rows of `more` to `all` (same columns), dropping a key already present with the same
// text and failing on a key present with another text.
void MergeKeyed(Rows& all, const Rows& more, const std::string& source);

// The field's text as a Jet SQL literal of the column's type: numbers in the C locale, dates
// written "yyyy-mm-dd[ hh:mm[:ss]]", Yes/No as True/False/-1/0, texts quoted. A text that does
// not fit the type fails, naming it.
std::string ToJetLiteral(const std::string& text, db::FieldType type);

} // namespace dbtext
