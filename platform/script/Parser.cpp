// The statement and expression grammar. Every construct outside the supported language ends in a
// compilation error that names it; nesting is bounded, so no text can exhaust the machine stack.

#include "platform/script/Error.h"
#include "platform/script/Lexer.h"
#include "platform/script/Syntax.h"

namespace script {

namespace {

// Nesting of blocks and parenthesised or prefixed expressions, and operands of one operator run.
constexpr int kMaxNesting = 200;
constexpr int kMaxOperands = 2000;

class Parser
{
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    std::unique_ptr<Program> Run()
    {
        m_program = std::make_unique<Program>();
        m_program->code = std::make_unique<Block>();
        m_scope = &m_program->scope;
        SkipSeparators();
        if (Peek().Is(Keyword::Option))
        {
            ParseOptionExplicit();
            m_program->optionExplicit = true;
        }
        for (;;)
        {
            SkipSeparators();
            const Token& t = Peek();
            if (t.kind == TokenKind::End)
                break;
            if (IsProcedureStart())
            {
                ParseProcedure();
                continue;
            }
            if (IsBlockEnd(t))
                FailStrayBlockEnd(t);
            ParseStatementInto(m_program->code->GetStatements());
            RequireStatementEnd();
        }
        return std::move(m_program);
    }

private:
    struct Nesting
    {
        explicit Nesting(Parser& parser) : m_parser(parser)
        {
            if (++m_parser.m_nesting > kMaxNesting)
                throw MakeCompileError(kOutOfStack, m_parser.Peek().line, m_parser.Peek().column);
        }
        ~Nesting() { --m_parser.m_nesting; }
        Parser& m_parser;
    };

    // ---- tokens ----

    const Token& Peek(size_t ahead = 0) const
    {
        const size_t i = std::min(m_pos + ahead, m_tokens.size() - 1);
        return m_tokens[i];
    }
    const Token& Take()
    {
        const Token& t = m_tokens[m_pos];
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
        return t;
    }
    bool Accept(Keyword keyword)
    {
        if (!Peek().Is(keyword))
            return false;
        Take();
        return true;
    }
    bool AcceptSymbol(const wchar_t* symbol)
    {
        if (!Peek().Is(symbol))
            return false;
        Take();
        return true;
    }
    // A name that is no keyword but reads as one here ("Explicit", "Error", "Resume", "Step",
    // "Preserve").
    bool AcceptWord(const wchar_t* folded)
    {
        if (Peek().kind != TokenKind::Name || FoldName(Peek().text) != folded)
            return false;
        Take();
        return true;
    }
    void Expect(Keyword keyword, int error)
    {
        if (!Accept(keyword))
            Fail(error, Peek());
    }
    void ExpectSymbol(const wchar_t* symbol, int error)
    {
        if (!AcceptSymbol(symbol))
            Fail(error, Peek());
    }
    [[noreturn]] void Fail(int number, const Token& at, const std::wstring& detail = std::wstring())
    {
        throw MakeCompileError(number, at.line, at.column, detail);
    }
    // An operand, a name or a value is missing: a statement cut short by the end of its line is a
    // syntax error; another token in its place is the error that says what was expected.
    [[noreturn]] void FailMissing(int number, const Token& at)
    {
        Fail(at.EndsStatement() ? kSyntaxError : number, at);
    }
    void SkipSeparators()
    {
        while (Peek().kind == TokenKind::Newline || Peek().kind == TokenKind::Colon)
            Take();
    }
    void RequireStatementEnd()
    {
        if (!Peek().EndsStatement())
            Fail(kExpectedEndOfStatement, Peek());
    }
    static bool IsBlockEnd(const Token& t)
    {
        if (t.kind != TokenKind::Keyword)
            return false;
        switch (t.keyword)
        {
        case Keyword::End:
        case Keyword::Else:
        case Keyword::ElseIf:
        case Keyword::Loop:
        case Keyword::Next:
        case Keyword::Wend:
        case Keyword::Case:
            return true;
        default:
            return false;
        }
    }
    // A block's closing word where no block of its kind is open: the language names a Loop
    // without its Do and a Next without its For; any other is no statement.
    [[noreturn]] void FailStrayBlockEnd(const Token& t)
    {
        if (t.Is(Keyword::Loop) && m_doDepth == 0)
            Fail(kLoopWithoutDo, t);
        if (t.Is(Keyword::Next) && m_forDepth == 0)
            Fail(kUnexpectedNext, t);
        Fail(kExpectedStatement, t);
    }
    bool IsProcedureStart() const
    {
        const Token& t = Peek();
        if (t.Is(Keyword::Sub) || t.Is(Keyword::Function))
            return true;
        return (t.Is(Keyword::Public) || t.Is(Keyword::Private)) &&
               (Peek(1).Is(Keyword::Sub) || Peek(1).Is(Keyword::Function));
    }
    Token Name(int error)
    {
        if (Peek().kind != TokenKind::Name)
        {
            if (Peek().kind == TokenKind::Keyword)
                UnsupportedKeyword(Peek());
            FailMissing(error, Peek());
        }
        return Take();
    }
    void UnsupportedKeyword(const Token& t)
    {
        switch (t.keyword)
        {
        case Keyword::New:
            // Name what would have been made: "New RegExp".
            Fail(kUnsupportedConstruct, t,
                 Peek(1).kind == TokenKind::Name ? t.text + L" " + Peek(1).text : t.text);
        case Keyword::Class:
        case Keyword::Property:
        case Keyword::Me:
            Fail(kUnsupportedConstruct, t, t.text);
        default:
            break;
        }
    }

    // ---- declarations ----

    void Declare(Declaration declaration, const Token& at)
    {
        const std::wstring folded = FoldName(declaration.name);
        if (m_scope->byName.count(folded) || (m_proc && (folded == m_proc->folded || IsParameter(folded))))
            Fail(kNameRedefined, at, declaration.name);
        declaration.line = at.line;
        declaration.column = at.column;
        m_scope->byName.emplace(folded, m_scope->declarations.size());
        m_scope->declarations.push_back(std::move(declaration));
    }
    bool IsParameter(const std::wstring& folded) const
    {
        for (const Parameter& p : m_proc->params)
            if (FoldName(p.name) == folded)
                return true;
        return false;
    }

    void ParseOptionExplicit()
    {
        const Token& at = Take();
        if (!AcceptWord(L"explicit"))
            Fail(kSyntaxError, at, L"Option");
        RequireStatementEnd();
    }

    void ParseDim()
    {
        do
        {
            const Token name = Name(kExpectedIdentifier);
            Declaration d;
            d.name = name.text;
            if (AcceptSymbol(L"("))
            {
                if (AcceptSymbol(L")"))
                    d.kind = Declaration::Kind::DynamicArray;
                else
                {
                    d.kind = Declaration::Kind::Array;
                    do
                    {
                        const Token& bound = Peek();
                        if (bound.kind != TokenKind::Literal ||
                            (bound.literal.GetType() != Type::Integer && bound.literal.GetType() != Type::Long))
                            FailMissing(kExpectedInteger, bound);
                        d.bounds.push_back(bound.literal.GetLong());
                        Take();
                    } while (AcceptSymbol(L","));
                    ExpectSymbol(L")", kExpectedCloseParen);
                }
            }
            Declare(std::move(d), name);
        } while (AcceptSymbol(L","));
    }

    Value ParseLiteralConstant()
    {
        bool negative = false;
        while (Peek().Is(L"-") || Peek().Is(L"+"))
            negative ^= Take().Is(L"-");
        const Token& t = Peek();
        Value value;
        if (t.kind == TokenKind::Literal)
            value = t.literal;
        else if (t.Is(Keyword::True))
            value = Value::MakeBoolean(true);
        else if (t.Is(Keyword::False))
            value = Value::MakeBoolean(false);
        else if (t.Is(Keyword::Null))
            value = Value::MakeNull();
        else if (t.Is(Keyword::Empty))
            value = Value();
        else
            FailMissing(kExpectedLiteral, t);
        Take();
        if (negative)
        {
            if (!value.IsNumeric() || value.GetType() == Type::Date)
                Fail(kExpectedLiteral, t);
            value = Negate(value);
        }
        return value;
    }

    void ParseConst()
    {
        do
        {
            const Token name = Name(kExpectedIdentifier);
            ExpectSymbol(L"=", kExpectedEquals);
            Declaration d;
            d.name = name.text;
            d.kind = Declaration::Kind::Constant;
            d.constant = ParseLiteralConstant();
            Declare(std::move(d), name);
        } while (AcceptSymbol(L","));
    }

    void ParseProcedure()
    {
        if (Peek().Is(Keyword::Public) || Peek().Is(Keyword::Private))
            Take();
        const bool isFunction = Take().Is(Keyword::Function);
        const Token name = Name(kExpectedIdentifier);
        auto procedure = std::make_unique<Procedure>();
        procedure->name = name.text;
        procedure->folded = FoldName(name.text);
        procedure->isFunction = isFunction;
        procedure->line = name.line;
        if (m_program->procedureByName.count(procedure->folded) || m_program->scope.byName.count(procedure->folded))
            Fail(kNameRedefined, name, name.text);
        if (AcceptSymbol(L"("))
        {
            if (!AcceptSymbol(L")"))
            {
                do
                {
                    Parameter p;
                    if (Accept(Keyword::ByVal))
                        p.byVal = true;
                    else
                        Accept(Keyword::ByRef);
                    const Token pname = Name(kExpectedIdentifier);
                    p.name = pname.text;
                    if (AcceptSymbol(L"("))
                        ExpectSymbol(L")", kExpectedCloseParen);
                    for (const Parameter& other : procedure->params)
                        if (FoldName(other.name) == FoldName(p.name) || FoldName(p.name) == procedure->folded)
                            Fail(kNameRedefined, pname, p.name);
                    procedure->params.push_back(p);
                } while (AcceptSymbol(L","));
                ExpectSymbol(L")", kExpectedCloseParen);
            }
        }
        RequireStatementEnd();

        Procedure* raw = procedure.get();
        m_program->procedureByName.emplace(raw->folded, raw);
        m_program->procedures.push_back(std::move(procedure));
        m_proc = raw;
        m_scope = &raw->scope;
        const int forDepth = m_forDepth, doDepth = m_doDepth;
        m_forDepth = m_doDepth = 0;
        raw->body = ParseBlock();
        Expect(Keyword::End, kExpectedEnd);
        Expect(isFunction ? Keyword::Function : Keyword::Sub, isFunction ? kExpectedFunction : kExpectedSub);
        RequireStatementEnd();
        m_forDepth = forDepth;
        m_doDepth = doDepth;
        m_proc = nullptr;
        m_scope = &m_program->scope;
    }

    // ---- statements ----

    BlockPtr ParseBlock()
    {
        Nesting nesting(*this);
        auto block = std::make_unique<Block>();
        for (;;)
        {
            SkipSeparators();
            const Token& t = Peek();
            if (t.kind == TokenKind::End)
                break;
            if (IsBlockEnd(t))
            {
                // A Loop or Next that no enclosing Do or For awaits ends no block.
                if ((t.Is(Keyword::Loop) && m_doDepth == 0) || (t.Is(Keyword::Next) && m_forDepth == 0))
                    FailStrayBlockEnd(t);
                break;
            }
            if (IsProcedureStart())
                Fail(kSyntaxError, t, t.text);
            ParseStatementInto(block->GetStatements());
            RequireStatementEnd();
        }
        return block;
    }

    // The statements of a one-line If up to the end of the line or its Else.
    BlockPtr ParseLineBlock()
    {
        Nesting nesting(*this);
        auto block = std::make_unique<Block>();
        for (;;)
        {
            const Token& t = Peek();
            if (t.kind == TokenKind::Newline || t.kind == TokenKind::End || t.Is(Keyword::Else))
                break;
            if (t.kind == TokenKind::Colon)
            {
                Take();
                continue;
            }
            ParseStatementInto(block->GetStatements());
            if (!Peek().EndsStatement() && !Peek().Is(Keyword::Else))
                Fail(kExpectedEndOfStatement, Peek());
        }
        return block;
    }

    void ParseStatementInto(std::vector<StmtPtr>& out)
    {
        const Token& t = Peek();
        if (t.kind == TokenKind::Name || t.Is(L"."))
        {
            out.push_back(ParseSimple());
            return;
        }
        if (t.kind != TokenKind::Keyword)
            Fail(kExpectedStatement, t);
        switch (t.keyword)
        {
        case Keyword::Dim:
            Take();
            ParseDim();
            return;
        case Keyword::Public:
        case Keyword::Private:
            if (m_proc)
                Fail(kSyntaxError, t, t.text);
            Take();
            if (Accept(Keyword::Const))
                ParseConst();
            else
                ParseDim();
            return;
        case Keyword::Const:
            Take();
            ParseConst();
            return;
        case Keyword::ReDim: out.push_back(ParseReDim()); return;
        case Keyword::Erase: out.push_back(ParseErase()); return;
        case Keyword::If: out.push_back(ParseIf()); return;
        case Keyword::For: out.push_back(ParseFor()); return;
        case Keyword::Do: out.push_back(ParseDo()); return;
        case Keyword::While: out.push_back(ParseWhile()); return;
        case Keyword::Select: out.push_back(ParseSelect()); return;
        case Keyword::With: out.push_back(ParseWith()); return;
        case Keyword::Exit: out.push_back(ParseExit()); return;
        case Keyword::On: out.push_back(ParseOnError()); return;
        case Keyword::Set:
        {
            const Token& at = Take();
            auto target = ParseChain(nullptr);
            ExpectSymbol(L"=", kExpectedEquals);
            out.push_back(std::make_unique<AssignStmt>(at.line, at.column, std::move(target), ParseExpression(), true));
            return;
        }
        case Keyword::Call:
        {
            const Token& at = Take();
            auto call = ParseChain(nullptr);
            out.push_back(std::make_unique<CallStmt>(at.line, at.column, std::move(call)));
            return;
        }
        case Keyword::Stop:
            // A breakpoint for a debugger; there is none.
            Take();
            return;
        case Keyword::Option:
            Fail(kMustBeFirstStatement, t, L"Option Explicit");
        default:
            UnsupportedKeyword(t);
            FailStrayBlockEnd(t);
        }
    }

    // An assignment, or a call with or without parentheses.
    StmtPtr ParseSimple()
    {
        const Token& at = Peek();
        const int line = at.line, column = at.column;
        size_t group = SIZE_MAX;
        auto ref = ParseChain(&group);
        if (AcceptSymbol(L"="))
            return std::make_unique<AssignStmt>(line, column, std::move(ref), ParseExpression(), false);
        Link& last = ref->GetLinks().back();
        if (Peek().EndsStatement() || Peek().Is(Keyword::Else))
        {
            if (group != SIZE_MAX)
            {
                if (last.args.size() >= 2)
                    Fail(kCannotUseParentheses, m_tokens[group]);
                // Name(x) passes x as a value in parentheses, never as the variable.
                if (last.args.size() == 1 && last.args[0])
                {
                    const int l = last.args[0]->GetLine(), c = last.args[0]->GetColumn();
                    last.args[0] = std::make_unique<ParenExpr>(l, c, std::move(last.args[0]));
                }
            }
            return std::make_unique<CallStmt>(line, column, std::move(ref));
        }
        // Arguments without parentheses; a group read as the arguments of the last name was
        // really the start of the first argument: Name (a) + 1, b
        if (group != SIZE_MAX)
        {
            m_pos = group;
            last.args.clear();
            last.hasArgs = false;
        }
        if (last.hasArgs)
            Fail(kExpectedEndOfStatement, Peek());
        last.hasArgs = true;
        for (;;)
        {
            if (Peek().Is(L","))
                last.args.push_back(nullptr);
            else if (Peek().EndsStatement() || Peek().Is(Keyword::Else))
            {
                last.args.push_back(nullptr);
                break;
            }
            else
                last.args.push_back(ParseExpression());
            if (!AcceptSymbol(L","))
                break;
        }
        return std::make_unique<CallStmt>(line, column, std::move(ref));
    }

    std::unique_ptr<RefExpr> ParseChain(size_t* lastGroup)
    {
        const Token& first = Peek();
        auto ref = std::make_unique<RefExpr>(first.line, first.column);
        auto& links = ref->GetLinks();
        if (AcceptSymbol(L"."))
        {
            if (m_withDepth == 0)
                Fail(kUnqualifiedReference, first);
            ref->MarkWithStart();
            links.push_back(MemberLink());
        }
        else
        {
            const Token name = Name(kExpectedIdentifier);
            Link link;
            link.name = name.text;
            link.folded = FoldName(name.text);
            link.line = name.line;
            link.column = name.column;
            links.push_back(std::move(link));
        }
        for (;;)
        {
            if (Peek().Is(L"("))
            {
                if (links.back().hasArgs)
                {
                    Link index;
                    index.line = Peek().line;
                    index.column = Peek().column;
                    links.push_back(std::move(index));
                }
                if (lastGroup)
                    *lastGroup = m_pos;
                links.back().args = ParseParenArgs();
                links.back().hasArgs = true;
            }
            else if (Peek().Is(L".") && !Peek().spaceBefore)
            {
                Take();
                links.push_back(MemberLink());
                if (lastGroup)
                    *lastGroup = SIZE_MAX;
            }
            else
                break;
        }
        return ref;
    }

    Link MemberLink()
    {
        const Token& t = Peek();
        if (t.kind != TokenKind::Name && t.kind != TokenKind::Keyword)
            FailMissing(kExpectedIdentifier, t);
        Take();
        Link link;
        link.name = t.text;
        link.folded = FoldName(t.text);
        link.line = t.line;
        link.column = t.column;
        return link;
    }

    std::vector<ExprPtr> ParseParenArgs()
    {
        Nesting nesting(*this);
        Take(); // (
        std::vector<ExprPtr> args;
        if (AcceptSymbol(L")"))
            return args;
        for (;;)
        {
            if (Peek().Is(L",") || Peek().Is(L")"))
                args.push_back(nullptr);
            else
                args.push_back(ParseExpression());
            if (!AcceptSymbol(L","))
                break;
        }
        ExpectSymbol(L")", kExpectedCloseParen);
        return args;
    }

    StmtPtr ParseReDim()
    {
        const Token& at = Take();
        auto stmt = std::make_unique<ReDimStmt>(at.line, at.column, AcceptWord(L"preserve"));
        do
        {
            const Token name = Name(kExpectedIdentifier);
            ReDimStmt::Target target;
            target.variable = std::make_unique<RefExpr>(name.line, name.column);
            Link link;
            link.name = name.text;
            link.folded = FoldName(name.text);
            link.line = name.line;
            link.column = name.column;
            target.variable->GetLinks().push_back(std::move(link));
            ExpectSymbol(L"(", kExpectedOpenParen);
            do
                target.bounds.push_back(ParseExpression());
            while (AcceptSymbol(L","));
            ExpectSymbol(L")", kExpectedCloseParen);
            stmt->targets.push_back(std::move(target));
        } while (AcceptSymbol(L","));
        return stmt;
    }

    std::unique_ptr<RefExpr> PlainName(int error)
    {
        const Token name = Name(error);
        auto ref = std::make_unique<RefExpr>(name.line, name.column);
        Link link;
        link.name = name.text;
        link.folded = FoldName(name.text);
        link.line = name.line;
        link.column = name.column;
        ref->GetLinks().push_back(std::move(link));
        return ref;
    }

    StmtPtr ParseErase()
    {
        const Token& at = Take();
        auto stmt = std::make_unique<EraseStmt>(at.line, at.column);
        do
            stmt->variables.push_back(PlainName(kExpectedIdentifier));
        while (AcceptSymbol(L","));
        return stmt;
    }

    StmtPtr ParseIf()
    {
        const Token& at = Take();
        auto stmt = std::make_unique<IfStmt>(at.line, at.column);
        IfStmt::Branch branch;
        branch.line = at.line;
        branch.condition = ParseExpression();
        Expect(Keyword::Then, kExpectedThen);
        if (Peek().kind != TokenKind::Newline && Peek().kind != TokenKind::Colon && Peek().kind != TokenKind::End)
        {
            branch.body = ParseLineBlock();
            stmt->branches.push_back(std::move(branch));
            if (Accept(Keyword::Else))
                stmt->otherwise = ParseLineBlock();
            return stmt;
        }
        branch.body = ParseBlock();
        stmt->branches.push_back(std::move(branch));
        for (;;)
        {
            const Token& t = Peek();
            if (Accept(Keyword::ElseIf))
            {
                IfStmt::Branch next;
                next.line = t.line;
                next.condition = ParseExpression();
                Expect(Keyword::Then, kExpectedThen);
                next.body = ParseBlock();
                stmt->branches.push_back(std::move(next));
            }
            else if (Accept(Keyword::Else))
            {
                stmt->otherwise = ParseBlock();
                Expect(Keyword::End, kExpectedEnd);
                Expect(Keyword::If, kExpectedIf);
                return stmt;
            }
            else if (Accept(Keyword::End))
            {
                Expect(Keyword::If, kExpectedIf);
                return stmt;
            }
            else
                Fail(kExpectedEnd, t);
        }
    }

    StmtPtr ParseFor()
    {
        const Token& at = Take();
        if (Accept(Keyword::Each))
        {
            auto stmt = std::make_unique<ForEachStmt>(at.line, at.column);
            stmt->element = PlainName(kInvalidForVariable);
            Expect(Keyword::In, kExpectedIn);
            stmt->collection = ParseExpression();
            RequireStatementEnd();
            ++m_forDepth;
            stmt->body = ParseBlock();
            --m_forDepth;
            Expect(Keyword::Next, kExpectedNext);
            return stmt;
        }
        auto stmt = std::make_unique<ForStmt>(at.line, at.column);
        stmt->counter = PlainName(kInvalidForVariable);
        ExpectSymbol(L"=", kExpectedEquals);
        stmt->from = ParseExpression();
        Expect(Keyword::To, kExpectedTo);
        stmt->to = ParseExpression();
        if (AcceptWord(L"step"))
            stmt->step = ParseExpression();
        RequireStatementEnd();
        ++m_forDepth;
        stmt->body = ParseBlock();
        --m_forDepth;
        Expect(Keyword::Next, kExpectedNext);
        return stmt;
    }

    StmtPtr ParseDo()
    {
        const Token& at = Take();
        auto stmt = std::make_unique<DoStmt>(at.line, at.column);
        if (Accept(Keyword::While))
            stmt->test = DoStmt::Test::While;
        else if (Accept(Keyword::Until))
            stmt->test = DoStmt::Test::Until;
        if (stmt->test != DoStmt::Test::None)
            stmt->condition = ParseExpression();
        else if (!Peek().EndsStatement())
            Fail(kExpectedWhileUntilOrEnd, Peek());
        RequireStatementEnd();
        ++m_doDepth;
        stmt->body = ParseBlock();
        --m_doDepth;
        Expect(Keyword::Loop, kExpectedLoop);
        if (Peek().Is(Keyword::While) || Peek().Is(Keyword::Until))
        {
            if (stmt->test != DoStmt::Test::None)
                Fail(kExpectedEndOfStatement, Peek());
            stmt->test = Take().Is(Keyword::While) ? DoStmt::Test::While : DoStmt::Test::Until;
            stmt->testFirst = false;
            stmt->condition = ParseExpression();
        }
        else if (!Peek().EndsStatement() && !Peek().Is(Keyword::Else))
            Fail(kExpectedWhileUntilOrEnd, Peek());
        return stmt;
    }

    StmtPtr ParseWhile()
    {
        const Token& at = Take();
        auto stmt = std::make_unique<DoStmt>(at.line, at.column);
        stmt->test = DoStmt::Test::While;
        stmt->isWhileWend = true;
        stmt->condition = ParseExpression();
        RequireStatementEnd();
        stmt->body = ParseBlock();
        Expect(Keyword::Wend, kExpectedWend);
        return stmt;
    }

    StmtPtr ParseSelect()
    {
        const Token& at = Take();
        Expect(Keyword::Case, kExpectedCase);
        auto stmt = std::make_unique<SelectStmt>(at.line, at.column);
        stmt->subject = ParseExpression();
        RequireStatementEnd();
        for (;;)
        {
            SkipSeparators();
            const Token& t = Peek();
            if (Accept(Keyword::Case))
            {
                if (stmt->otherwise)
                    Fail(kExpectedEnd, t);
                if (Accept(Keyword::Else))
                {
                    RequireStatementEnd();
                    stmt->otherwise = ParseBlock();
                    continue;
                }
                SelectStmt::Case c;
                do
                    c.values.push_back(ParseExpression());
                while (AcceptSymbol(L","));
                RequireStatementEnd();
                c.body = ParseBlock();
                stmt->cases.push_back(std::move(c));
            }
            else if (Accept(Keyword::End))
            {
                Expect(Keyword::Select, kExpectedSelect);
                return stmt;
            }
            else
                Fail(kExpectedCase, t);
        }
    }

    StmtPtr ParseWith()
    {
        const Token& at = Take();
        auto stmt = std::make_unique<WithStmt>(at.line, at.column);
        stmt->object = ParseExpression();
        RequireStatementEnd();
        ++m_withDepth;
        stmt->body = ParseBlock();
        --m_withDepth;
        Expect(Keyword::End, kExpectedEnd);
        Expect(Keyword::With, kExpectedWith);
        return stmt;
    }

    StmtPtr ParseExit()
    {
        const Token& at = Take();
        const Token& what = Peek();
        Flow flow = Flow::Normal;
        if (what.Is(Keyword::Do) && m_doDepth > 0)
            flow = Flow::ExitDo;
        else if (what.Is(Keyword::For) && m_forDepth > 0)
            flow = Flow::ExitFor;
        else if (what.Is(Keyword::Sub) && m_proc && !m_proc->isFunction)
            flow = Flow::ExitProcedure;
        else if (what.Is(Keyword::Function) && m_proc && m_proc->isFunction)
            flow = Flow::ExitProcedure;
        else if (what.Is(Keyword::Property))
            Fail(kUnsupportedConstruct, what, what.text);
        else
            Fail(kInvalidExit, what);
        Take();
        return std::make_unique<ExitStmt>(at.line, at.column, flow);
    }

    StmtPtr ParseOnError()
    {
        const Token& at = Take();
        if (!AcceptWord(L"error"))
            Fail(kSyntaxError, Peek());
        if (AcceptWord(L"resume"))
        {
            Expect(Keyword::Next, kSyntaxError);
            return std::make_unique<OnErrorStmt>(at.line, at.column, true);
        }
        if (Accept(Keyword::GoTo))
        {
            const Token& zero = Peek();
            if (zero.kind != TokenKind::Literal || zero.literal.GetType() != Type::Integer || zero.literal.GetLong() != 0)
                Fail(kUnsupportedConstruct, zero, L"On Error GoTo label");
            Take();
            return std::make_unique<OnErrorStmt>(at.line, at.column, false);
        }
        Fail(kSyntaxError, Peek());
    }

    // ---- expressions ----

    ExprPtr ParseExpression()
    {
        Nesting nesting(*this);
        return ParseImp();
    }

    // An operator of a run: a keyword (And, Mod) or a symbol (+, &).
    struct OperatorToken
    {
        Keyword keyword;
        const wchar_t* symbol;
        Operator op;
    };

    // operand { operator operand }, grouped from the left.
    template <typename Next>
    ExprPtr ParseRun(Next next, std::initializer_list<OperatorToken> ops)
    {
        ExprPtr left = (this->*next)();
        int operands = 1;
        for (;;)
        {
            const Token& t = Peek();
            const OperatorToken* match = nullptr;
            for (const OperatorToken& op : ops)
                if (op.symbol ? t.Is(op.symbol) : t.Is(op.keyword))
                    match = &op;
            if (!match)
                return left;
            if (++operands > kMaxOperands)
                Fail(kOutOfStack, t);
            Take();
            ExprPtr right = (this->*next)();
            left = std::make_unique<BinaryExpr>(t.line, t.column, match->op, std::move(left), std::move(right));
        }
    }

    ExprPtr ParseImp() { return ParseRun(&Parser::ParseEqv, {{Keyword::Imp, nullptr, Operator::Imp}}); }
    ExprPtr ParseEqv() { return ParseRun(&Parser::ParseXor, {{Keyword::Eqv, nullptr, Operator::Eqv}}); }
    ExprPtr ParseXor() { return ParseRun(&Parser::ParseOr, {{Keyword::Xor, nullptr, Operator::Xor}}); }
    ExprPtr ParseOr() { return ParseRun(&Parser::ParseAnd, {{Keyword::Or, nullptr, Operator::Or}}); }
    ExprPtr ParseAnd() { return ParseRun(&Parser::ParseNot, {{Keyword::And, nullptr, Operator::And}}); }

    ExprPtr ParseNot()
    {
        const Token& t = Peek();
        if (Accept(Keyword::Not))
        {
            Nesting nesting(*this);
            return std::make_unique<NotExpr>(t.line, t.column, ParseNot());
        }
        return ParseCompare();
    }

    ExprPtr ParseCompare()
    {
        ExprPtr left = ParseConcat();
        int operands = 1;
        for (;;)
        {
            const Token& t = Peek();
            if (++operands > kMaxOperands)
                Fail(kOutOfStack, t);
            if (Accept(Keyword::Is))
            {
                left = std::make_unique<IsExpr>(t.line, t.column, std::move(left), ParseConcat());
                continue;
            }
            static const std::pair<const wchar_t*, Operator> ops[] = {
                {L"=", Operator::Equal},     {L"<>", Operator::NotEqual},  {L"<", Operator::Less},
                {L">", Operator::Greater},   {L"<=", Operator::LessEqual}, {L">=", Operator::GreaterEqual},
            };
            const std::pair<const wchar_t*, Operator>* match = nullptr;
            for (const auto& op : ops)
                if (t.Is(op.first))
                    match = &op;
            if (!match)
                return left;
            Take();
            ExprPtr right = ParseConcat();
            left = std::make_unique<BinaryExpr>(t.line, t.column, match->second, std::move(left), std::move(right));
        }
    }

    ExprPtr ParseConcat() { return ParseRun(&Parser::ParseAdd, {{Keyword::None, L"&", Operator::Concat}}); }
    ExprPtr ParseAdd()
    {
        return ParseRun(&Parser::ParseMod,
                        {{Keyword::None, L"+", Operator::Add}, {Keyword::None, L"-", Operator::Subtract}});
    }
    ExprPtr ParseMod() { return ParseRun(&Parser::ParseIntDiv, {{Keyword::Mod, nullptr, Operator::Modulo}}); }
    ExprPtr ParseIntDiv() { return ParseRun(&Parser::ParseMul, {{Keyword::None, L"\\", Operator::IntDivide}}); }
    ExprPtr ParseMul()
    {
        return ParseRun(&Parser::ParsePower,
                        {{Keyword::None, L"*", Operator::Multiply}, {Keyword::None, L"/", Operator::Divide}});
    }

    // Negation stands above ^, as in the language's own table: -2 ^ 2 is (-2) ^ 2, and a negated
    // right operand takes only its own value: 2 ^ -1 ^ 2 is (2 ^ -1) ^ 2.
    ExprPtr ParsePower() { return ParseRun(&Parser::ParseUnary, {{Keyword::None, L"^", Operator::Power}}); }

    ExprPtr ParseUnary()
    {
        const Token& t = Peek();
        if (t.Is(L"-") || t.Is(L"+"))
        {
            Nesting nesting(*this);
            const bool minus = Take().Is(L"-");
            ExprPtr operand = ParseUnary();
            if (!minus)
                return operand;
            return std::make_unique<NegateExpr>(t.line, t.column, std::move(operand));
        }
        return ParsePrimary();
    }

    ExprPtr ParsePrimary()
    {
        const Token& t = Peek();
        switch (t.kind)
        {
        case TokenKind::Literal:
            Take();
            return std::make_unique<LiteralExpr>(t.line, t.column, t.literal, t.literal.GetType() != Type::Date);
        case TokenKind::Name:
            return ParseChain(nullptr);
        case TokenKind::Symbol:
            if (t.Is(L"("))
            {
                Take();
                ExprPtr inner = ParseExpression();
                ExpectSymbol(L")", kExpectedCloseParen);
                return std::make_unique<ParenExpr>(t.line, t.column, std::move(inner));
            }
            if (t.Is(L"."))
                return ParseChain(nullptr);
            break;
        case TokenKind::Keyword:
            switch (t.keyword)
            {
            case Keyword::True:
                Take();
                return std::make_unique<LiteralExpr>(t.line, t.column, Value::MakeBoolean(true), false);
            case Keyword::False:
                Take();
                return std::make_unique<LiteralExpr>(t.line, t.column, Value::MakeBoolean(false), false);
            case Keyword::Empty:
                Take();
                return std::make_unique<LiteralExpr>(t.line, t.column, Value(), false);
            case Keyword::Null:
                Take();
                return std::make_unique<LiteralExpr>(t.line, t.column, Value::MakeNull(), false);
            case Keyword::Nothing:
                Take();
                return std::make_unique<LiteralExpr>(t.line, t.column, Value::MakeNothing(), false);
            case Keyword::Not:
            {
                // Not where an operand stands (1 = Not x, a + Not b) takes what its own precedence
                // gives it, down to the comparisons.
                Nesting nesting(*this);
                Take();
                return std::make_unique<NotExpr>(t.line, t.column, ParseNot());
            }
            default:
                UnsupportedKeyword(t);
                break;
            }
            break;
        default:
            break;
        }
        FailMissing(kExpectedExpression, t);
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    std::unique_ptr<Program> m_program;
    Scope* m_scope = nullptr;
    Procedure* m_proc = nullptr;
    int m_forDepth = 0;
    int m_doDepth = 0;
    int m_withDepth = 0;
    int m_nesting = 0;
};

} // namespace

std::unique_ptr<Program> Parse(const std::wstring& text)
{
    return Parser(Tokenize(text)).Run();
}

} // namespace script
