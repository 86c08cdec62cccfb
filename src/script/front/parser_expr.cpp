// Expressions: precedence climbing from "or" down to the primaries, postfix
// fields, calls, indexes and trait queries, and the classic:: bridge.
#include "script/front/parser_state.h"

#include "platform/numbers.h"
#include "platform/text.h"

#include <memory>
#include <string>

namespace qm {

namespace {

// Turns tokens into expression trees. parseExpr enters a ladder of methods, one per binding
// strength, where a binary level reads its operands from the next tighter level and folds its
// operators into left-leaning nodes. parsePrimary and parseName sit at the bottom and lead back to
// parseExpr for parentheses, lists, maps and arguments. The methods share the current token,
// lastEnd_ for the spans, and the locals_, inMethod_ and dataMode_ state that decides what a bare
// name means. On success a method leaves current_ just past the last token it used.
constexpr std::string_view kSigilLetters = "ledsatciwk";  // SigilKind 1 to 10

bool isTraitQueryWord(std::string_view name)
{
    return name == "as" || name == "get" || name == "all";
}

// Meant for words that isTraitQueryWord accepts: a word other than as and get comes out as All, so
// a new query word must be added in both functions.
TraitQueryKind traitQueryOf(std::string_view name)
{
    if (name == "as") return TraitQueryKind::As;
    if (name == "get") return TraitQueryKind::Get;
    return TraitQueryKind::All;
}

std::optional<BinaryOp> comparisonOf(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Less: return BinaryOp::Lt;
    case TokenKind::LessEqual: return BinaryOp::Le;
    case TokenKind::Greater: return BinaryOp::Gt;
    case TokenKind::GreaterEqual: return BinaryOp::Ge;
    default: return std::nullopt;
    }
}

bool isStringLiteral(const Expr* expr)
{
    return expr->kind == ExprKind::Literal && expr->literal.value.isString();
}

} // namespace

// Sets the kind, line and start. The caller constructs the payload that belongs to the kind, if it
// has one, and calls finishSpan once the node's last token is consumed.
Expr* Parser::makeExpr(ExprKind kind, uint32_t line, uint32_t start)
{
    Expr* expr = make<Expr>();
    expr->kind = kind;
    expr->line = line;
    expr->span.offset = start;
    return expr;
}

// Measures up to lastEnd_, the end of the last consumed token, so it must run before anything
// further is consumed. A node starting at 4 whose last token ends at 9 gets length 5; the
// comparison keeps the unsigned subtraction from wrapping.
void Parser::finishSpan(Expr* expr, uint32_t start) const
{
    expr->span.offset = start;
    expr->span.length = lastEnd_ > start ? lastEnd_ - start : 0;
}

// locals_ is null outside a function, where no name can be a local.
std::optional<uint16_t> Parser::findLocal(std::string_view name) const
{
    if (!locals_) return std::nullopt;
    return locals_->find(name);
}

// Two counters are at work: depth_ bounds the recursion, and exprNesting_ finds the outermost
// call. That call alone checks the finished tree's height, so an inner expression is not walked
// again for each level around it.
Result<Expr*> Parser::parseExpr()
{
    QM_TRY(enterNesting());
    const NestingExit nested{depth_};
    ++exprNesting_;
    // Held as a Result rather than unwrapped with QM_TRY, so that exprNesting_ is lowered on
    // failure too.
    Result<Expr*> expr = parseOr();
    --exprNesting_;
    if (expr && exprNesting_ == 0) QM_TRY(checkHeight(*expr));
    return expr;
}

// Chains such as a + b + c or a.b.c build trees deeper than the parser's own
// recursion; every later walker recurses over the tree, so the tree's height
// is held to the same limit. Walked with an explicit stack: no recursion here.
Status Parser::checkHeight(const Expr* root)
{
    struct Entry {
        const Expr* expr;
        uint32_t depth;
    };
    // The root counts as 1. In a + b + c the outer sum is at 1, the inner sum at 2 and a at 3,
    // although parseAdditive built the chain in a loop.
    std::vector<Entry> pending{{root, 1}};
    while (!pending.empty()) {
        const Entry entry = pending.back();
        pending.pop_back();
        const Expr& e = *entry.expr;
        // A depth equal to kMaxNesting still passes. The line reported is that of the node found
        // too deep, not of the token the parser has reached.
        if (entry.depth > kMaxNesting) {
            diagnostic_.text = {};
            diagnostic_.message = "nesting too deep";
            diagnostic_.line = e.line;
            return Error::ParseError;
        }
        const uint32_t below = entry.depth + 1;
        auto push = [&](const Expr* child) {
            if (child) pending.push_back({child, below});
        };
        auto pushArgs = [&](const ExprList& args, const List<NamedArg>& named) {
            for (const Expr* arg : args) push(arg);
            for (const NamedArg& arg : named) push(arg.value);
        };
        switch (e.kind) {
        case ExprKind::Call: pushArgs(e.call.args, e.call.named); break;
        case ExprKind::ClassicOp: pushArgs(e.classicOp.args, {}); break;
        case ExprKind::Unary: push(e.unary.operand); break;
        case ExprKind::Binary: push(e.binary.left); push(e.binary.right); break;
        case ExprKind::Logical: push(e.logical.left); push(e.logical.right); break;
        case ExprKind::Field: push(e.field.object); break;
        case ExprKind::Index: push(e.index.object); push(e.index.index); break;
        case ExprKind::List: pushArgs(e.list.items, {}); break;
        case ExprKind::Map: pushArgs(e.map.keys, {}); pushArgs(e.map.values, {}); break;
        case ExprKind::MethodCall:
            push(e.methodCall.call->object);
            pushArgs(e.methodCall.call->args, e.methodCall.call->named);
            break;
        case ExprKind::TraitQuery: push(e.traitQuery.subject); break;
        // Kinds without child expressions, such as Literal, Path or Local, end here. A new kind
        // with children needs its own case, or the subtree below it goes unmeasured.
        default: break;
        }
    }
    return success();
}

// Shared by the equality, comparison, additive and multiplicative levels. start belongs to the
// chain's first operand, while line is the operator's, so a sum spread over several lines carries
// the line of its sign.
Expr* Parser::makeBinary(Expr* left, Expr* right, BinaryOp op, uint32_t line, uint32_t start)
{
    Expr* expr = makeExpr(ExprKind::Binary, line, start);
    std::construct_at(&expr->binary, BinaryExpr{left, right, op});
    finishSpan(expr, start);
    return expr;
}

// The loosest level: "or" and || yield the same Logical node, with its flag true. "a or b and c"
// becomes a or (b and c), because the right operand is read by parseAnd.
Result<Expr*> Parser::parseOr()
{
    // A chain's nodes span from the first token of its first operand, parentheses included.
    const uint32_t start = current_.position;
    QM_TRY_ASSIGN(Expr* left, parseAnd());
    while (atWord("or") || at(TokenKind::OrOr)) {
        const uint32_t line = current_.line;
        QM_TRY(advance());
        QM_TRY_ASSIGN(Expr* right, parseAnd());
        Expr* expr = makeExpr(ExprKind::Logical, line, start);
        std::construct_at(&expr->logical, LogicalExpr{left, right, true});
        finishSpan(expr, start);
        // The finished node is the left operand of the next round, so "a or b or c" groups as (a
        // or b) or c.
        left = expr;
    }
    return left;
}

// The same loop as parseOr, one level tighter; the false flag marks the node as "and".
Result<Expr*> Parser::parseAnd()
{
    const uint32_t start = current_.position;
    QM_TRY_ASSIGN(Expr* left, parseEquality());
    while (atWord("and") || at(TokenKind::AndAnd)) {
        const uint32_t line = current_.line;
        QM_TRY(advance());
        QM_TRY_ASSIGN(Expr* right, parseEquality());
        Expr* expr = makeExpr(ExprKind::Logical, line, start);
        std::construct_at(&expr->logical, LogicalExpr{left, right, false});
        finishSpan(expr, start);
        left = expr;
    }
    return left;
}

// Looser than the orderings: a < b == c < d compares the results of two comparisons.
Result<Expr*> Parser::parseEquality()
{
    const uint32_t start = current_.position;
    QM_TRY_ASSIGN(Expr* left, parseComparison());
    while (at(TokenKind::EqualEqual) || at(TokenKind::BangEqual)) {
        const BinaryOp op = at(TokenKind::EqualEqual) ? BinaryOp::Eq : BinaryOp::Ne;
        const uint32_t line = current_.line;
        QM_TRY(advance());
        QM_TRY_ASSIGN(Expr* right, parseComparison());
        left = makeBinary(left, right, op, line, start);
    }
    return left;
}

// Chains are accepted and group to the left: a < b < c is (a < b) < c, not a range test. "is" sits
// on the same level but takes a trait name in place of a right operand, so no expression is parsed
// after it.
Result<Expr*> Parser::parseComparison()
{
    const uint32_t start = current_.position;
    QM_TRY_ASSIGN(Expr* left, parseAdditive());
    for (;;) {
        const uint32_t line = current_.line;
        if (atWord("is")) {
            QM_TRY(advance());
            QM_TRY_ASSIGN(const std::string_view trait, qualifiedName("trait"));
            Expr* expr = makeExpr(ExprKind::TraitQuery, line, start);
            std::construct_at(&expr->traitQuery, TraitQueryExpr{left, trait, make<TraitRef>(), TraitQueryKind::Is});
            finishSpan(expr, start);
            left = expr;
            continue;
        }
        const std::optional<BinaryOp> op = comparisonOf(current_.kind);
        if (!op) return left;
        QM_TRY(advance());
        QM_TRY_ASSIGN(Expr* right, parseAdditive());
        left = makeBinary(left, right, *op, line, start);
    }
}

// Subtraction depends on the left grouping: 9 - 3 - 2 must be (9 - 3) - 2, which is 4; reading the
// right side by recursion would give 8.
Result<Expr*> Parser::parseAdditive()
{
    const uint32_t start = current_.position;
    QM_TRY_ASSIGN(Expr* left, parseMultiplicative());
    while (at(TokenKind::Plus) || at(TokenKind::Minus)) {
        const BinaryOp op = at(TokenKind::Plus) ? BinaryOp::Add : BinaryOp::Sub;
        const uint32_t line = current_.line;
        QM_TRY(advance());
        QM_TRY_ASSIGN(Expr* right, parseMultiplicative());
        left = makeBinary(left, right, op, line, start);
    }
    return left;
}

Result<Expr*> Parser::parseMultiplicative()
{
    const uint32_t start = current_.position;
    QM_TRY_ASSIGN(Expr* left, parseUnary());
    for (;;) {
        // Left unset on purpose: a token that is none of the three operators returns before op is
        // read.
        BinaryOp op;
        if (at(TokenKind::Star)) op = BinaryOp::Mul;
        else if (at(TokenKind::Slash)) op = BinaryOp::Div;
        else if (at(TokenKind::Percent)) op = BinaryOp::Mod;
        else return left;
        const uint32_t line = current_.line;
        QM_TRY(advance());
        QM_TRY_ASSIGN(Expr* right, parseUnary());
        left = makeBinary(left, right, op, line, start);
    }
}

// Prefix operators bind tighter than the binary ones and looser than postfix: "not a == b" is (not
// a) == b, while -a.b negates the field. They nest to the right, so "not not a" makes two Unary
// nodes.
Result<Expr*> Parser::parseUnary()
{
    const bool minus = at(TokenKind::Minus);
    if (!minus && !at(TokenKind::Bang) && !atWord("not")) return parsePostfix();
    // parseUnary calls itself without passing through parseExpr, so a long run of signs has to be
    // counted against the nesting limit here.
    QM_TRY(enterNesting());
    const NestingExit nested{depth_};
    const uint32_t line = current_.line;
    const uint32_t start = current_.position;
    QM_TRY(advance());
    QM_TRY_ASSIGN(Expr* operand, parseUnary());
    Expr* expr = makeExpr(ExprKind::Unary, line, start);
    std::construct_at(&expr->unary, UnaryExpr{operand, minus ? UnaryOp::Minus : UnaryOp::Not});
    finishSpan(expr, start);
    return expr;
}

// Speculative reading of a query such as x.get(Armor), entered with current_ on the "(". It
// succeeds for a lone name whose last part begins with an ASCII capital. When the form does not
// fit, it rewinds and returns an empty optional, so x.get(key) goes on as an ordinary method call.
// An error from advance or qualifiedName is returned at once, without the rewind.
Result<std::optional<Expr*>> Parser::tryTraitForm(Expr* subject, TraitQueryKind query, uint32_t line,
                                                  uint32_t start)
{
    const Saved saved = save();
    QM_TRY(advance());  // "("
    // A local wins over a trait: where Armor is a local, x.get(Armor) passes its value to a method
    // named get.
    const bool nameFits = at(TokenKind::Identifier) && !syntax::isKeyword(current_.text) &&
                          !findLocal(current_.text).has_value();
    if (nameFits) {
        QM_TRY_ASSIGN(const std::string_view trait, qualifiedName("trait"));
        const size_t colons = trait.rfind("::");
        // For combat::Armor the last "::" is at index 6, so the part tested starts at 8 and is
        // Armor.
        const std::string_view last = colons == std::string_view::npos ? trait : trait.substr(colons + 2);
        if (!last.empty() && last[0] >= 'A' && last[0] <= 'Z' && at(TokenKind::RightParen)) {
            QM_TRY(advance());
            Expr* expr = makeExpr(ExprKind::TraitQuery, line, start);
            std::construct_at(&expr->traitQuery, TraitQueryExpr{subject, trait, make<TraitRef>(), query});
            finishSpan(expr, start);
            return std::optional<Expr*>(expr);
        }
    }
    // Back to the "(", where parseArgs has to start.
    restore(saved);
    return std::optional<Expr*>();
}

// Folds indexes, fields, method calls and trait queries onto a primary from left to right, so
// a.b[0] is an Index over a Field. The nodes made here start at the primary's first token but take
// the line of their own "[" or dot.
Result<Expr*> Parser::parsePostfix()
{
    const uint32_t start = current_.position;
    QM_TRY_ASSIGN(Expr* expr, parsePrimary());
    for (;;) {
        const uint32_t line = current_.line;
        if (at(TokenKind::LeftBracket)) {
            QM_TRY(advance());
            QM_TRY_ASSIGN(Expr* index, parseExpr());
            QM_TRY(expect(TokenKind::RightBracket, "expected ]"));
            Expr* node = makeExpr(ExprKind::Index, line, start);
            std::construct_at(&node->index, IndexExpr{expr, index});
            finishSpan(node, start);
            expr = node;
            continue;
        }
        if (!at(TokenKind::Dot)) return expr;
        QM_TRY(advance());
        // The token kind is the sole test, so a keyword can also serve as a field or method name
        // after the dot.
        if (!at(TokenKind::Identifier)) return fail("expected a field after .");
        const std::string_view name = current_.text;
        QM_TRY(advance());
        QM_TRY_ASSIGN(const names::NameId nameId, intern(name));

        // Has to come before the general call below, which takes any name followed by "(".
        if (isTraitQueryWord(name) && at(TokenKind::LeftParen)) {
            QM_TRY_ASSIGN(const std::optional<Expr*> query, tryTraitForm(expr, traitQueryOf(name), line, start));
            if (query) {
                expr = *query;
                continue;
            }
        }
        if (at(TokenKind::LeftParen)) {
            MethodCall* call = make<MethodCall>();
            call->object = expr;
            call->name = name;
            call->nameId = nameId;
            QM_TRY(parseArgs(call->args, call->named));
            Expr* node = makeExpr(ExprKind::MethodCall, line, start);
            std::construct_at(&node->methodCall, MethodCallExpr{call});
            finishSpan(node, start);
            expr = node;
            continue;
        }
        Expr* node = makeExpr(ExprKind::Field, line, start);
        std::construct_at(&node->field, FieldExpr{expr, name, nameId});
        finishSpan(node, start);
        expr = node;
    }
}

// No sign is handled here: -5 is a Unary node over the literal 5.
Result<Expr*> Parser::parseIntegerLiteral()
{
    const Token token = current_;
    QM_TRY(advance());
    int64_t value = 0;
    for (char c : token.text) {
        // The limit is tested after each digit, so the 64-bit value cannot overflow however long
        // the text is. 2147483647 passes; 2147483648 reaches 214748364 * 10 + 8 at its last digit
        // and fails.
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return fail("integer too large");
    }
    Expr* expr = makeExpr(ExprKind::Literal, token.line, token.position);
    std::construct_at(&expr->literal, LiteralExpr{Value::ofInt(static_cast<int32_t>(value))});
    finishSpan(expr, token.position);
    return expr;
}

// Accepts an empty list and a trailing comma, because the loop tests for "]" again after a comma.
// A comma with no item before it fails in parseExpr.
Result<Expr*> Parser::parseList()
{
    const uint32_t line = current_.line;
    const uint32_t start = current_.position;
    QM_TRY(advance());
    std::vector<Expr*> items;
    while (!at(TokenKind::RightBracket)) {
        QM_TRY_ASSIGN(Expr* item, parseExpr());
        items.push_back(item);
        if (at(TokenKind::Comma)) {
            QM_TRY(advance());
            continue;
        }
        if (!at(TokenKind::RightBracket)) return fail("expected ]");
    }
    QM_TRY(advance());
    Expr* expr = makeExpr(ExprKind::List, line, start);
    std::construct_at(&expr->list, ListExpr{listOf(items)});
    finishSpan(expr, start);
    return expr;
}

// Builds two parallel lists, so the key at index i belongs to the value at index i. Keys are full
// expressions: a bare word is a Path in a data block but a local or component variable in a
// method. Repeated keys are kept, and a trailing comma is accepted.
Result<Expr*> Parser::parseMap()
{
    const uint32_t line = current_.line;
    const uint32_t start = current_.position;
    QM_TRY(advance());
    std::vector<Expr*> keys;
    std::vector<Expr*> values;
    while (!at(TokenKind::RightBrace)) {
        QM_TRY_ASSIGN(Expr* key, parseExpr());
        QM_TRY(expect(TokenKind::Colon, "expected : in the map"));
        QM_TRY_ASSIGN(Expr* value, parseExpr());
        keys.push_back(key);
        values.push_back(value);
        if (at(TokenKind::Comma)) {
            QM_TRY(advance());
            continue;
        }
        if (!at(TokenKind::RightBrace)) return fail("expected }");
    }
    QM_TRY(advance());
    Expr* expr = makeExpr(ExprKind::Map, line, start);
    std::construct_at(&expr->map, MapExpr{listOf(keys), listOf(values)});
    finishSpan(expr, start);
    return expr;
}

// Reads @name, @a::b or a quoted name. The qualified form is joined part by part into one text, so
// the node holds a single name whichever way it was written.
Result<Expr*> Parser::parseObjectByName()
{
    const uint32_t line = current_.line;
    const uint32_t start = current_.position;
    QM_TRY(advance());
    std::string_view name;
    if (at(TokenKind::Identifier)) {
        name = current_.text;
        QM_TRY(advance());
        while (at(TokenKind::ColonColon)) {
            QM_TRY(advance());
            QM_TRY_ASSIGN(const std::string_view part, expectName("a name"));
            QM_TRY_ASSIGN(name, joinColons(name, part));
        }
    } else if (at(TokenKind::String)) {
        // Unescaped before the advance, which replaces current_.
        QM_TRY_ASSIGN(name, unescape(current_.text));
        QM_TRY(advance());
    } else {
        return fail("expected a name after @");
    }
    Expr* expr = makeExpr(ExprKind::ObjectByName, line, start);
    std::construct_at(&expr->objectByName, ObjectByNameExpr{name});
    finishSpan(expr, start);
    return expr;
}

Result<Expr*> Parser::parseSigil()
{
    const uint32_t line = current_.line;
    const uint32_t start = current_.position;
    QM_TRY(advance());
    const std::string_view word = at(TokenKind::Identifier) ? current_.text : std::string_view();
    // A missing word leaves word empty and fails like an unknown letter, with nothing after the ~
    // in the message. Longer words fail as well, even if they begin with a known letter.
    const size_t letter = word.size() == 1 ? kSigilLetters.find(word[0]) : std::string_view::npos;
    if (letter == std::string_view::npos) return fail({"unknown sigil ~", word});
    QM_TRY(advance());
    if (!at(TokenKind::String)) return fail("expected a string after the sigil");
    QM_TRY_ASSIGN(const std::string_view text, unescape(current_.text));
    QM_TRY(advance());
    Expr* expr = makeExpr(ExprKind::Literal, line, start);
    std::construct_at(&expr->literal, LiteralExpr{Value::ofString(text)});
    // Table index plus one: l is index 0 and kind 1, s is index 3 and kind 4. The order of
    // kSigilLetters must therefore agree with SigilKind.
    expr->sigil = static_cast<SigilKind>(letter + 1);
    finishSpan(expr, start);
    return expr;
}

Result<Expr*> Parser::parsePrimary()
{
    // A copy, because advance() overwrites current_ while the token's text, line and position are
    // still needed.
    const Token token = current_;
    switch (token.kind) {
    case TokenKind::Integer: return parseIntegerLiteral();
    case TokenKind::Float: {
        QM_TRY(advance());
        const Result<float> value = numbers::parseFloat(token.text);
        if (!value) return fail("bad number");
        Expr* expr = makeExpr(ExprKind::Literal, token.line, token.position);
        std::construct_at(&expr->literal, LiteralExpr{Value::ofFloat(*value)});
        finishSpan(expr, token.position);
        return expr;
    }
    case TokenKind::String: {
        QM_TRY(advance());
        QM_TRY_ASSIGN(const std::string_view text, unescape(token.text));
        Expr* expr = makeExpr(ExprKind::Literal, token.line, token.position);
        std::construct_at(&expr->literal, LiteralExpr{Value::ofString(text)});
        finishSpan(expr, token.position);
        return expr;
    }
    case TokenKind::LeftParen: {
        QM_TRY(advance());
        QM_TRY_ASSIGN(Expr* inner, parseExpr());
        QM_TRY(expect(TokenKind::RightParen, "expected )"));
        // Parentheses leave no node and are not in the inner span. In (a+b)*c at offset 0 the sum
        // covers 1 to 4, while the product starts at 0, because parseMultiplicative noted its
        // start before the "(" was consumed.
        return inner;
    }
    case TokenKind::LeftBracket: return parseList();
    case TokenKind::LeftBrace: return parseMap();
    case TokenKind::At: return parseObjectByName();
    case TokenKind::Tilde: return parseSigil();
    case TokenKind::Identifier: return parseName();
    default: return fail("expected a value");
    }
}

// Decides what a name means; the order of the tests is the rule. The token after the name comes
// first, so a name before "(" is a call even in a data block, which is how scene commands parse.
// Constants, data paths, super, host and self, locals and component variables follow.
Result<Expr*> Parser::parseName()
{
    const Token token = current_;
    QM_TRY_ASSIGN(const Token* next, peek());
    if (next->kind == TokenKind::LeftParen) {
        QM_TRY(advance());
        return parseCall(token.text, token.line, token.position, false);
    }
    if (next->kind == TokenKind::ColonColon) {
        if (token.text == "classic") {
            // Leaves current_ on the "::", which parseClassicForm consumes.
            QM_TRY(advance());
            return parseClassicForm(token.line, token.position);
        }
        QM_TRY_ASSIGN(const std::string_view name, qualifiedName("function"));
        if (at(TokenKind::LeftParen)) return parseCall(name, token.line, token.position, false);
        Expr* expr = makeExpr(ExprKind::Path, token.line, token.position);
        std::construct_at(&expr->path, PathExpr{name});
        finishSpan(expr, token.position);
        return expr;
    }

    const std::string_view name = token.text;
    QM_TRY(advance());
    auto literal = [&](Value value) {
        Expr* expr = makeExpr(ExprKind::Literal, token.line, token.position);
        std::construct_at(&expr->literal, LiteralExpr{value});
        finishSpan(expr, token.position);
        return expr;
    };
    auto bare = [&](ExprKind kind) {
        Expr* expr = makeExpr(kind, token.line, token.position);
        finishSpan(expr, token.position);
        return expr;
    };
    // Tested before the data mode rule, so true in a field's value is a bool and not a path named
    // true.
    if (name == "nil") return literal(Value::nil());
    if (name == "true") return literal(Value::ofBool(true));
    if (name == "false") return literal(Value::ofBool(false));
    const bool keyword = syntax::isKeyword(name);
    // The name is recorded without a lookup, so a misspelt one is not reported here.
    if (dataMode_ && !keyword) {
        Expr* expr = bare(ExprKind::Path);
        std::construct_at(&expr->path, PathExpr{name});
        return expr;
    }
    // The call keeps just the method's name and the isSuper flag; its span still starts at the
    // word super.
    if (name == "super") {
        if (!at(TokenKind::Dot)) return fail("expected . after super");
        QM_TRY(advance());
        QM_TRY_ASSIGN(const std::string_view method, expectName("method"));
        if (!at(TokenKind::LeftParen)) return fail("expected ( after super's method");
        return parseCall(method, token.line, token.position, true);
    }
    if (name == "host" || name == "self") {
        if (!inMethod_) return fail({name, " outside a component"});
        return bare(name == "host" ? ExprKind::Host : ExprKind::Self);
    }
    // Keywords with a meaning as a value have returned by now. Without this stop the others would
    // go on to the lookups below and could end up as component variables.
    if (keyword) return fail({"unexpected ", name});
    // Locals are tried first, so a local hides a component variable of the same name.
    if (const std::optional<uint16_t> slot = findLocal(name)) {
        Expr* expr = bare(ExprKind::Local);
        std::construct_at(&expr->local, LocalExpr{*slot});
        return expr;
    }
    // In a method an unknown name is taken for a component variable and recorded unchecked; in a
    // plain function the same name is an error at once.
    if (inMethod_) {
        QM_TRY_ASSIGN(const names::NameId nameId, intern(name));
        Expr* expr = bare(ExprKind::SelfVar);
        std::construct_at(&expr->selfVar, SelfVarExpr{name, nameId});
        return expr;
    }
    return fail({"unknown name ", name});
}

// Reads the parenthesised arguments into two lists, positional ones before named ones, and accepts
// a trailing comma. The out parameters are written after the ")", so a syntax error leaves them as
// they were. Repeated names are not refused here: (a = 1, a = 2) gives two entries.
Status Parser::parseArgs(ExprList& positional, List<NamedArg>& named)
{
    QM_TRY(expect(TokenKind::LeftParen, "expected ("));
    std::vector<Expr*> args;
    std::vector<NamedArg> namedArgs;
    while (!at(TokenKind::RightParen)) {
        bool isNamed = false;
        if (at(TokenKind::Identifier)) {
            QM_TRY_ASSIGN(const Token* next, peek());
            // "p = 1" and "p: 1" both name an argument; "p == 1" is positional, since == is a
            // token of its own.
            isNamed = next->kind == TokenKind::Colon || next->kind == TokenKind::Assign;
        }
        if (isNamed) {
            const std::string_view name = current_.text;
            QM_TRY(advance());
            QM_TRY(advance());
            QM_TRY_ASSIGN(Expr* value, parseExpr());
            namedArgs.push_back(NamedArg{name, value});
        } else {
            if (!namedArgs.empty()) return fail("a positional argument after a named one");
            QM_TRY_ASSIGN(Expr* value, parseExpr());
            args.push_back(value);
        }
        if (at(TokenKind::Comma)) {
            QM_TRY(advance());
            continue;
        }
        if (!at(TokenKind::RightParen)) return fail("expected )");
    }
    QM_TRY(advance());
    positional = listOf(args);
    named = listOf(namedArgs);
    return success();
}

// Entered with the name consumed and current_ on the "(". The call is filled in as a local and
// copied into its node at the end, so a failure in the arguments or in interning leaves no
// half-filled Call behind.
Result<Expr*> Parser::parseCall(std::string_view name, uint32_t line, uint32_t start, bool isSuper)
{
    CallExpr call;
    call.name = name;
    call.isSuper = isSuper;
    QM_TRY(parseArgs(call.args, call.named));
    call.target = make<CallTarget>();
    QM_TRY_ASSIGN(call.nameId, intern(name));
    Expr* expr = makeExpr(ExprKind::Call, line, start);
    std::construct_at(&expr->call, call);
    finishSpan(expr, start);
    return expr;
}

// Entered on the "::" after classic. The forms name and maybe turn a string into a ClassicVar;
// another name has to be an operation that classic::opCodeOf knows.
Result<Expr*> Parser::parseClassicForm(uint32_t line, uint32_t start)
{
    QM_TRY(advance());  // "::"
    if (!at(TokenKind::Identifier)) return fail("expected classic::<name>");
    const std::string_view name = current_.text;
    QM_TRY(advance());
    if (!at(TokenKind::LeftParen)) return fail({"classic::", name, " is no value"});
    ExprList args;
    List<NamedArg> named;
    QM_TRY(parseArgs(args, named));
    if (!named.empty()) return fail("classic::* takes no named arguments");

    if (name == "name" || name == "maybe") {
        // The text is interned during parsing, so it must be a literal and not a computed string.
        if (args.count != 1 || !isStringLiteral(args[0])) return fail("classic::name(\"x\")");
        ClassicVarExpr variable;
        variable.text = args[0]->literal.value.asString();
        QM_TRY_ASSIGN(variable.nameId, intern(variable.text));
        variable.isThis = text::equalsIgnoreCase(variable.text, "this");
        if (name == "maybe") {
            if (!locals_) return fail("classic::maybe outside a function");
            // The lookup ignores case, so classic::maybe("HP") finds a local hp. Without such a
            // local the form is an error; with one, its slot is stored beside the name.
            const std::optional<uint16_t> slot = locals_->findIgnoringCase(variable.text);
            if (!slot) return fail({"classic::maybe: no local ", variable.text});
            variable.slot = *slot;
            variable.hasLocal = true;
        }
        Expr* expr = makeExpr(ExprKind::ClassicVar, line, start);
        std::construct_at(&expr->classicVar, variable);
        finishSpan(expr, start);
        return expr;
    }

    const std::optional<ClassicOp> op = classic::opCodeOf(name);
    if (!op) return fail({"unknown classic::", name});
    const int expected = classic::operandCount(*op);
    // The count must match exactly; there are no optional operands.
    if (args.count != static_cast<uint32_t>(expected)) {
        // A named string, so that the view passed to fail stays valid during the call.
        const std::string count = std::to_string(expected);
        return fail({"classic::", name, " takes ", count, " arguments"});
    }
    Expr* expr = makeExpr(ExprKind::ClassicOp, line, start);
    std::construct_at(&expr->classicOp, ClassicOpExpr{args, *op});
    finishSpan(expr, start);
    return expr;
}

} // namespace qm
