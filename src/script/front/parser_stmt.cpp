// Statements of function bodies, the local-slot table of the function being
// parsed, and classic::fail.
#include "script/front/parser_state.h"

#include "script/front/classic_ops.h"

#include <memory>

namespace qm {

namespace {

// Matching is exact, so a word outside these five, such as any or the name of a component, gives
// Other and not an error.
TypeKind typeKindOfWord(std::string_view word)
{
    if (word == "int") return TypeKind::Int;
    if (word == "float") return TypeKind::Float;
    if (word == "string") return TypeKind::String;
    if (word == "object") return TypeKind::Object;
    if (word == "bool") return TypeKind::Bool;
    return TypeKind::Other;
}

} // namespace

// Fills only the start of the span; parseStatement sets the length once the last token of the
// statement is consumed. The reference points into out, so use it before the next append, which
// may move the vector's elements.
Stmt& Parser::appendStmt(std::vector<Stmt>& out, StmtKind kind, uint32_t line, uint32_t start)
{
    Stmt& stmt = out.emplace_back();
    stmt.source = sourceName_;
    stmt.kind = kind;
    stmt.line = line;
    stmt.span.offset = start;
    return stmt;
}

// A name already in the table gets its old slot back, so two var x in one function, even in
// different blocks, share a slot. The lookup comes before the limit check, so a repeated name
// still works when the table is full. Without a table (locals_ is null) a new name is refused.
Result<uint16_t> Parser::declareLocal(std::string_view name)
{
    if (const std::optional<uint16_t> slot = findLocal(name)) return *slot;
    if (!locals_ || locals_->size() >= kMaxLocals) return fail("too many locals");
    return locals_->add(name);
}

// One written statement can yield no Stmt (a lone ;), one, or two (var x = 1;), so a branch is a
// list even without braces.
Result<StmtList> Parser::parseBranch()
{
    if (at(TokenKind::LeftBrace)) return parseBody();
    std::vector<Stmt> branch;
    QM_TRY(parseStatement(branch));
    return listOf(branch);
}

// Appends the Stmts of one written statement to out. The compound forms parse their conditions and
// branches first and append their own Stmt last. On failure out may already hold part of the
// statement, for example the LocalDecl of a var whose ; is missing.
Status Parser::parseStatement(std::vector<Stmt>& out)
{
    QM_TRY(enterNesting());
    // Created after enterNesting() has succeeded, so a call refused at the limit, which did not
    // raise the depth, does not lower it either.
    const NestingExit nested{depth_};
    const uint32_t line = current_.line;
    const uint32_t start = current_.position;
    // An index and not a reference, because out grows while the statement is parsed.
    const size_t first = out.size();
    // Every statement appended here spans the whole statement as written.
    auto closeSpans = [&] {
        for (size_t i = first; i < out.size(); ++i) out[i].span.length = lastEnd_ - start;
    };

    // A bare block adds no Stmt of its own. Its statements go straight into out with the spans
    // their own parseStatement calls gave them, so closeSpans must not run over them here.
    if (at(TokenKind::LeftBrace)) return parseBodyInto(out);
    if (at(TokenKind::Semicolon)) return advance();

    if (atWord("var")) {
        QM_TRY(advance());
        QM_TRY_ASSIGN(std::string_view name, expectName("variable name"));
        // The first name is provisional: in var int n another identifier follows, so int was the
        // type and n is the name. In var n = 3 an = follows, so n is the name and the type stays
        // Other.
        TypeKind type = TypeKind::Other;
        if (at(TokenKind::Identifier)) {
            type = typeKindOfWord(name);
            QM_TRY_ASSIGN(name, expectName("variable name"));
        }
        // The slot exists before the initial value is parsed, unlike in a for, where the range
        // comes first.
        QM_TRY_ASSIGN(const uint16_t slot, declareLocal(name));
        // An initial value becomes a second Stmt: var int n = 3; gives a LocalDecl and then an
        // Assign to the same slot, both spanning the full text.
        appendStmt(out, StmtKind::LocalDecl, line, start).localDecl = LocalDeclStmt{slot, type};
        if (at(TokenKind::Assign)) {
            QM_TRY(advance());
            QM_TRY_ASSIGN(Expr* value, parseExpr());
            Stmt& assign = appendStmt(out, StmtKind::Assign, line, start);
            // Begins the lifetime of the member before its fields are written; local is built the
            // same way below.
            std::construct_at(&assign.assign);
            assign.assign.targetKind = AssignTargetKind::Local;
            std::construct_at(&assign.assign.local, LocalExpr{slot});
            assign.assign.value = value;
            assign.assign.op = AssignOp::Set;
        }
        QM_TRY(expect(TokenKind::Semicolon, "expected ; after the variable"));
        closeSpans();
        return success();
    }

    if (atWord("if")) {
        QM_TRY(advance());
        QM_TRY(expect(TokenKind::LeftParen, "expected ( after if"));
        QM_TRY_ASSIGN(Expr* condition, parseExpr());
        QM_TRY(expect(TokenKind::RightParen, "expected )"));
        // An else goes to the nearest if: in if (a) if (b) x(); else y(); this call parses the
        // inner if, which takes the else before control returns here.
        QM_TRY_ASSIGN(const StmtList thenBody, parseBranch());
        StmtList elseBody;
        if (atWord("else")) {
            QM_TRY(advance());
            QM_TRY_ASSIGN(elseBody, parseBranch());
        }
        Stmt& stmt = appendStmt(out, StmtKind::If, line, start);
        std::construct_at(&stmt.ifStmt, IfStmt{condition, thenBody, elseBody});
        closeSpans();
        return success();
    }

    if (atWord("while")) {
        QM_TRY(advance());
        QM_TRY(expect(TokenKind::LeftParen, "expected ( after while"));
        QM_TRY_ASSIGN(Expr* condition, parseExpr());
        QM_TRY(expect(TokenKind::RightParen, "expected )"));
        QM_TRY_ASSIGN(const StmtList body, parseBranch());
        Stmt& stmt = appendStmt(out, StmtKind::While, line, start);
        std::construct_at(&stmt.whileStmt, WhileStmt{condition, body});
        closeSpans();
        return success();
    }

    if (atWord("for")) {
        QM_TRY(advance());
        // The parentheses are optional, but an opened one must be closed, so the flag is kept
        // until the range has been read.
        QM_TRY_ASSIGN(const bool parenthesised, acceptKind(TokenKind::LeftParen));
        QM_TRY_ASSIGN(const std::string_view variable, expectName("loop variable"));
        if (!atWord("in")) return fail("expected in");
        QM_TRY(advance());
        QM_TRY_ASSIGN(Expr* iterable, parseExpr());
        // Stays null without a .. and then iterable is the whole range expression. With 1..5,
        // iterable holds 1 and rangeEnd holds 5.
        Expr* rangeEnd = nullptr;
        if (at(TokenKind::DotDot)) {
            QM_TRY(advance());
            QM_TRY_ASSIGN(rangeEnd, parseExpr());
        }
        if (parenthesised) QM_TRY(expect(TokenKind::RightParen, "expected )"));
        // The loop variable is declared only now: the range cannot see it.
        QM_TRY_ASSIGN(const uint16_t slot, declareLocal(variable));
        QM_TRY_ASSIGN(const StmtList body, parseBranch());
        Stmt& stmt = appendStmt(out, StmtKind::For, line, start);
        std::construct_at(&stmt.forStmt, ForStmt{iterable, rangeEnd, body, slot});
        closeSpans();
        return success();
    }

    if (atWord("break") || atWord("continue")) {
        // Chosen before advance() replaces the current token.
        const StmtKind kind = atWord("break") ? StmtKind::Break : StmtKind::Continue;
        QM_TRY(advance());
        QM_TRY(expect(TokenKind::Semicolon, "expected ;"));
        appendStmt(out, kind, line, start);
        closeSpans();
        return success();
    }

    if (atWord("return")) {
        QM_TRY(advance());
        Expr* value = nullptr;
        if (at(TokenKind::Semicolon)) {
            // A bare return gets a nil literal, so returnStmt.value is set either way and the tree
            // printer can dereference it without a check.
            value = makeExpr(ExprKind::Literal, line, start);
            std::construct_at(&value->literal, LiteralExpr{Value::nil()});
            finishSpan(value, start);
        } else {
            QM_TRY_ASSIGN(value, parseExpr());
        }
        QM_TRY(expect(TokenKind::Semicolon, "expected ; after return"));
        Stmt& stmt = appendStmt(out, StmtKind::Return, line, start);
        std::construct_at(&stmt.returnStmt, ReturnStmt{value});
        closeSpans();
        return success();
    }

    if (atWord("classic")) {
        // The word classic can also begin an ordinary expression. In that case parseFail rewinds
        // and returns false, and parseExpr below starts again at classic.
        QM_TRY_ASSIGN(const bool handled, parseFail(out));
        if (handled) {
            closeSpans();
            return success();
        }
    }

    // An assignment is recognised only once its left side has been parsed as an expression; the
    // token after it decides.
    QM_TRY_ASSIGN(Expr* expr, parseExpr());
    if (at(TokenKind::Assign) || at(TokenKind::PlusAssign) || at(TokenKind::MinusAssign)) {
        QM_TRY(parseAssignmentTail(out, expr, line, start));
    } else {
        Stmt& stmt = appendStmt(out, StmtKind::Expression, line, start);
        std::construct_at(&stmt.expression, ExprStmt{expr});
    }
    QM_TRY(expect(TokenKind::Semicolon, "expected ;"));
    closeSpans();
    return success();
}

// Makes the parsed left side a target by copying the member that matches its kind into the
// Assignment. The Stmt is appended only after the right side has parsed; the closing ; and the
// span length are left to parseStatement.
Status Parser::parseAssignmentTail(std::vector<Stmt>& out, Expr* target, uint32_t line, uint32_t start)
{
    // Read before advance() consumes the operator.
    const AssignOp op = at(TokenKind::Assign) ? AssignOp::Set
                        : at(TokenKind::PlusAssign) ? AssignOp::Add
                                                    : AssignOp::Sub;
    QM_TRY(advance());
    Assignment assignment;
    switch (target->kind) {
    case ExprKind::Local:
        assignment.targetKind = AssignTargetKind::Local;
        std::construct_at(&assignment.local, target->local);
        break;
    case ExprKind::ClassicVar:
        assignment.targetKind = AssignTargetKind::ClassicVar;
        std::construct_at(&assignment.classicVar, target->classicVar);
        break;
    case ExprKind::SelfVar:
        assignment.targetKind = AssignTargetKind::SelfVar;
        std::construct_at(&assignment.selfVar, target->selfVar);
        break;
    case ExprKind::Field:
        assignment.targetKind = AssignTargetKind::Field;
        std::construct_at(&assignment.field, target->field);
        break;
    // An element such as xs[0] parses as an expression, so it gets this far as a target and is
    // refused with its own message.
    case ExprKind::Index: return fail("lists and maps are read-only (v1)");
    default: return fail("cannot assign to this");
    }
    QM_TRY_ASSIGN(assignment.value, parseExpr());
    assignment.op = op;
    Stmt& stmt = appendStmt(out, StmtKind::Assign, line, start);
    std::construct_at(&stmt.assign, assignment);
    return success();
}

// Returns true when a classic::fail statement was parsed and appended, false with the tokens
// rewound when something else follows classic, and an error when the call is malformed.
Result<bool> Parser::parseFail(std::vector<Stmt>& out)
{
    const Saved saved = save();
    const uint32_t start = current_.position;
    QM_TRY(advance());  // "classic"
    bool isFail = false;
    if (at(TokenKind::ColonColon)) {
        // The current token is still the ::, so the name after it has to be peeked at.
        QM_TRY_ASSIGN(const Token* next, peek());
        isFail = next->isWord("fail");
    }
    if (!isFail) {
        restore(saved);
        return false;
    }
    const uint32_t line = current_.line;  // of the "::"
    // The first step moves from :: to fail, the second to the argument list.
    QM_TRY(advance());
    QM_TRY(advance());
    ExprList args;
    List<NamedArg> named;
    QM_TRY(parseArgs(args, named));
    auto literalOf = [&](uint32_t index, ValueTag tag) {
        return args[index]->kind == ExprKind::Literal && args[index]->literal.value.tag == tag;
    };
    // The order of the tests matters: the count is checked before the arguments are indexed, and
    // the tag of argument 2 before asInt(). The arguments must be literals because their values
    // are read now, while parsing.
    const bool usage = args.count == 4 && literalOf(0, ValueTag::String) && literalOf(1, ValueTag::String) &&
                       literalOf(2, ValueTag::Int) && args[2]->literal.value.asInt() >= 0 &&
                       literalOf(3, ValueTag::String);
    if (!usage) return fail("classic::fail(error, file, line, message)");
    // The name must be a known one in project scripts too, although their code is replaced below.
    const std::optional<Error> code = classic::errorFromName(args[0]->literal.value.asString());
    if (!code) return fail("unknown error");

    FailInfo* info = make<FailInfo>();
    info->file = args[1]->literal.value.asString();
    info->line = static_cast<uint32_t>(args[2]->literal.value.asInt());
    info->message = args[3]->literal.value.asString();
    // A project script raises a script fault with its message; only the
    // engine's own texts may raise the front end's codes.
    info->code = foundation_ ? *code : Error::ScriptFault;
    // Checked before the append, so a missing ; leaves no Fail statement in out.
    QM_TRY(expect(TokenKind::Semicolon, "expected ;"));
    Stmt& stmt = appendStmt(out, StmtKind::Fail, line, start);
    stmt.fail = info;
    return true;
}

} // namespace qm
