/*
 * Turns Jet SQL text into a syntax tree in two steps: the lexer cuts the text into tokens closed
 * by an End token, and a recursive-descent parser walks them with one cursor. Between the two, an
 * optional pass replaces literal operands with numbered parameters. The same pass, run without
 * parsing, yields the values and a shape text that is equal for statements differing only in those
 * literals. Failures leave as exceptions that carry the whole statement text. Two separate limits
 * guard deep input: one on how far the parser recurses, one on how tall the finished tree may
 * grow.
 */
#include "platform/db/jet/JetSyntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/db/Exception.h"
#include "platform/db/jet/JetDate.h"

namespace db::jet {

namespace {

// End closes the token list of every text, even an empty one, so the code that reads ahead has a
// token to stop on. Keywords have no type of their own: they arrive as Identifier and are told
// apart by spelling and by the bracketed flag.
enum class TokenType { End, Identifier, Number, String, Date, Symbol, Parameter };

// The span from position up to but excluding end covers the token as written, quotes, brackets and
// # signs included. Lift relies on that to cut a literal out of the text exactly.
struct Token
{
    TokenType type = TokenType::End;
    std::string text;      // identifier name (brackets removed), number text, string value, symbol
    // Set for [Name]. A bracketed name is not matched as a keyword, so [Order] can be a column
    // while a bare Order cannot.
    bool bracketed = false;
    double value = 0.0;    // date literals
    size_t position = 0;
    size_t end = 0;        // just past the token in the text
    int parameter = 0;     // a lifted literal's parameter number (-1: its sign, dropped)
};

// Does not return, which lets callers end a branch with it and need no value afterwards. The
// position comes in as a zero-based byte offset and is shown counting from one, so offset 0 reads
// as position 1.
[[noreturn]] void SyntaxError(const std::string& what, size_t position, const std::string& sql)
{
    throw Exception(kErrorSyntax,
                    wxString::FromUTF8(("Syntax error in Jet SQL at position " + std::to_string(position + 1) +
                                        ": " + what).c_str()),
                    wxString::FromUTF8(sql.c_str()));
}

// Bytes from 0x80 up count as letters, so UTF-8 names work without brackets although the lexer
// goes byte by byte.
bool IsIdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
// Digits and $ may continue a name but not begin it: Left$ is one token, while 1a splits into the
// number 1 and the name a.
bool IsIdentChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// Lengths are compared first, so a word does not match a longer one it merely begins, such as IN
// against INNER.
bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Gives column types and join types one spelling in the tree, however the statement wrote them.
std::string Upper(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Keeps only a reference to the text, which has to outlive the lexer. The tokens own copies of
// their strings and do not depend on it.
class Lexer
{
public:
    explicit Lexer(const std::string& text) : m_text(text) {}

    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        Run(tokens);
        return tokens;
    }

    // Into a vector that may be reused from text to text.
    void Run(std::vector<Token>& tokens)
    {
        // A reused vector may still hold tokens from the previous text, or part of them if that
        // text failed halfway.
        tokens.clear();
        size_t i = 0;
        const size_t n = m_text.size();
        while (true) {
            // Loops because a remark may be followed by more blank space and further remarks.
            // Semicolons are skipped like blanks, so one that closes a statement produces no
            // token.
            for (;;) {
                while (i < n && (std::isspace(static_cast<unsigned char>(m_text[i])) || m_text[i] == ';'))
                    ++i;
                // a line that begins with "--" is a remark (saved query files carry them)
                if (i + 1 < n && m_text[i] == '-' && m_text[i + 1] == '-' && StartsLine(i)) {
                    while (i < n && m_text[i] != '\n')
                        ++i;
                    continue;
                }
                break;
            }
            Token t;
            t.position = i;
            // The End token gets the length of the text as its position, so an error about a
            // statement that stops too early points just past its last character.
            if (i >= n) {
                t.end = i;
                tokens.push_back(t);
                break;
            }
            unsigned char c = m_text[i];
            if (c == '[') {
                // The name runs to the first ] and is taken as it stands, spaces and punctuation
                // included: [Order Date] becomes Order Date.
                size_t close = m_text.find(']', i + 1);
                if (close == std::string::npos)
                    SyntaxError("missing ]", i, m_text);
                t.type = TokenType::Identifier;
                t.bracketed = true;
                t.text = m_text.substr(i + 1, close - i - 1);
                i = close + 1;
            } else if (c == '\'' || c == '"') {
                // Either quote character may delimit text, and the other one is then an ordinary
                // character inside it. The delimiter is written twice to stand for itself.
                t.type = TokenType::String;
                size_t j = i + 1;
                for (;;) {
                    if (j >= n)
                        SyntaxError("unterminated text literal", i, m_text);
                    if (m_text[j] == static_cast<char>(c)) {
                        // For 'it''s' the second quote is followed by a third, so one quote is
                        // added and both are passed over; the last quote has no partner and ends
                        // the literal, giving it's.
                        if (j + 1 < n && m_text[j + 1] == static_cast<char>(c)) {
                            t.text.push_back(static_cast<char>(c));
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    t.text.push_back(m_text[j++]);
                }
                i = j + 1;
            } else if (c == '#') {
                size_t close = m_text.find('#', i + 1);
                if (close == std::string::npos)
                    SyntaxError("unterminated date literal", i, m_text);
                t.type = TokenType::Date;
                t.text = m_text.substr(i + 1, close - i - 1);
                // The date is converted here and not in the parser, so a malformed one is reported
                // at its opening # and later steps can use the number in value directly.
                if (!ParseDateText(t.text, t.value))
                    SyntaxError("invalid date literal #" + t.text + "#", i, m_text);
                // The text between the # signs stays in the token, but the parser takes the date
                // from value.
                i = close + 1;
            } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(m_text[i + 1])))) {
                // Numbers have no sign here: -5 is a minus symbol followed by 5. Joining the two
                // is left to Lift or to the parser's negation.
                t.type = TokenType::Number;
                size_t j = i;
                while (j < n && std::isdigit(static_cast<unsigned char>(m_text[j])))
                    ++j;
                if (j < n && m_text[j] == '.') {
                    ++j;
                    while (j < n && std::isdigit(static_cast<unsigned char>(m_text[j])))
                        ++j;
                }
                // An e belongs to the number only when digits follow it, after an optional sign.
                // 1.5e3 is one number, while in 12em the number ends at 12 and em starts a name.
                if (j < n && (m_text[j] == 'e' || m_text[j] == 'E')) {
                    size_t k = j + 1;
                    if (k < n && (m_text[k] == '+' || m_text[k] == '-'))
                        ++k;
                    if (k < n && std::isdigit(static_cast<unsigned char>(m_text[k]))) {
                        while (k < n && std::isdigit(static_cast<unsigned char>(m_text[k])))
                            ++k;
                        j = k;
                    }
                }
                t.text = m_text.substr(i, j - i);
                // A bare leading or trailing point is filled in: .5 is stored as 0.5 and 5. as
                // 5.0. The token's span still covers what was written.
                if (t.text[0] == '.')
                    t.text = "0" + t.text;
                if (t.text.back() == '.')
                    t.text += "0";
                i = j;
            } else if (IsIdentStart(c)) {
                t.type = TokenType::Identifier;
                size_t j = i;
                while (j < n && IsIdentChar(static_cast<unsigned char>(m_text[j])))
                    ++j;
                t.text = m_text.substr(i, j - i);
                i = j;
            } else if (c == '?') {
                t.type = TokenType::Parameter;
                t.text = "?";
                ++i;
            } else {
                t.type = TokenType::Symbol;
                // <>, <=, >=, and != =< => written for them
                const char d = i + 1 < n ? m_text[i + 1] : '\0';
                const char* two = c == '<' && d == '>' ? "<>" : c == '<' && d == '=' ? "<=" : c == '>' && d == '=' ? ">="
                                : c == '!' && d == '=' ? "<>" : c == '=' && d == '<' ? "<=" : c == '=' && d == '>' ? ">="
                                : nullptr;
                // Pairs are tried before single characters; otherwise <= would come out as < and =
                // and the parser would find no operand between them. The spelling is unified here,
                // so later code knows only <>, <= and >=.
                if (two) {
                    t.text = two;
                    i += 2;
                } else {
                    if (!std::strchr("(),.*+-/\\^&=<>!", c))
                        SyntaxError(std::string("unexpected character '") + static_cast<char>(c) + "'", i, m_text);
                    t.text = std::string(1, static_cast<char>(c));
                    ++i;
                }
            }
            // Each branch above leaves i just past its token, so this one line sets the end for
            // all of them.
            t.end = i;
            tokens.push_back(std::move(t));
        }
    }

private:
    // Walks back over spaces and tabs to see whether a line begins there. Elsewhere in a line, two
    // minus signs remain two symbols, as in 5--3.
    bool StartsLine(size_t i) const
    {
        while (i > 0 && (m_text[i - 1] == ' ' || m_text[i - 1] == '\t'))
            --i;
        return i == 0 || m_text[i - 1] == '\n' || m_text[i - 1] == '\r';
    }

    const std::string& m_text;
};

// Words that end an expression or a name list; bare, they are never taken as a column or alias.
const char* const kReserved[] = {
    "SELECT", "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTO", "ON", "INNER", "LEFT",
    "RIGHT", "OUTER", "FULL", "JOIN", "AS", "AND", "OR", "NOT", "SET", "VALUES", "LIKE", "IN", "IS",
    "BETWEEN", "MOD", "ASC", "DESC", "XOR", "EQV", "IMP", "BY", "DISTINCT", "DISTINCTROW", "TOP",
    "WITH", "EXISTS", "NULL", "ALL",
};

// Looks at spelling alone. Callers have to check the bracketed flag themselves, because [Select]
// is a valid name.
bool IsReservedWord(const std::string& word)
{
    for (const char* r : kReserved)
        if (EqualsNoCase(word, r))
            return true;
    return false;
}

// ---- literals lifted out as parameters (LiteralMode::Bind) ----

// These run on every token of every text the layer binds: no strlen, no temporaries.
template <size_t N>
bool IsBareWord(const Token& t, const char (&word)[N])
{
    // N counts the closing zero of the literal, so AND arrives with N = 4 and is compared with
    // names of three characters. The word has to be passed in upper case, as only the token's side
    // is converted.
    if (t.type != TokenType::Identifier || t.bracketed || t.text.size() != N - 1)
        return false;
    for (size_t i = 0; i + 1 < N; ++i)
        if (std::toupper(static_cast<unsigned char>(t.text[i])) != word[i])
            return false;
    return true;
}

bool IsSymbolToken(const Token& t, char symbol)
{
    return t.type == TokenType::Symbol && t.text.size() == 1 && t.text[0] == symbol;
}

// Knows only the unified spellings, which suffices because the lexer has already turned != into <>
// and =< into <=.
bool IsComparison(const Token& t)
{
    if (t.type != TokenType::Symbol)
        return false;
    const std::string& s = t.text;
    return s == "=" || s == "<>" || s == "<" || s == ">" || s == "<=" || s == ">=";
}

// What may follow a whole operand of a comparison: the literal before it is that operand.
bool EndsOperand(const Token& t)
{
    if (t.type == TokenType::End || IsSymbolToken(t, ')') || IsSymbolToken(t, ','))
        return true;
    return IsBareWord(t, "AND") || IsBareWord(t, "OR") || IsBareWord(t, "XOR") || IsBareWord(t, "EQV") ||
           IsBareWord(t, "IMP") || IsBareWord(t, "WHERE") || IsBareWord(t, "GROUP") || IsBareWord(t, "HAVING") ||
           IsBareWord(t, "ORDER") || IsBareWord(t, "UNION") || IsBareWord(t, "FROM") || IsBareWord(t, "AS") ||
           IsBareWord(t, "INNER") || IsBareWord(t, "LEFT") || IsBareWord(t, "RIGHT") || IsBareWord(t, "JOIN") ||
           IsBareWord(t, "ON");
}

// The value a literal token stands for, as the engine would read it; false for one that stays
// (a number the engine would read otherwise, or one outside the 32-bit range, which the
// translator types differently).
bool LiteralValue(const Token& t, bool negative, BoundValue& value)
{
    // May have written to value even when it returns false, so the result has to be checked before
    // value is used.
    switch (t.type) {
    case TokenType::String:
        value.kind = BoundValue::Kind::Text;
        value.text = t.text;
        return true;
    case TokenType::Date:
        value.kind = BoundValue::Kind::Real;
        value.real = t.value;
        return true;
    case TokenType::Number: {
        // The sign is joined to the digits before conversion, so the range check below sees the
        // signed number.
        const std::string text = (negative ? "-" : "") + t.text;
        const char* end = text.data() + text.size();
        // A point or an exponent makes the number Real, even for a whole value: 5.0 and 5 are of
        // different kinds and do not share a parameter.
        if (text.find_first_of(".eE") != std::string::npos) {
            value.kind = BoundValue::Kind::Real;
            auto [at, error] = std::from_chars(text.data(), end, value.real);
            // The conversion has to consume the whole text and give a finite number. A value too
            // large for a double, such as 1e999, is therefore not lifted.
            return error == std::errc() && at == end && std::isfinite(value.real);
        }
        value.kind = BoundValue::Kind::Integer;
        auto [at, error] = std::from_chars(text.data(), end, value.integer);
        // The range is symmetric, so -2147483648 stays in the text as well: its digits without the
        // sign already exceed 2147483647.
        return error == std::errc() && at == end && value.integer >= -2147483647 && value.integer <= 2147483647;
    }
    default:
        return false;
    }
}

// Reals are compared by their bytes and not with ==, so 0.0 and -0.0 remain two values. Text is
// compared exactly, with case.
bool SameValue(const BoundValue& a, const BoundValue& b)
{
    return a.kind == b.kind && a.integer == b.integer && a.text == b.text &&
           std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
}

// The engine numbers parameters up to 999; the layer adds a few of its own after them (the key
// of a row it reads again). Values past this many stay in the text.
constexpr size_t kMaxLifted = 900;

// Lifts the literals LiteralMode::Bind describes out of the tokens: each becomes a parameter
// holding a stand-in value of its kind; a minus sign before a number goes with it.
std::vector<BoundValue> Lift(std::vector<Token>& tokens, const std::string& text, std::string* shape)
{
    std::vector<BoundValue> values;
    const Token& first = tokens.front();
    // Only statements that read or change rows are lifted; an opening parenthesis is taken as the
    // start of a SELECT. In CREATE or ALTER a literal is part of a definition, such as a column
    // default, and has to stay.
    const bool rows = IsSymbolToken(first, '(') || IsBareWord(first, "SELECT") || IsBareWord(first, "INSERT") ||
                      IsBareWord(first, "UPDATE") || IsBareWord(first, "DELETE");
    const bool ownParameters = std::any_of(tokens.begin(), tokens.end(),
                                           [](const Token& t) { return t.type == TokenType::Parameter; });
    // A statement that brings its own ? parameters is left whole too, so lifted numbers are not
    // mixed with them. The shape is then the text itself and no values are returned.
    if (!rows || ownParameters) {
        if (shape)
            *shape = text;
        return values;
    }
    // State for one depth of parentheses. Keeping it per depth means an AND inside parentheses
    // cannot close a BETWEEN that is still open outside them.
    struct Level
    {
        bool list = false;    // IN (…) or VALUES (…) of values
        bool between = false; // a BETWEEN waits for its AND
    };
    // The first entry stands for the text outside parentheses. It is not popped even by a surplus
    // closing parenthesis, so levels.back() stays valid throughout the loop.
    std::vector<Level> levels(1);
    size_t betweenAnd = std::string::npos; // the last AND that closed a BETWEEN
    bool signs = false;    // a minus went with its number
    // Offset in the text up to which the shape has been written. Each lifted literal appends the
    // stretch before it and then moves this past the literal.
    size_t copied = 0;
    if (shape)
        shape->reserve(text.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (IsSymbolToken(t, '(')) {
            Level level;
            // Marks the parentheses of IN (1, 2) and VALUES (1, 2), but not those of IN (SELECT
            // ...), whose contents are a query. Reading the next token is possible because the
            // list ends with End, not with a parenthesis.
            level.list = i > 0 && (IsBareWord(tokens[i - 1], "IN") || IsBareWord(tokens[i - 1], "VALUES")) &&
                         !IsBareWord(tokens[i + 1], "SELECT");
            levels.push_back(level);
        } else if (IsSymbolToken(t, ')') && levels.size() > 1) {
            levels.pop_back();
        } else if (IsBareWord(t, "BETWEEN")) {
            levels.back().between = true;
        } else if (IsBareWord(t, "AND") && levels.back().between) {
            // In x BETWEEN 1 AND 5 AND y = 2 the first AND clears the flag and is remembered, so
            // the second is seen as an ordinary logical AND.
            levels.back().between = false;
            betweenAnd = i;
        }
        // The decision below needs a token before the literal, hence the check on i.
        if ((t.type != TokenType::Number && t.type != TokenType::String && t.type != TokenType::Date) || i == 0)
            continue;
        // A minus is first only assumed to be a sign. In a = -5 the token before it is a
        // comparison and the literal is lifted; in a - 5 it is a name, so none of the cases below
        // match and the subtraction stays.
        const bool negative = t.type == TokenType::Number && i >= 2 && IsSymbolToken(tokens[i - 1], '-');
        const size_t before = negative ? i - 2 : i - 1;
        const Token& b = tokens[before];
        const Token& a = tokens[i + 1]; // a literal is never the End token
        // A literal is lifted only when it is the whole operand. In x = 5 AND ... the 5 goes, in x
        // = 5 + y it stays. List items need a parenthesis or comma on both sides, and BETWEEN
        // bounds are recognised through the AND between them. TOP 10, a LIKE pattern and a literal
        // in the select list match no case and remain.
        const bool lift = IsComparison(b) ? EndsOperand(a)
                        : levels.back().list && (IsSymbolToken(b, '(') || IsSymbolToken(b, ','))
                            ? IsSymbolToken(a, ',') || IsSymbolToken(a, ')')
                        : IsBareWord(b, "BETWEEN") ? IsBareWord(a, "AND")
                        : before == betweenAnd && EndsOperand(a);
        BoundValue value;
        if (!lift || !LiteralValue(t, negative, value))
            continue;
        // Equal values share one parameter: WHERE a = 5 OR b = 5 gives a single value, and both
        // places get number 1.
        auto same = std::find_if(values.begin(), values.end(), [&](const BoundValue& v) { return SameValue(v, value); });
        if (same == values.end()) {
            // At the limit only new values stay behind. A literal equal to one already lifted
            // still gets its number, since it adds nothing to the list.
            if (values.size() == kMaxLifted)
                continue;
            // The insertion may move the vector's storage and empties value, so from here on the
            // literal is reached through same.
            same = values.insert(values.end(), std::move(value));
        }
        // Starts at the minus sign when there is one, so the sign leaves the shape together with
        // its digits.
        const size_t start = negative ? tokens[i - 1].position : t.position;
        // Parameter numbers count from one, which leaves 0 to mean a token that was not lifted.
        t.parameter = static_cast<int>(same - values.begin()) + 1;
        if (shape) {
            // The mark holds the number: ('a', 'a') and ('a', 'b') translate differently.
            shape->append(text, copied, start - copied);
            // The mark is a control character, a letter for the kind, the number and the control
            // character again. WHERE a = -5 AND b = 'q' keeps its wording with i1 and s2 between
            // such marks, the values being -5 and q.
            shape->push_back('\x01');
            shape->push_back(t.type == TokenType::String ? 's' : t.type == TokenType::Date ? 'd'
                             : same->kind == BoundValue::Kind::Real ? 'r' : 'i');
            shape->append(std::to_string(t.parameter));
            shape->push_back('\x01');
            // Continues after the literal as written, so its quotes or # signs do not reach the
            // shape.
            copied = t.end;
        }
        if (negative) {
            // The sign is only flagged here. Removing it now would shift the tokens and spoil both
            // i and betweenAnd.
            tokens[i - 1].parameter = -1;
            signs = true;
        }
        // The literal's own value is wiped from the token but its kind is kept, so the tree does
        // not depend on the value while the translator can still tell text, date, real and integer
        // apart.
        t.text = t.type == TokenType::String ? std::string() : same->kind == BoundValue::Kind::Real ? "0.0" : "0";
        t.value = 0.0;
        t.position = start;
    }
    // Adds what follows the last lifted literal, or the whole text when nothing was lifted.
    if (shape)
        shape->append(text, copied, std::string::npos);
    // The flagged minus signs go once the loop is over. Left in, the parser would apply a negation
    // to a parameter whose value is already negative.
    if (signs)
        tokens.erase(std::remove_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.parameter < 0; }),
                     tokens.end());
    return values;
}

// Parses one text from start to end and is then done with. Methods named Accept move on only when
// the token matches, Expect ones fail otherwise, and Is ones only look. The tokens do not change
// after construction, so references to them stay valid while the cursor moves.
class Parser
{
public:
    // The text has to outlive the parser, because error messages quote it. In Bind mode the values
    // Lift returns are dropped here: the tree needs only the numbers, and LiftLiterals gives the
    // values for the same text.
    explicit Parser(const std::string& text, LiteralMode literals = LiteralMode::Keep)
        : m_text(text), m_tokens(Lexer(text).Run())
    {
        if (literals == LiteralMode::Bind)
            Lift(m_tokens, m_text, nullptr);
    }

    // Accepts one statement. Anything after it other than blanks, semicolons and remarks is an
    // error and not a second statement.
    std::unique_ptr<Statement> ParseTop()
    {
        auto statement = ParseStatementBody();
        if (Peek().type != TokenType::End)
            Fail("unexpected text after the statement");
        return statement;
    }

    // Reads a bare sort list such as a, b DESC without the words ORDER BY. An empty text gives an
    // empty list and no error.
    std::vector<OrderItem> ParseListTop()
    {
        std::vector<OrderItem> items;
        if (Peek().type == TokenType::End)
            return items;
        do {
            items.push_back(ParseOrderItem());
        } while (AcceptSymbol(","));
        if (Peek().type != TokenType::End)
            Fail("unexpected text after the expression");
        return items;
    }

private:
    const Token& Peek(size_t ahead = 0) const
    {
        // Looking past the end gives the End token, so callers can look ahead without checking how
        // many tokens remain.
        size_t i = std::min(m_pos + ahead, m_tokens.size() - 1);
        return m_tokens[i];
    }
    const Token& Next()
    {
        const Token& t = m_tokens[m_pos];
        // The cursor stops at the End token. Calling Next there returns End again and cannot run
        // off the list.
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
        return t;
    }
    [[noreturn]] void Fail(const std::string& what) const { SyntaxError(what, Peek().position, m_text); }

    // Heights are counted as the tree grows, so a statement too tall is refused before the tree
    // (or the destructor that frees it) could get that tall.
    void CheckHeight(int height, size_t position) const
    {
        if (height > kMaxHeight)
            SyntaxError("the statement is nested too deeply", position, m_text);
    }
    // Has to be called once the arguments and the subquery are attached, with their own heights
    // already set. Children of height 2 and 4 make a node of height 5.
    void Measure(Expr& e) const
    {
        int below = 0;
        for (const auto& a : e.args)
            below = std::max(below, a->height);
        if (e.select)
            below = std::max(below, e.select->height);
        e.height = below + 1;
        CheckHeight(e.height, e.position);
    }
    // Counts both sides of a join, its ON condition and a subquery in the FROM list. The caller
    // passes the position to report.
    void Measure(TableRef& ref, size_t position) const
    {
        int below = 0;
        for (const TableRef* child : {ref.left.get(), ref.right.get()})
            if (child)
                below = std::max(below, child->height);
        if (ref.on)
            below = std::max(below, ref.on->height);
        if (ref.select)
            below = std::max(below, ref.select->height);
        ref.height = below + 1;
        CheckHeight(ref.height, position);
    }
    // The height covers every clause of every core and the shared ORDER BY. Clauses that were not
    // written are null and are skipped by take.
    void Measure(Select& select, size_t position) const
    {
        int below = 0;
        const auto take = [&](const Expr* e) {
            if (e)
                below = std::max(below, e->height);
        };
        for (const SelectCore& core : select.cores) {
            for (const auto& item : core.items)
                take(item.expr.get());
            for (const auto& ref : core.from)
                below = std::max(below, ref->height);
            take(core.where.get());
            for (const auto& g : core.groupBy)
                take(g.get());
            take(core.having.get());
        }
        for (const auto& o : select.orderBy)
            take(o.expr.get());
        select.height = below + 1;
        CheckHeight(select.height, position);
    }

    // A bracketed name matches no keyword, whatever its spelling, so [From] after a select item
    // can be read as its alias.
    bool IsWord(const char* word, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return t.type == TokenType::Identifier && !t.bracketed && EqualsNoCase(t.text, word);
    }
    // Leaves the cursor where it was when the word is absent, which lets callers try one
    // alternative after another.
    bool AcceptWord(const char* word)
    {
        if (!IsWord(word))
            return false;
        Next();
        return true;
    }
    void ExpectWord(const char* word)
    {
        if (!AcceptWord(word))
            Fail(std::string("expected ") + word);
    }
    bool IsSymbol(const char* symbol, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return t.type == TokenType::Symbol && t.text == symbol;
    }
    bool AcceptSymbol(const char* symbol)
    {
        if (!IsSymbol(symbol))
            return false;
        Next();
        return true;
    }
    void ExpectSymbol(const char* symbol)
    {
        if (!AcceptSymbol(symbol))
            Fail(std::string("expected '") + symbol + "'");
    }
    // Tells an alias without AS from the next clause: in SELECT a b the b qualifies, in SELECT a
    // FROM t the word FROM does not.
    bool IsNameToken(size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return t.type == TokenType::Identifier && (t.bracketed || !IsReservedWord(t.text));
    }
    // Any identifier, reserved or not (after a dot, in column lists, DDL).
    std::string ExpectAnyName()
    {
        if (Peek().type != TokenType::Identifier)
            Fail("expected a name");
        return Next().text;
    }
    std::string ExpectName()
    {
        if (!IsNameToken())
            Fail("expected a name");
        return Next().text;
    }
    // A table name, possibly qualified by a database path (ignored) as [path].[name] is not used.
    std::string ExpectTableName()
    {
        std::string name = ExpectName();
        // Every further part replaces the one before, so a.b.t yields t. After a dot a reserved
        // word is accepted, because no clause can begin there.
        while (IsSymbol(".") && Peek(1).type == TokenType::Identifier) {
            Next();
            name = Next().text;
        }
        return name;
    }

    std::unique_ptr<Statement> ParseStatementBody()
    {
        // Refused with an error code of its own, so a caller can tell an unsupported statement
        // from a malformed one.
        if (IsWord("PARAMETERS"))
            throw Exception(kErrorNotSupported, "PARAMETERS declarations are not supported", wxString::FromUTF8(m_text.c_str()));
        // Only looks at the word, because ParseSelect expects to read it itself. The other
        // statements consume their first word here and their methods start after it.
        if (IsWord("SELECT") || IsSymbol("(")) {
            auto st = std::make_unique<Statement>();
            st->kind = Statement::Kind::Select;
            st->select = ParseSelect();
            return st;
        }
        if (AcceptWord("INSERT"))
            return ParseInsert();
        if (AcceptWord("UPDATE"))
            return ParseUpdate();
        if (AcceptWord("DELETE"))
            return ParseDelete();
        if (AcceptWord("CREATE"))
            return ParseCreate();
        if (AcceptWord("DROP"))
            return ParseDrop();
        if (AcceptWord("ALTER"))
            return ParseAlter();
        Fail("expected a statement");
    }

    // ---- SELECT ----
    std::unique_ptr<Select> ParseSelect()
    {
        // Subqueries come back to this method, so it counts towards the nesting limit along with
        // expressions.
        Nesting nesting(*this);
        const size_t position = Peek().position;
        auto select = std::make_unique<Select>();
        // The statement is passed along because a parenthesised core hands its ORDER BY up to it.
        select->cores.push_back(ParseSelectCoreMaybeParenthesized(*select));
        while (IsWord("UNION")) {
            Next();
            std::string op = "UNION";
            if (AcceptWord("ALL"))
                op = "UNION ALL";
            // There is one operator fewer than there are cores: unionOps[0] stands between
            // cores[0] and cores[1].
            select->unionOps.push_back(op);
            select->cores.push_back(ParseSelectCoreMaybeParenthesized(*select));
        }
        // An ORDER BY after a UNION belongs to the whole statement, which is why it is read here
        // and not with a core.
        if (AcceptWord("ORDER")) {
            ExpectWord("BY");
            do {
                select->orderBy.push_back(ParseOrderItem());
            } while (AcceptSymbol(","));
        }
        Measure(*select, position);
        return select;
    }

    SelectCore ParseSelectCoreMaybeParenthesized(Select& owner)
    {
        // Two tokens are examined before anything is consumed. A parenthesis followed by SELECT or
        // by another parenthesis opens a nested query; otherwise the core has to begin with
        // SELECT.
        if (IsSymbol("(") && (IsWord("SELECT", 1) || IsSymbol("(", 1))) {
            Next();
            auto inner = ParseSelect();
            ExpectSymbol(")");
            // A core holds a single SELECT, so a UNION inside parentheses has no place to go and
            // is refused. Redundant parentheses around one SELECT just disappear.
            if (inner->cores.size() != 1)
                Fail("nested UNION in parentheses is not supported");
            if (!inner->orderBy.empty() && owner.orderBy.empty())
                owner.orderBy = std::move(inner->orderBy);
            return std::move(inner->cores.front());
        }
        return ParseSelectCore();
    }

    OrderItem ParseOrderItem()
    {
        OrderItem item;
        item.expr = ParseExpr();
        if (AcceptWord("DESC")) {
            item.descending = true;
            item.explicitDirection = true;
        } else if (AcceptWord("ASC")) {
            // ASC changes nothing in the order itself, but the item records that a direction was
            // written, so it can be told from one that names none.
            item.explicitDirection = true;
        }
        return item;
    }

    SelectCore ParseSelectCore()
    {
        SelectCore core;
        ExpectWord("SELECT");
        // The words before the select list may come in any order. The loop ends at the first token
        // that is none of them.
        for (;;) {
            if (AcceptWord("DISTINCT")) core.distinct = true;
            else if (AcceptWord("DISTINCTROW")) core.distinctRow = true;
            else if (AcceptWord("ALL")) {}
            else if (IsWord("TOP") && Peek(1).type == TokenType::Number) {
                Next();
                core.top = std::strtol(Next().text.c_str(), nullptr, 10);
                if (AcceptWord("PERCENT"))
                    core.topPercent = true;
            } else break;
        }
        do {
            SelectItem item;
            // A lone star is handled here because ParsePrimary does not accept it. The form t.*
            // does go through ParseExpr and comes back as a column named * with a qualifier.
            if (IsSymbol("*")) {
                item.expr = std::make_unique<Expr>();
                item.expr->kind = ExprKind::Star;
                item.expr->position = Next().position;
            } else {
                item.expr = ParseExpr();
                // After AS even a reserved word may be the alias. Without AS it may not, or the
                // FROM that follows would be taken for one.
                if (AcceptWord("AS"))
                    item.alias = ExpectAnyName();
                else if (IsNameToken())
                    item.alias = Next().text;
            }
            core.items.push_back(std::move(item));
        } while (AcceptSymbol(","));
        // The clauses are tried in this fixed order, each optional. One written out of order is
        // not consumed here and fails in the caller as unexpected text.
        if (AcceptWord("INTO"))
            core.into = ExpectTableName();
        if (AcceptWord("FROM"))
            core.from = ParseFromList();
        if (AcceptWord("WHERE"))
            core.where = ParseExpr();
        if (AcceptWord("GROUP")) {
            ExpectWord("BY");
            do {
                core.groupBy.push_back(ParseExpr());
            } while (AcceptSymbol(","));
        }
        if (AcceptWord("HAVING"))
            core.having = ParseExpr();
        return core;
    }

    std::vector<TableRefPtr> ParseFromList()
    {
        std::vector<TableRefPtr> list;
        do {
            list.push_back(ParseJoinedTable());
        } while (AcceptSymbol(","));
        return list;
    }

    // Joins group to the left: a JOIN b ON x JOIN c ON y becomes a join of (a JOIN b) with c. The
    // right side is a single table or a parenthesised group, so grouping to the right needs
    // parentheses.
    TableRefPtr ParseJoinedTable()
    {
        TableRefPtr left = ParseTablePrimary();
        for (;;) {
            std::string type;
            // A plain JOIN is recorded as INNER, so later code meets only INNER, LEFT and RIGHT.
            if (IsWord("INNER") && IsWord("JOIN", 1)) { Next(); Next(); type = "INNER"; }
            else if (IsWord("JOIN")) { Next(); type = "INNER"; }
            else if (IsWord("LEFT") || IsWord("RIGHT")) {
                type = Upper(Next().text);
                AcceptWord("OUTER");
                ExpectWord("JOIN");
            } else break;
            auto join = std::make_unique<TableRef>();
            join->kind = TableRef::Kind::Join;
            join->joinType = type;
            // The tree built so far becomes the left side of the new join, which then takes its
            // place in left for the next round.
            join->left = std::move(left);
            join->right = ParseTablePrimary();
            ExpectWord("ON");
            join->on = ParseExpr();
            Measure(*join, join->on->position);
            left = std::move(join);
        }
        return left;
    }

    TableRefPtr ParseTablePrimary()
    {
        // Parentheses around tables recurse through ParseJoinedTable without passing ParseExpr, so
        // they need their own count against the limit.
        Nesting nesting(*this);
        const size_t position = Peek().position;
        TableRefPtr ref;
        if (IsSymbol("(")) {
            if (IsWord("SELECT", 1) || (IsSymbol("(", 1) && LooksLikeSubqueryAhead())) {
                Next();
                ref = std::make_unique<TableRef>();
                ref->kind = TableRef::Kind::Subquery;
                ref->select = ParseSelect();
                ExpectSymbol(")");
                Measure(*ref, position);
            } else {
                Next();
                // A single table in parentheses falls through to the alias check, so (t) AS x
                // works.
                ref = ParseJoinedTable();
                ExpectSymbol(")");
                if (ref->kind == TableRef::Kind::Join)
                    return ref; // a parenthesised join takes no alias
            }
        } else {
            ref = std::make_unique<TableRef>();
            ref->kind = TableRef::Kind::Table;
            ref->name = ExpectTableName();
        }
        // After AS a reserved word may serve as alias; without it, words such as INNER, ON or
        // WHERE have to be left for the clause they begin.
        if (AcceptWord("AS"))
            ref->alias = ExpectAnyName();
        else if (IsNameToken())
            ref->alias = Next().text;
        return ref;
    }

    // "((SELECT" is a parenthesised subquery; "((t" a parenthesised join.
    bool LooksLikeSubqueryAhead() const
    {
        size_t k = 0;
        while (IsSymbol("(", k))
            ++k;
        return IsWord("SELECT", k);
    }

    // ---- INSERT ----
    std::unique_ptr<Statement> ParseInsert()
    {
        auto st = std::make_unique<Statement>();
        st->kind = Statement::Kind::Insert;
        ExpectWord("INTO");
        st->table = ExpectTableName();
        // A parenthesis here opens either the column list or a parenthesised SELECT, and the word
        // after it decides. Without a column list, columns stays empty.
        if (IsSymbol("(") && !IsWord("SELECT", 1)) {
            Next();
            do {
                st->columns.push_back(ExpectAnyName());
                // t.col in the column list is allowed by Jet
                while (AcceptSymbol("."))
                    st->columns.back() = ExpectAnyName();
            } while (AcceptSymbol(","));
            ExpectSymbol(")");
        }
        if (AcceptWord("VALUES")) {
            ExpectSymbol("(");
            std::vector<ExprPtr> row;
            do {
                row.push_back(ParseExpr());
            } while (AcceptSymbol(","));
            ExpectSymbol(")");
            // One VALUES list gives one row, so values ends up with a single entry, in the order
            // the expressions were written.
            st->values.push_back(std::move(row));
        } else if (IsWord("SELECT") || IsSymbol("(")) {
            st->select = ParseSelect();
        } else {
            Fail("expected VALUES or SELECT");
        }
        return st;
    }

    // ---- UPDATE ----
    std::unique_ptr<Statement> ParseUpdate()
    {
        auto st = std::make_unique<Statement>();
        st->kind = Statement::Kind::Update;
        // The target is read like a FROM list, so an UPDATE may name a join or several tables
        // before SET.
        st->from = ParseFromList();
        ExpectWord("SET");
        do {
            SetItem item;
            // Reads a primary and not a full expression, because ParseExpr would take a = 5 as one
            // comparison and leave no = to expect.
            item.column = ParsePrimary();
            if (item.column->kind != ExprKind::Column)
                Fail("expected a column to set");
            ExpectSymbol("=");
            item.value = ParseExpr();
            st->sets.push_back(std::move(item));
        } while (AcceptSymbol(","));
        if (AcceptWord("WHERE"))
            st->where = ParseExpr();
        return st;
    }

    // ---- DELETE ----
    std::unique_ptr<Statement> ParseDelete()
    {
        auto st = std::make_unique<Statement>();
        st->kind = Statement::Kind::Delete;
        // DISTINCTROW changes nothing here: a row is deleted once however often the join shows it.
        AcceptWord("DISTINCTROW");
        // Three forms lead to FROM: DELETE FROM t, DELETE * FROM t and DELETE t.* FROM ... with a
        // join. Only the last names the table to delete from, and deleteQualifier keeps it.
        if (AcceptSymbol("*")) {
        } else if (!IsWord("FROM")) {
            std::string qualifier = ExpectName();
            ExpectSymbol(".");
            ExpectSymbol("*");
            st->deleteQualifier = qualifier;
            while (AcceptSymbol(",")) {
                ExpectName();
                ExpectSymbol(".");
                ExpectSymbol("*");
            }
        }
        ExpectWord("FROM");
        st->from = ParseFromList();
        if (AcceptWord("WHERE"))
            st->where = ParseExpr();
        return st;
    }

    // ---- DDL ----
    std::unique_ptr<Statement> ParseCreate()
    {
        auto st = std::make_unique<Statement>();
        if (AcceptWord("TABLE")) {
            st->kind = Statement::Kind::CreateTable;
            st->table = ExpectTableName();
            ExpectSymbol("(");
            do {
                // A table constraint is recognised by its opening word, so a column of that name
                // has to be written in brackets.
                if (IsWord("CONSTRAINT"))
                    st->constraints.push_back(ParseTableConstraint());
                else
                    st->columnDefs.push_back(ParseColumnDef());
            } while (AcceptSymbol(","));
            ExpectSymbol(")");
            return st;
        }
        if (AcceptWord("VIEW")) {
            st->kind = Statement::Kind::CreateView;
            st->table = ExpectTableName();
            ExpectWord("AS");
            st->select = ParseSelect();
            return st;
        }
        // UNIQUE comes before INDEX and is optional. At this point INDEX is the only object left
        // that CREATE can name.
        if (AcceptWord("UNIQUE"))
            st->unique = true;
        ExpectWord("INDEX");
        st->kind = Statement::Kind::CreateIndex;
        st->indexName = ExpectAnyName();
        ExpectWord("ON");
        st->table = ExpectTableName();
        ExpectSymbol("(");
        do {
            // A column by its name, or a value computed from the row's columns, which an index
            // keeps in order as it keeps a column.
            std::string column;
            ExprPtr expression;
            // A name is a plain column only when a comma, a closing parenthesis or a direction
            // follows. In Year(d) the name is followed by an opening parenthesis, so it is read as
            // an expression.
            if (Peek().type == TokenType::Identifier &&
                (IsSymbol(",", 1) || IsSymbol(")", 1) || IsWord("ASC", 1) || IsWord("DESC", 1)))
                column = ExpectAnyName();
            else
                expression = ParseExpr();
            bool descending = false;
            if (AcceptWord("DESC")) descending = true;
            else AcceptWord("ASC");
            // Both lists grow together and are matched by index. An entry has either a column name
            // and a null expression, or an empty name and an expression.
            st->indexColumns.emplace_back(column, descending);
            st->indexExpressions.push_back(std::move(expression));
        } while (AcceptSymbol(","));
        ExpectSymbol(")");
        if (AcceptWord("WITH")) {
            // Options may be joined by AND or simply follow one another, so the loop goes on after
            // an AND or when another option word is next.
            do {
                if (AcceptWord("PRIMARY")) { st->primary = true; }
                else if (AcceptWord("DISALLOW")) { ExpectWord("NULL"); }
                else if (AcceptWord("IGNORE")) { ExpectWord("NULL"); }
                else Fail("expected PRIMARY, DISALLOW NULL or IGNORE NULL");
            } while (AcceptWord("AND") || IsWord("PRIMARY") || IsWord("DISALLOW") || IsWord("IGNORE"));
        }
        return st;
    }

    ColumnDef ParseColumnDef()
    {
        ColumnDef def;
        def.name = ExpectAnyName();
        // Stored in upper case, so Text and TEXT give the same type in the tree.
        def.type = Upper(ExpectAnyName());
        if (AcceptSymbol("(")) {
            if (Peek().type != TokenType::Number)
                Fail("expected a size");
            // Only the first number becomes the size: TEXT(50) gives 50, and DECIMAL(10, 2) gives
            // 10.
            def.size = std::atoi(Next().text.c_str());
            while (AcceptSymbol(","))
                Next(); // COUNTER(seed, step), DECIMAL(p, s)
            ExpectSymbol(")");
        }
        // Attributes may follow the type in any order. The loop stops at the first word it does
        // not know, normally the comma or closing parenthesis that the caller expects.
        for (;;) {
            if (AcceptWord("NOT")) { ExpectWord("NULL"); def.notNull = true; }
            else if (AcceptWord("NULL")) {}
            else if (AcceptWord("DEFAULT")) { def.defaultValue = ParsePrimaryWithSign(); }
            else if (AcceptWord("CONSTRAINT")) {
                def.constraintName = ExpectAnyName();
            } else if (AcceptWord("PRIMARY")) { ExpectWord("KEY"); def.primaryKey = true; }
            else if (AcceptWord("UNIQUE")) { def.unique = true; }
            else if (AcceptWord("REFERENCES")) {
                // The referenced table and its columns are checked for syntax and read past; the
                // column definition keeps nothing of them.
                ExpectTableName();
                if (AcceptSymbol("(")) {
                    do { ExpectAnyName(); } while (AcceptSymbol(","));
                    ExpectSymbol(")");
                }
            } else if (AcceptWord("WITH")) { ExpectWord("COMPRESSION"); }
            else break;
        }
        return def;
    }

    TableConstraint ParseTableConstraint()
    {
        TableConstraint c;
        ExpectWord("CONSTRAINT");
        c.name = ExpectAnyName();
        // The kind is kept as a single word, PRIMARY, UNIQUE or FOREIGN, without KEY.
        if (AcceptWord("PRIMARY")) { ExpectWord("KEY"); c.kind = "PRIMARY"; }
        else if (AcceptWord("UNIQUE")) { c.kind = "UNIQUE"; }
        else if (AcceptWord("FOREIGN")) { ExpectWord("KEY"); c.kind = "FOREIGN"; }
        else Fail("expected PRIMARY KEY, UNIQUE or FOREIGN KEY");
        ExpectSymbol("(");
        // These are the constrained table's own columns, in the order written.
        do { c.columns.push_back(ExpectAnyName()); } while (AcceptSymbol(","));
        ExpectSymbol(")");
        if (c.kind == "FOREIGN") {
            ExpectWord("REFERENCES");
            ExpectTableName();
            if (AcceptSymbol("(")) {
                do { ExpectAnyName(); } while (AcceptSymbol(","));
                ExpectSymbol(")");
            }
            // Reads past actions of two or three words: ON UPDATE CASCADE ends after two, while ON
            // DELETE SET NULL and ON DELETE NO ACTION have a third. ExpectAnyName is needed
            // because SET is a reserved word.
            while (AcceptWord("ON")) {
                ExpectAnyName(); // UPDATE / DELETE
                ExpectAnyName(); // CASCADE / NO / SET
                if (IsWord("ACTION") || IsWord("NULL")) Next();
            }
        }
        return c;
    }

    std::unique_ptr<Statement> ParseDrop()
    {
        auto st = std::make_unique<Statement>();
        if (AcceptWord("TABLE")) {
            st->kind = Statement::Kind::DropTable;
            st->table = ExpectTableName();
        } else if (AcceptWord("VIEW")) {
            st->kind = Statement::Kind::DropView;
            st->table = ExpectTableName();
        } else {
            // Dropping an index requires ON and the table name as well as the index name.
            ExpectWord("INDEX");
            st->kind = Statement::Kind::DropIndex;
            st->indexName = ExpectAnyName();
            ExpectWord("ON");
            st->table = ExpectTableName();
        }
        return st;
    }

    std::unique_ptr<Statement> ParseAlter()
    {
        auto st = std::make_unique<Statement>();
        ExpectWord("TABLE");
        st->table = ExpectTableName();
        if (AcceptWord("ADD")) {
            if (IsWord("CONSTRAINT")) {
                st->kind = Statement::Kind::AlterAddConstraint;
                st->constraints.push_back(ParseTableConstraint());
            } else {
                // COLUMN is optional in the ADD, DROP and ALTER forms alike. One statement changes
                // one column.
                AcceptWord("COLUMN");
                st->kind = Statement::Kind::AlterAdd;
                st->columnDefs.push_back(ParseColumnDef());
            }
        } else if (AcceptWord("DROP")) {
            if (AcceptWord("CONSTRAINT")) {
                st->kind = Statement::Kind::AlterDropConstraint;
                // The constraint's name goes into indexName, the field that also carries the name
                // for CREATE INDEX and DROP INDEX.
                st->indexName = ExpectAnyName();
            } else {
                AcceptWord("COLUMN");
                st->kind = Statement::Kind::AlterDropColumn;
                st->columns.push_back(ExpectAnyName());
            }
        } else if (AcceptWord("ALTER")) {
            AcceptWord("COLUMN");
            st->kind = Statement::Kind::AlterAlterColumn;
            st->columnDefs.push_back(ParseColumnDef());
        } else {
            Fail("expected ADD, DROP or ALTER");
        }
        return st;
    }

    // ---- expressions (VBA precedence) ----
public:
    // Entry point for a whole expression. Below it there is one method per level, from loosest to
    // tightest: OR and XOR, AND, NOT, comparisons, &, + and -, MOD, \, * and /, sign, ^. Each
    // reads its operands through the next tighter one, so a new operator's place in this chain
    // decides how it groups.
    ExprPtr ParseExpr()
    {
        Nesting nesting(*this);
        return ParseOr();
    }

private:
    // A bound on nesting keeps absurd input from exhausting the stack.
    struct Nesting
    {
        // The count goes up for as long as the object lives, so it measures what is open now and
        // not how many expressions the text has. When the constructor fails the destructor does
        // not run and the count stays raised, which does no harm because the exception ends this
        // parser's work.
        explicit Nesting(Parser& parser) : m_parser(parser)
        {
            if (++m_parser.m_depth > 200)
                m_parser.Fail("expression nested too deeply");
        }
        ~Nesting() { --m_parser.m_depth; }
        Parser& m_parser;
    };

public:

private:
    ExprPtr MakeBinary(const std::string& op, ExprPtr left, ExprPtr right, size_t position)
    {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Binary;
        e->text = op;
        e->position = position;
        e->args.push_back(std::move(left));
        e->args.push_back(std::move(right));
        // A long chain such as a OR b OR c OR d is built by a loop, so the nesting count does not
        // see it, yet the tree grows one level with each operator. This is the check that stops
        // it.
        Measure(*e);
        return e;
    }

    ExprPtr ParseOr()
    {
        ExprPtr left = ParseAnd();
        for (;;) {
            // Taken before the operator is consumed, so the node points at the operator and not at
            // its right operand.
            size_t position = Peek().position;
            // OR and XOR share a level and group to the left: a OR b XOR c is (a OR b) XOR c.
            if (AcceptWord("OR")) left = MakeBinary("OR", std::move(left), ParseAnd(), position);
            else if (AcceptWord("XOR")) left = MakeBinary("XOR", std::move(left), ParseAnd(), position);
            else return left;
        }
    }

    ExprPtr ParseAnd()
    {
        ExprPtr left = ParseNot();
        while (IsWord("AND")) {
            size_t position = Next().position;
            left = MakeBinary("AND", std::move(left), ParseNot(), position);
        }
        return left;
    }

    ExprPtr ParseNot()
    {
        // Binds looser than a comparison, so NOT a = b negates the whole a = b. Repeated NOT calls
        // this method again and is therefore counted.
        if (IsWord("NOT")) {
            Nesting nesting(*this);
            auto e = std::make_unique<Expr>();
            e->position = Next().position;
            e->kind = ExprKind::Unary;
            e->text = "NOT";
            e->args.push_back(ParseNot());
            Measure(*e);
            return e;
        }
        return ParseComparison();
    }

    ExprPtr ParseComparison()
    {
        ExprPtr left = ParseConcat();
        // The loop lets a finished comparison be the left side of the next, so a = b = c is read
        // as (a = b) = c.
        for (;;) {
            const Token& t = Peek();
            size_t position = t.position;
            if (t.type == TokenType::Symbol &&
                (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" || t.text == "<=" || t.text == ">=")) {
                std::string op = Next().text;
                left = MakeBinary(op, std::move(left), ParseConcat(), position);
                continue;
            }
            bool negated = false;
            // NOT is consumed only when LIKE, IN or BETWEEN follows. Otherwise it is left alone,
            // for instance for a column's NOT NULL.
            if (IsWord("NOT") && (IsWord("LIKE", 1) || IsWord("IN", 1) || IsWord("BETWEEN", 1))) {
                Next();
                negated = true;
            }
            if (AcceptWord("LIKE")) {
                auto e = std::make_unique<Expr>();
                e->kind = ExprKind::Like;
                e->negated = negated;
                e->position = position;
                e->args.push_back(std::move(left));
                e->args.push_back(ParseConcat());
                Measure(*e);
                left = std::move(e);
            } else if (AcceptWord("BETWEEN")) {
                auto e = std::make_unique<Expr>();
                e->kind = ExprKind::Between;
                e->negated = negated;
                e->position = position;
                e->args.push_back(std::move(left));
                // The bounds are read below the level of AND. Read as full expressions, 1 AND 5
                // would become one logical operation and the AND expected next would be gone.
                e->args.push_back(ParseConcat());
                ExpectWord("AND");
                e->args.push_back(ParseConcat());
                Measure(*e);
                left = std::move(e);
            } else if (AcceptWord("IN")) {
                auto e = std::make_unique<Expr>();
                e->kind = ExprKind::In;
                e->negated = negated;
                e->position = position;
                e->args.push_back(std::move(left));
                ExpectSymbol("(");
                // args[0] is the tested value. A list appends its items after it; a query goes
                // into select and leaves args with that one entry. An empty list fails, because at
                // least one expression is read.
                if (IsWord("SELECT")) {
                    e->select = ParseSelect();
                } else {
                    do {
                        e->args.push_back(ParseExpr());
                    } while (AcceptSymbol(","));
                }
                ExpectSymbol(")");
                Measure(*e);
                left = std::move(e);
            } else if (IsWord("IS")) {
                Next();
                auto e = std::make_unique<Expr>();
                e->kind = ExprKind::IsNull;
                e->position = position;
                // The word after IS may be NOT, and only NULL may follow: x IS NOT NULL gives the
                // same node as x IS NULL with negated set.
                e->negated = AcceptWord("NOT");
                ExpectWord("NULL");
                e->args.push_back(std::move(left));
                Measure(*e);
                left = std::move(e);
            } else {
                if (negated)
                    Fail("expected LIKE, IN or BETWEEN");
                return left;
            }
        }
    }

    // Binds looser than arithmetic, so 'n' & 1 + 2 joins the text with the sum 3.
    ExprPtr ParseConcat()
    {
        ExprPtr left = ParseAdditive();
        while (IsSymbol("&")) {
            size_t position = Next().position;
            left = MakeBinary("&", std::move(left), ParseAdditive(), position);
        }
        return left;
    }

    ExprPtr ParseAdditive()
    {
        ExprPtr left = ParseMod();
        while (IsSymbol("+") || IsSymbol("-")) {
            const Token& t = Next();
            // The operator is copied out first, and the loop groups to the left: 9 - 4 - 2 is (9 -
            // 4) - 2 = 3.
            std::string op = t.text;
            left = MakeBinary(op, std::move(left), ParseMod(), t.position);
        }
        return left;
    }

    ExprPtr ParseMod()
    {
        ExprPtr left = ParseIntDiv();
        while (IsWord("MOD")) {
            size_t position = Next().position;
            left = MakeBinary("MOD", std::move(left), ParseIntDiv(), position);
        }
        return left;
    }

    ExprPtr ParseIntDiv()
    {
        ExprPtr left = ParseMultiplicative();
        while (IsSymbol("\\")) {
            size_t position = Next().position;
            left = MakeBinary("\\", std::move(left), ParseMultiplicative(), position);
        }
        return left;
    }

    ExprPtr ParseMultiplicative()
    {
        ExprPtr left = ParseNegation();
        // Both operators share a level and group to the left, so 8 / 4 * 2 is 4 and not 1.
        while (IsSymbol("*") || IsSymbol("/")) {
            const Token& t = Next();
            std::string op = t.text;
            left = MakeBinary(op, std::move(left), ParseNegation(), t.position);
        }
        return left;
    }

    ExprPtr ParseNegation()
    {
        // The sign binds looser than ^, because the operand is read through ParsePower: -2 ^ 2 is
        // -(2 ^ 2) = -4. A unary plus leaves no node behind.
        if (IsSymbol("-") || IsSymbol("+")) {
            Nesting nesting(*this);
            const Token& t = Next();
            auto operand = ParseNegation();
            if (t.text == "+")
                return operand;
            // A minus directly before a number becomes part of it, so -5 is one Number node. With
            // -(5) the parenthesized flag prevents that and a Unary node is made.
            if (operand->kind == ExprKind::Number && !operand->parenthesized) {
                operand->text = "-" + operand->text;
                return operand;
            }
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Unary;
            e->text = "-";
            e->position = t.position;
            e->args.push_back(std::move(operand));
            Measure(*e);
            return e;
        }
        return ParsePower();
    }

    ExprPtr ParsePower()
    {
        ExprPtr left = ParsePrimary();
        // Powers group to the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
        while (IsSymbol("^")) {
            size_t position = Next().position;
            ExprPtr right;
            // ParsePrimary does not accept a sign, so the minus in 2 ^ -1 is handled here. It
            // covers just the one operand after it.
            if (IsSymbol("-")) {
                right = std::make_unique<Expr>();
                right->position = Next().position;
                right->kind = ExprKind::Unary;
                right->text = "-";
                right->args.push_back(ParsePrimary());
                Measure(*right);
            } else {
                right = ParsePrimary();
            }
            left = MakeBinary("^", std::move(left), std::move(right), position);
        }
        return left;
    }

    // Used for column defaults, where a signed literal is one value: DEFAULT -1 yields a Number
    // node with the text -1.
    ExprPtr ParsePrimaryWithSign()
    {
        if (IsSymbol("-")) {
            Next();
            auto e = ParsePrimary();
            if (e->kind == ExprKind::Number) {
                e->text = "-" + e->text;
                return e;
            }
            auto u = std::make_unique<Expr>();
            u->kind = ExprKind::Unary;
            u->text = "-";
            u->position = e->position;
            u->args.push_back(std::move(e));
            Measure(*u);
            return u;
        }
        return ParsePrimary();
    }

public:
    // Reads the smallest complete operand: a literal, a parameter, a parenthesised expression or
    // query, a function call or a column. SET uses it directly to read its target.
    ExprPtr ParsePrimary()
    {
        const Token& t = Peek();
        auto e = std::make_unique<Expr>();
        e->position = t.position;
        // Carries the number Lift gave the literal into the tree, 0 when it was not lifted. It is
        // what links the node to its value.
        e->parameter = t.parameter;
        switch (t.type) {
        case TokenType::Number:
            e->kind = ExprKind::Number;
            e->text = Next().text;
            return e;
        case TokenType::String:
            e->kind = ExprKind::String;
            e->text = Next().text;
            return e;
        case TokenType::Date:
            e->kind = ExprKind::Date;
            e->number = Next().value;
            return e;
        case TokenType::Parameter:
            e->kind = ExprKind::Parameter;
            e->text = Next().text;
            return e;
        case TokenType::End:
            Fail("unexpected end of the text");
        case TokenType::Symbol:
            if (AcceptSymbol("(")) {
                // A query in parentheses is a node of its own. Otherwise the parentheses enclose
                // an ordinary expression, which is returned itself with a flag instead of a
                // wrapping node.
                if (IsWord("SELECT")) {
                    e->kind = ExprKind::Subquery;
                    e->select = ParseSelect();
                    ExpectSymbol(")");
                    Measure(*e);
                    return e;
                }
                e = ParseExpr();
                ExpectSymbol(")");
                e->parenthesized = true;
                return e;
            }
            Fail("unexpected '" + t.text + "'");
        case TokenType::Identifier:
            break;
        }
        // A bracketed name skips the keywords, the constants and the function call below and is
        // read as a column, so [True] is a column while True is a constant.
        if (!t.bracketed) {
            if (IsWord("TRUE") || IsWord("FALSE")) {
                e->kind = ExprKind::Boolean;
                // True is -1, as in Jet and VBA, and not 1.
                e->number = IsWord("TRUE") ? -1 : 0;
                Next();
                return e;
            }
            if (AcceptWord("NULL")) {
                e->kind = ExprKind::Null;
                return e;
            }
            if (IsWord("EXISTS")) {
                Next();
                ExpectSymbol("(");
                e->kind = ExprKind::Exists;
                e->select = ParseSelect();
                ExpectSymbol(")");
                Measure(*e);
                return e;
            }
            // Left(, Right( and Asc( are functions although LEFT, RIGHT and ASC are keywords
            bool call = IsSymbol("(", 1) && (!IsReservedWord(t.text) || IsWord("LEFT") || IsWord("RIGHT") || IsWord("ASC"));
            // A reserved word standing where an operand should be usually means the operand is
            // missing, as in WHERE a = AND b = 1. It is reported here and not read as a column
            // named AND.
            if (IsReservedWord(t.text) && !call)
                Fail("unexpected " + t.text);
            if (call) {
                e->kind = ExprKind::Function;
                e->text = Next().text;
                Next();
                if (!IsSymbol(")")) {
                    // DISTINCT is accepted before the arguments of whichever function is called,
                    // as in Count(DISTINCT x), and is kept on the function's node.
                    if (AcceptWord("DISTINCT"))
                        e->distinct = true;
                    do {
                        // The star of Count(*) is stored as an argument, so it counts as one when
                        // the number of arguments is checked.
                        if (IsSymbol("*")) {
                            auto star = std::make_unique<Expr>();
                            star->kind = ExprKind::Star;
                            star->position = Next().position;
                            e->args.push_back(std::move(star));
                        } else {
                            e->args.push_back(ParseExpr());
                        }
                    } while (AcceptSymbol(","));
                }
                ExpectSymbol(")");
                // Nothing reads an argument that is not there: the count is checked first.
                const std::string problem = ArityProblem(e->text, e->args.size());
                // Reported at the function's name, because by now the cursor has passed the
                // closing parenthesis.
                if (!problem.empty())
                    SyntaxError(problem, e->position, m_text);
                Measure(*e);
                return e;
            }
        }
        e->kind = ExprKind::Column;
        e->text = Next().text;
        // Dot and exclamation mark work alike. Each further part pushes the previous one into the
        // qualifier, so only the last two remain: a.b.c ends with qualifier b and name c.
        while (IsSymbol(".") || IsSymbol("!")) {
            Next();
            // For t.* the node stays a Column with the name * and the qualifier t, unlike a lone
            // star, which has the kind Star. No further part can follow it.
            if (AcceptSymbol("*")) {
                e->qualifier = e->text;
                e->text = "*";
                break;
            }
            e->qualifier = e->text;
            e->text = ExpectAnyName();
        }
        return e;
    }

private:
    // Declared before m_tokens, matching the order in which the constructor sets them up. A
    // reference, so a temporary string must not be given to a parser that lives longer.
    const std::string& m_text;
    std::vector<Token> m_tokens;
    // Index of the next unread token. It only moves forward: decisions are made by looking ahead,
    // not by going back.
    size_t m_pos = 0;
    // Number of Nesting objects alive at the moment.
    int m_depth = 0;
};

} // namespace

// In Bind mode the parameter numbers in the tree match the values LiftLiterals returns for the
// same text, since both run Lift over the same tokens. Throws on a syntax error.
std::unique_ptr<Statement> ParseStatement(const std::string& text, LiteralMode literals)
{
    Parser parser(text, literals);
    return parser.ParseTop();
}

// Does not parse, so a text with wrong grammar passes as long as its tokens can be read; an
// unterminated literal or an invalid date still throws. Two texts with the same shape have their
// values in the same order and can share one translation.
LiftedLiterals LiftLiterals(const std::string& text)
{
    LiftedLiterals lifted;
    thread_local std::vector<Token> tokens; // one text after another, without allocating anew
    // Has to come before Lift, which changes the tokens in place. It clears what the previous text
    // on this thread left behind.
    Lexer(text).Run(tokens);
    lifted.values = Lift(tokens, text, &lifted.shape);
    return lifted;
}

// Literals are kept as written here, so the resulting nodes have no parameter numbers.
std::vector<OrderItem> ParseExpressionList(const std::string& text)
{
    Parser parser(text);
    return parser.ParseListTop();
}

} // namespace db::jet
