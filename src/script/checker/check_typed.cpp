// Values against declared types: built-in types, "character", list types,
// enums and structs, by the shape of the written expression.
#include "script/checker/checker_context.h"

#include "script/values/arena.h"

#include <string>

namespace qm::checker {

namespace {


// The type as messages show it: in block data without "foundation::".
std::string typeText(std::string_view type, bool blockData)
{
    std::string text(type);
    if (!blockData) return text;
    constexpr std::string_view kFoundationPrefix = "foundation::";
    // The search resumes at the same position, because the erase has moved the following text
    // there. "list<foundation::T>" becomes "list<T>".
    for (size_t at = text.find(kFoundationPrefix); at != std::string::npos; at = text.find(kFoundationPrefix, at))
        text.erase(at, kFoundationPrefix.size());
    return text;
}

bool isValueOf(const EnumDecl& enumeration, std::string_view name)
{
    for (const EnumValue& value : enumeration.values)
        if (value.name == name) return true;
    return false;
}

// Whether a literal suits a built-in type; a type that is none of them is not checked.
std::optional<bool> builtInAccepts(std::string_view type, const Value& literal)
{
    // Three answers are possible: true, false, and empty for a type that isn't built in. run
    // refuses only on false, so nil passes for the five built-in types and is not judged for
    // others.
    if (literal.isNil()) {
        if (type == "int" || type == "float" || type == "string" || type == "object" || type == "bool") return true;
        return std::nullopt;
    }
    // The rules are one-way: an int field takes a bool and a float field takes an int, but a bool
    // field takes no int and an int field no float.
    if (type == "int") return literal.isInt() || literal.isBool();
    if (type == "float") return literal.isInt() || literal.isFloat();
    if (type == "string" || type == "object") return literal.isString();
    if (type == "bool") return literal.isBool();
    return std::nullopt;
}

// Judges one written value against one type by the kind of expression. Kinds whose value can't be
// told from the text, such as most calls, pass without an error, so a result of None doesn't prove
// that the types agree. The object borrows its text and expression and must not outlive them.
class TypedCheck {
public:
    TypedCheck(CheckContext& context, std::string_view place, const Expr& value, bool blockData)
        : context_(context), place_(place), value_(value), blockData_(blockData)
    {
    }

    // "list<" and "character" are handled before any lookup, so a declared type of that name can't
    // replace them. Enums and structs come next, and only literals are held against the built-in
    // types. An empty type or "any" accepts everything.
    Error run(std::string_view type)
    {
        if (type.empty() || type == "any") return Error::None;
        if (type.starts_with("list<")) return list(type);
        if (type == "character") return character();
        const TypeLookup found = resolveType(context_.checker, context_.module, type, blockData_);
        if (found.enumeration) return enumeration(*found.enumeration);
        if (found.structure) return structure(*found.structure);
        if (value_.kind == ExprKind::Literal)
            if (const std::optional<bool> accepted = builtInAccepts(type, value_.literal.value); accepted && !*accepted)
                return expected(type);
        return Error::None;
    }

private:
    Error fail(std::initializer_list<std::string_view> parts) { return context_.fail(value_.line, parts); }
    Error expected(std::string_view type) { return fail({place_, ": expected ", type}); }
    Error expectedNot(std::string_view type, std::string_view name) { return fail({place_, ": expected ", type, ", not ", name}); }
    Error hasNoValue(std::string_view enumName, std::string_view name)
    {
        return fail({place_, ": ", enumName, " has no value ", name});
    }
    Error writeEnumValue(std::string_view enumName, std::string_view name)
    {
        return fail({place_, ": write ", enumName, "::", name});
    }

    Error list(std::string_view type)
    {
        const std::string shown = typeText(type, blockData_);
        switch (value_.kind) {
        case ExprKind::Literal:
            return value_.literal.value.isNil() ? Error::None : expected(shown);
        case ExprKind::List: {
            // Drops the five characters of "list<" and the closing one: "list<int>" has 9, so 3
            // are kept from position 5, giving "int". "list<list<int>>" gives "list<int>", which
            // the recursion unwraps again.
            const std::string_view element = type.substr(5, type.size() - 6);
            // Each item goes back through checkTyped with the same place text but reports its own
            // line. The first refused item ends the check.
            for (const Expr* item : value_.list.items)
                QM_TRY(checkTyped(context_, element, place_, *item, blockData_));
            return Error::None;
        }
        // A call that names a known type builds a value of that type, not a list. Other calls are
        // left alone, as their result isn't known here.
        case ExprKind::Call:
            if (resolveType(context_.checker, context_.module, value_.call.name, blockData_).found())
                return expectedNot(shown, value_.call.name);
            return Error::None;
        default: return Error::None;
        }
    }

    Error character()
    {
        const std::string notCharacter = std::string(": expected character (~c\"") + std::string(kEllipsis) + "\")";
        switch (value_.kind) {
        case ExprKind::Literal:
            // A string alone is not enough: it must carry the character sigil. Nil is accepted.
            if (value_.literal.value.isNil() ||
                (value_.literal.value.isString() && value_.sigil == SigilKind::Character))
                return Error::None;
            return fail({place_, notCharacter});
        case ExprKind::List:
        case ExprKind::Map: return fail({place_, notCharacter});
        case ExprKind::Path: {
            // Block data may also name a fighter block instead of writing a character literal.
            // Outside block data every path is refused here.
            constexpr std::string_view kFighter[] = {"fighter"};
            if (blockData_ && blockExists(context_.checker, context_.module, value_.path.text, kFighter))
                return Error::None;
            return fail({place_, notCharacter, ", not ", value_.path.text});
        }
        default: return Error::None;
        }
    }

    Error enumeration(const EnumDecl& declared)
    {
        switch (value_.kind) {
        case ExprKind::Literal: {
            const Value& literal = value_.literal.value;
            if (literal.isNil()) return Error::None;
            // An integer passes only if the enum's first value has an explicit number; the integer
            // itself isn't compared with the values. The empty test keeps values[0] valid.
            if (literal.isInt())
                return !declared.values.empty() && declared.values[0].hasValue ? Error::None : expected(declared.name);
            if (literal.isString())
                return isValueOf(declared, literal.asString()) ? Error::None
                                                              : hasNoValue(declared.name, literal.asString());
            return expected(declared.name);
        }
        // A self variable named like one of the enum's values is refused, and the message gives
        // the qualified spelling. Any other self variable passes.
        case ExprKind::SelfVar:
            return isValueOf(declared, value_.selfVar.name) ? writeEnumValue(declared.name, value_.selfVar.name)
                                                           : Error::None;
        case ExprKind::Path: {
            const std::string_view path = value_.path.text;
            // The last "::" separates type from value, so "a::B::c" is read as value c of a::B.
            const size_t colons = path.rfind("::");
            if (colons != std::string_view::npos) {
                const TypeLookup prefix = resolveType(context_.checker, context_.module, path.substr(0, colons), blockData_);
                // Compares declarations, not names, so an enum of the same name from another
                // module is refused, as is a prefix that resolves to no enum.
                if (prefix.enumeration != &declared) return expectedNot(declared.name, path);
                const std::string_view name = path.substr(colons + 2);
                return isValueOf(declared, name) ? Error::None : hasNoValue(declared.name, name);
            }
            // A bare name is read as a value only in block data; elsewhere it must be qualified
            // with the enum's name.
            if (!blockData_) return writeEnumValue(declared.name, path);
            return isValueOf(declared, path) ? Error::None : hasNoValue(declared.name, path);
        }
        default: return Error::None;
        }
    }

    Error structure(const HostDecl& declared)
    {
        switch (value_.kind) {
        case ExprKind::Literal: return value_.literal.value.isNil() ? Error::None : expected(declared.name);
        case ExprKind::List: return fail({place_, ": expected ", declared.name, ", not a list"});
        case ExprKind::Call: {
            const std::string_view name = value_.call.name;
            // In block data the struct's own name is accepted without a lookup, so it works even
            // where the module couldn't resolve it. Otherwise the name must lead to this very
            // declaration.
            if (!(blockData_ && name == declared.name)) {
                const TypeLookup found = resolveType(context_.checker, context_.module, name, blockData_);
                if (!found.found()) {
                    if (blockData_ && value_.call.args.empty())
                        return fail({place_, ": expected ", declared.name, "(", kEllipsis, "), not ", name, "(",
                                     kEllipsis, ")"});
                    return Error::None;
                }
                if (found.structure != &declared) return expectedNot(declared.name, name);
            }
            QM_TRY_ASSIGN(std::string_view prefix, arena::concat(context_.arena, {place_, ": "}));
            // checkRecord validates the fields, with the place as the prefix for its messages.
            // Only its error matters here; the declaration it returns is dropped.
            Result<const HostDecl*> checked = checkRecord(context_, prefix, value_.line, value_, blockData_);
            return checked ? Error::None : checked.error();
        }
        default: return Error::None;
        }
    }

    CheckContext& context_;
    std::string_view place_;
    const Expr& value_;
    bool blockData_;
};

} // namespace

// Also the way back in for list items, each of which gets a fresh TypedCheck with the element
// type.
Error checkTyped(CheckContext& context, std::string_view typeText, std::string_view place, const Expr& value,
                 bool blockData)
{
    return TypedCheck(context, place, value, blockData).run(typeText);
}

} // namespace qm::checker
