#pragma once
// Cuts a script text into tokens: names, keywords, literals, operators, and the ends of
// statements (a line break or ":"). Comments (' and Rem) and line continuations (" _" at the end
// of a line) are dropped here. Lines and columns count from 0.

#include "platform/script/Value.h"

#include <string>
#include <vector>

namespace script {

enum class Keyword
{
    None,
    And,
    ByRef,
    ByVal,
    Call,
    Case,
    Class,
    Const,
    Dim,
    Do,
    Each,
    Else,
    ElseIf,
    Empty,
    End,
    Eqv,
    Erase,
    Exit,
    False,
    For,
    Function,
    GoTo,
    If,
    Imp,
    In,
    Is,
    Loop,
    Me,
    Mod,
    New,
    Next,
    Not,
    Nothing,
    Null,
    On,
    Option,
    Or,
    Private,
    Property,
    Public,
    ReDim,
    Select,
    Set,
    Stop,
    Sub,
    Then,
    To,
    True,
    Until,
    Wend,
    While,
    With,
    Xor,
};

enum class TokenKind
{
    End,        // end of the text
    Newline,
    Colon,
    Name,       // text: the name as written
    Keyword,    // keyword; text: as written
    Literal,    // literal: a number, a text or a date
    Symbol,     // text: + - * / \ ^ & = <> < > <= >= ( ) , .
};

struct Token
{
    TokenKind kind = TokenKind::End;
    Keyword keyword = Keyword::None;
    std::wstring text;
    Value literal;
    int line = 0;
    int column = 0;
    bool spaceBefore = false; // a blank stands right before the token

    bool Is(const wchar_t* symbol) const { return kind == TokenKind::Symbol && text == symbol; }
    bool Is(Keyword k) const { return kind == TokenKind::Keyword && keyword == k; }
    bool EndsStatement() const
    {
        return kind == TokenKind::Newline || kind == TokenKind::Colon || kind == TokenKind::End;
    }
};

// The tokens of a text, ending with one End token. Raises a compilation ScriptError for an
// unterminated text, a bad number or date, or a character that belongs to no token.
std::vector<Token> Tokenize(const std::wstring& text);

// The keyword a name spells (compared without case), or None.
Keyword FindKeyword(const std::wstring& name);

} // namespace script
