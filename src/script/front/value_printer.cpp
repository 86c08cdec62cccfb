/*
 * Turns an expression tree into script text by walking it recursively. printAt and printNode call
 * each other: printAt compares a node's level from levelOf with the level its place asks for and
 * adds parentheses when it is lower, then printNode writes the node and asks a level of each child
 * in turn. The depth count travels down with them and ends the walk on a tree nested too deep.
 * Text goes straight to the caller's TextWriter, and the first failed write or unprintable node
 * stops everything and returns its error.
 */
#include "script/front/value_printer.h"

#include "script/front/classic_ops.h"
#include "script/front/tokens.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace qm::syntax {
namespace {

// Deeper trees never come out of the parser; made ones stop here too.
constexpr uint32_t kMaxDepth = 256;
// The highest level, for nodes that hold together without parentheses. It lies above 8, the level
// printNode asks of whatever stands before a dot or an index bracket.
constexpr uint8_t kTopLevel = 9;

// A higher level binds tighter: a product has 6 and a sum 5, so a + b * c prints bare while (a +
// b) * c keeps its parentheses. The numbers must stay in step with those in levelOf and with the
// levels written out in printNode.
uint8_t binaryLevel(BinaryOp op)
{
    switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Sub: return 5;
    case BinaryOp::Mul:
    case BinaryOp::Div:
    case BinaryOp::Mod: return 6;
    case BinaryOp::Eq:
    case BinaryOp::Ne: return 3;
    case BinaryOp::Lt:
    case BinaryOp::Le:
    case BinaryOp::Gt:
    case BinaryOp::Ge: return 4;
    }
    return kTopLevel;
}

std::string_view binarySign(BinaryOp op)
{
    // Indexed by the enumerator's value, so the entries must keep the order in which BinaryOp
    // declares its operators. A value past the end gives "?" instead of a read outside the array.
    constexpr std::string_view signs[] = {"+", "-", "*", "/", "==", "!=", "<", "<=", ">", ">=", "%"};
    const auto index = static_cast<uint8_t>(op);
    return index < std::size(signs) ? signs[index] : std::string_view("?");
}

uint8_t levelOf(const Expr& expr)
{
    switch (expr.kind) {
    case ExprKind::Logical: return expr.logical.isOr ? 1 : 2;
    case ExprKind::Binary: return binaryLevel(expr.binary.op);
    case ExprKind::Unary: return 7;
    // An "is" test stands between two operands and ranks with the comparisons; the other queries
    // are written as a call after a dot, so they need no parentheses.
    case ExprKind::TraitQuery: return expr.traitQuery.query == TraitQueryKind::Is ? 4 : kTopLevel;
    default: return kTopLevel;
    }
}

// Decides whether a word may be written without quotes. Only ASCII letters, digits and underscores
// pass; an empty word, a leading digit or a keyword fails.
bool isPlainWord(std::string_view word)
{
    if (word.empty() || (word[0] >= '0' && word[0] <= '9')) return false;
    for (const char c : word) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return !isKeyword(word);
}

// Checks each part between "::" as a word of its own. For "a::b" the first round tests "a" and
// drops three characters, the second tests "b" and ends. "a::" fails, because an empty part is
// left over.
bool isPlainPath(std::string_view name)
{
    if (name.empty()) return false;
    for (;;) {
        const size_t colons = name.find("::");
        if (!isPlainWord(name.substr(0, colons))) return false;
        if (colons == std::string_view::npos) return true;
        name.remove_prefix(colons + 2);
    }
}

// The fewest significant digits that read back as the same float, written
// positionally (1e20 prints as 100000000000000000000.0, not with the digits
// of its exact binary value), with ".0" when no point is written.
Status printFloat(TextWriter& out, float number)
{
    // The shortest form of a finite float takes at most a sign, nine digits, a point and a
    // four-character exponent, 15 characters in all.
    char scientific[32];
    const auto [end, error] = std::to_chars(scientific, scientific + sizeof scientific, number,
                                            std::chars_format::scientific);
    if (error != std::errc()) return Error::NoScriptForm;
    const std::string_view text(scientific, static_cast<size_t>(end - scientific));
    const size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c >= '0' && c <= '9') digits.push_back(c);
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus has to be skipped first.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    std::string positional = text[0] == '-' ? "-" : "";
    const int count = static_cast<int>(digits.size());
    // All digits lie before the point. 1200 arrives as 1.2e+03: digits "12", exponent 3, so two
    // zeros are added and 1200.0 comes out. Zero takes this branch too and prints as 0.0.
    if (exponent >= count - 1) {
        positional += digits + std::string(static_cast<size_t>(exponent - (count - 1)), '0') + ".0";
    } else if (exponent >= 0) {
        // The point falls among the digits: 12.5 has digits "125" and exponent 1, so two digits go
        // before it.
        positional += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                      digits.substr(static_cast<size_t>(exponent + 1));
    } else {
        // The number is below one: 0.025 has digits "25" and exponent -2, so one zero goes between
        // the point and the digits.
        positional += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return out.write(positional);
}

Status printLiteral(TextWriter& out, const Expr& expr)
{
    const auto sigil = static_cast<uint8_t>(expr.sigil);
    if (sigil != 0) {
        // Indexed by the sigil's value, so the order must match its enum. Zero means no prefix and
        // never gets here; the dash only fills that place.
        constexpr std::string_view letters = "-ledsatciwk";
        if (sigil >= letters.size()) return Error::NoScriptForm;
        QM_TRY(out.write("~"));
        QM_TRY(out.write(letters.substr(sigil, 1)));
    }
    const Value& value = expr.literal.value;
    switch (value.tag) {
    case ValueTag::Int: {
        char digits[16];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value.asInt());
        (void)error;
        return out.write({digits, static_cast<size_t>(end - digits)});
    }
    case ValueTag::Float: {
        const float number = value.asFloat();
        // to_chars would succeed on these and write a word such as "inf", so they must be stopped
        // before printFloat.
        if (!std::isfinite(number)) return Error::NoScriptForm;
        return printFloat(out, number);
    }
    case ValueTag::String: return printQuoted(out, value.asString());
    case ValueTag::Nil: return out.write("nil");
    case ValueTag::Bool: return out.write(value.asBool() ? "true" : "false");
    default: return Error::NoScriptForm;
    }
}

Status printAt(TextWriter& out, const Expr& expr, uint8_t minLevel, uint32_t depth);

// Both loops share `first`, so a comma also separates the last positional argument from the first
// named one, as in (1, x = 2). Arguments are asked for level 0, since the commas already keep them
// apart.
Status printArgsAt(TextWriter& out, const ExprList& positional, const List<NamedArg>& named, uint32_t depth)
{
    QM_TRY(out.write("("));
    bool first = true;
    for (const Expr* argument : positional) {
        if (!first) QM_TRY(out.write(", "));
        first = false;
        QM_TRY(printAt(out, *argument, 0, depth));
    }
    for (const NamedArg& argument : named) {
        if (!first) QM_TRY(out.write(", "));
        first = false;
        QM_TRY(out.write(argument.name));
        QM_TRY(out.write(" = "));
        QM_TRY(printAt(out, *argument.value, 0, depth));
    }
    return out.write(")");
}

Status printList(TextWriter& out, const ExprList& items, uint32_t depth)
{
    bool first = true;
    for (const Expr* item : items) {
        if (!first) QM_TRY(out.write(", "));
        first = false;
        QM_TRY(printAt(out, *item, 0, depth));
    }
    return success();
}

// Writes the node itself; printAt has already settled any parentheses around it. `depth` is the
// children's depth, as printAt has added one.
Status printNode(TextWriter& out, const Expr& expr, uint32_t depth)
{
    switch (expr.kind) {
    case ExprKind::Literal: return printLiteral(out, expr);
    case ExprKind::Local:
    case ExprKind::Assignment: return Error::NoScriptForm;
    case ExprKind::ClassicVar:
        QM_TRY(out.write(expr.classicVar.hasLocal ? "classic::maybe(" : "classic::name("));
        QM_TRY(printQuoted(out, expr.classicVar.text));
        return out.write(")");
    case ExprKind::Call:
        if (expr.call.isSuper) QM_TRY(out.write("super."));
        QM_TRY(out.write(expr.call.name));
        return printArgsAt(out, expr.call.args, expr.call.named, depth);
    case ExprKind::ClassicOp:
        QM_TRY(out.write("classic::"));
        QM_TRY(out.write(classic::opName(expr.classicOp.op)));
        return printArgsAt(out, expr.classicOp.args, {}, depth);
    case ExprKind::Unary:
        QM_TRY(out.write(expr.unary.op == UnaryOp::Minus ? "-" : "!"));
        return printAt(out, *expr.unary.operand, 7, depth);
    case ExprKind::Binary: {
        const uint8_t level = binaryLevel(expr.binary.op);
        // The left side is asked for the operator's own level and the right side for one more,
        // which keeps the grouping of equal operators: (a - b) - c prints as a - b - c, but a - (b
        // - c) has 5 against 6 on the right and keeps its parentheses.
        QM_TRY(printAt(out, *expr.binary.left, level, depth));
        QM_TRY(out.write(" "));
        QM_TRY(out.write(binarySign(expr.binary.op)));
        QM_TRY(out.write(" "));
        return printAt(out, *expr.binary.right, level + 1, depth);
    }
    case ExprKind::Logical: {
        const uint8_t level = expr.logical.isOr ? 1 : 2;
        // The same rule as for binary operators: in a and (b or c) the right side has 1 against 3
        // and is parenthesised, while a or b and c needs nothing.
        QM_TRY(printAt(out, *expr.logical.left, level, depth));
        QM_TRY(out.write(expr.logical.isOr ? " or " : " and "));
        return printAt(out, *expr.logical.right, level + 1, depth);
    }
    case ExprKind::SelfVar: return out.write(expr.selfVar.name);
    case ExprKind::Host: return out.write("host");
    case ExprKind::Self: return out.write("self");
    case ExprKind::Field:
        // Level 8 puts even a unary operand in parentheses: (-x).name would otherwise print as
        // -x.name, which negates the field instead.
        QM_TRY(printAt(out, *expr.field.object, 8, depth));
        QM_TRY(out.write("."));
        return out.write(expr.field.name);
    case ExprKind::Index:
        QM_TRY(printAt(out, *expr.index.object, 8, depth));
        QM_TRY(out.write("["));
        QM_TRY(printAt(out, *expr.index.index, 0, depth));
        return out.write("]");
    case ExprKind::List:
        QM_TRY(out.write("["));
        QM_TRY(printList(out, expr.list.items, depth));
        return out.write("]");
    case ExprKind::Map: {
        QM_TRY(out.write("{"));
        // Keys and values are separate lists; only the pairs that both can fill are printed.
        const uint32_t count = std::min(expr.map.keys.size(), expr.map.values.size());
        for (uint32_t i = 0; i < count; ++i) {
            if (i > 0) QM_TRY(out.write(", "));
            QM_TRY(printAt(out, *expr.map.keys[i], 0, depth));
            QM_TRY(out.write(": "));
            QM_TRY(printAt(out, *expr.map.values[i], 0, depth));
        }
        return out.write("}");
    }
    case ExprKind::ObjectByName:
        QM_TRY(out.write("@"));
        // A name that is not a plain path, say one with a space in it, is quoted so that it stays
        // in one piece.
        if (isPlainPath(expr.objectByName.name)) return out.write(expr.objectByName.name);
        return printQuoted(out, expr.objectByName.name);
    case ExprKind::MethodCall: {
        const MethodCall& call = *expr.methodCall.call;
        QM_TRY(printAt(out, *call.object, 8, depth));
        QM_TRY(out.write("."));
        QM_TRY(out.write(call.name));
        return printArgsAt(out, call.args, call.named, depth);
    }
    case ExprKind::Path: return out.write(expr.path.text);
    case ExprKind::TraitQuery: {
        const TraitQueryExpr& query = expr.traitQuery;
        if (query.query == TraitQueryKind::Is) {
            // Asking for 5 leaves a + b is T bare but prints (a < b) is T, since comparisons share
            // level 4 with "is".
            QM_TRY(printAt(out, *query.subject, 5, depth));
            QM_TRY(out.write(" is "));
            return out.write(query.traitName);
        }
        QM_TRY(printAt(out, *query.subject, 8, depth));
        QM_TRY(out.write(query.query == TraitQueryKind::As ? ".as(" : query.query == TraitQueryKind::Get ? ".get(" : ".all("));
        QM_TRY(out.write(query.traitName));
        return out.write(")");
    }
    }
    return Error::NoScriptForm;
}

Status printAt(TextWriter& out, const Expr& expr, uint8_t minLevel, uint32_t depth)
{
    // The outermost node has depth 0, so 256 nested nodes pass and the next one fails. Checking
    // before the recursion bounds the stack used.
    if (depth >= kMaxDepth) return Error::NoScriptForm;
    const bool parenthesised = levelOf(expr) < minLevel;
    if (parenthesised) QM_TRY(out.write("("));
    QM_TRY(printNode(out, expr, depth + 1));
    if (parenthesised) QM_TRY(out.write(")"));
    return success();
}

} // namespace

Status printExpr(TextWriter& out, const Expr& expr, uint8_t minLevel) { return printAt(out, expr, minLevel, 0); }

Status printArgs(TextWriter& out, const ExprList& positional, const List<NamedArg>& named)
{
    return printArgsAt(out, positional, named, 0);
}

// Copies runs of ordinary bytes in one write and breaks them only at an escape. `plain` marks
// where the unwritten run begins: for a"b, "a" is written at index 1, then the escape, and `plain`
// moves to 2 so that the last write gives "b". Other control bytes go out unchanged.
Status printQuoted(TextWriter& out, std::string_view text)
{
    QM_TRY(out.write("\""));
    size_t plain = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        std::string_view escape;
        switch (text[at]) {
        case '\n': escape = "\\n"; break;
        case '\t': escape = "\\t"; break;
        case '\\': escape = "\\\\"; break;
        case '"': escape = "\\\""; break;
        default: continue;
        }
        QM_TRY(out.write(text.substr(plain, at - plain)));
        QM_TRY(out.write(escape));
        plain = at + 1;
    }
    QM_TRY(out.write(text.substr(plain)));
    return out.write("\"");
}

} // namespace qm::syntax
