// Type names qualified as a reader of the module expects them, struct
// construction, and the check of data values (block values, defaults and the
// commands of scene and dialog blocks).
#include "script/checker/checker_context.h"

#include "script/values/arena.h"
#include "script/runtime/runtime_targets.h"

#include <string>

namespace qm::checker {

namespace {

// A miss gives an empty lookup instead of an error, so callers can test found() and go on to the
// next spelling of the name.
TypeLookup typeAt(const Checker& checker, std::string_view key)
{
    if (const TypeEntry* entry = checker.types.find(key)) return {entry->structure, entry->enumeration};
    return {};
}

std::string joinNames(const List<FieldDecl>& fields)
{
    std::string text;
    for (uint32_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text.append(", ");
        text.append(fields[i].name);
    }
    return text;
}

} // namespace

// A name with colons counts as fully qualified and is tried once, as written. A bare name is tried
// under the module's own path, then under its uses in written order, then as it stands. The first
// hit wins, so with module path a::b the type a::b::Foo hides a Foo from a use, and no ambiguity
// is reported. A null module leaves the bare lookup alone.
TypeLookup lookupQualified(const Checker& checker, const Decl* module, std::string_view name)
{
    if (checkutil::hasColons(name)) return typeAt(checker, name);
    std::string buffer;
    if (module) {
        if (!module->modulePath.empty())
            if (const TypeLookup hit = typeAt(checker, checkutil::join(buffer, module->modulePath, "::", name)); hit.found())
                return hit;
        for (const std::string_view use : module->uses)
            if (const TypeLookup hit = typeAt(checker, checkutil::under(buffer, use, name)); hit.found()) return hit;
    }
    return typeAt(checker, name);
}

// For block data a bare name gets one last try under foundation::. Because it comes last, a type
// that the module can already see wins over the foundation's type of the same name.
TypeLookup resolveType(const Checker& checker, const Decl* module, std::string_view name, bool blockData)
{
    const TypeLookup found = lookupQualified(checker, module, name);
    if (found.found() || !blockData || checkutil::hasColons(name)) return found;
    std::string buffer;
    return typeAt(checker, checkutil::join(buffer, "foundation", "::", name));
}

Result<const HostDecl*> checkRecord(CheckContext& context, std::string_view prefix, uint32_t line, const Expr& call,
                                    bool blockData)
{
    const std::string_view name = call.call.name;
    const TypeLookup found = resolveType(context.checker, context.module, name, blockData);
    // An unknown name is a success with a null structure, so the caller decides what that means.
    // checkData then leaves the call's target unset and still checks the arguments.
    if (!found.found()) return static_cast<const HostDecl*>(nullptr);
    if (found.enumeration) return context.fail(line, {prefix, name, " is an enum: write ", name, "::value"});
    const HostDecl& structure = *found.structure;
    if (!call.call.args.empty()) return context.fail(line, {prefix, name, ": a struct takes named fields (f = v)"});
    const List<NamedArg>& named = call.call.named;
    for (uint32_t i = 0; i < named.size(); ++i) {
        const std::string_view argument = named[i].name;
        // Looks back at earlier arguments only, so the repeat is what gets reported: in a, b, a
        // the failure comes at i = 2 against j = 0.
        for (uint32_t j = 0; j < i; ++j)
            if (named[j].name == argument) return context.fail(line, {prefix, name, ": ", argument, " given twice"});
        const FieldDecl* field = nullptr;
        for (const FieldDecl& candidate : structure.fields)
            if (candidate.name == argument) {
                field = &candidate;
                break;
            }
        if (!field) {
            const std::string fields = joinNames(structure.fields);
            return context.fail(line, {prefix, name, " takes ", fields});
        }
        const std::string place = std::string(prefix) + std::string(structure.name) + "." + std::string(argument);
        // The place text, such as Item.count, is a local string that dies with this pass of the
        // loop. checkTyped gets the arena copy, so a view of it stays valid afterwards.
        QM_TRY_ASSIGN(std::string_view kept, arena::copyText(context.arena, place));
        QM_TRY(checkTyped(context, field->typeText, kept, *named[i].value, blockData));
    }
    // Runs after the given fields were checked, so an unknown field or a bad value is reported
    // before a missing one. A field with a default may be left out.
    for (const FieldDecl& field : structure.fields) {
        if (field.defaultValue) continue;
        bool given = false;
        for (const NamedArg& argument : named) given = given || argument.name == field.name;
        if (!given) return context.fail(line, {prefix, name, " needs ", field.name});
    }
    return &structure;
}

// With data set, a call means struct construction; without it, the outermost call is a command
// whose arguments are data. The recursive calls all pass true, so a command can stand only at the
// top. The first failure ends the walk.
Error checkData(CheckContext& context, const Expr& value, bool data)
{
    if (value.sigil != SigilKind::None) return checkSigil(context, value);
    switch (value.kind) {
    case ExprKind::Unary: {
        const Expr* operand = value.unary.operand;
        // Peels nested unary operators in a loop, checking the sigils on the way down. The
        // innermost operand's own sigil is left to the recursive call below.
        while (operand->kind == ExprKind::Unary) {
            if (operand->sigil != SigilKind::None)
                QM_TRY(checkSigil(context, *operand));
            operand = operand->unary.operand;
        }
        return checkData(context, *operand, true);
    }
    case ExprKind::Call: {
        const CallExpr& call = value.call;
        if (data) {
            QM_TRY_ASSIGN(const HostDecl* structure, checkRecord(context, {}, value.line, value, true));
            if (structure && call.target) *call.target = targets::record(structure);
            // checkRecord already refuses positional arguments for a known struct, so this catches
            // calls whose name matched no type.
            if (!call.args.empty()) return context.fail(value.line, {call.name, ": a record takes named fields (f = v)"});
        } else {
            for (const Expr* argument : call.args)
                QM_TRY(checkData(context, *argument, true));
        }
        for (const NamedArg& argument : call.named)
            QM_TRY(checkData(context, *argument.value, true));
        return Error::None;
    }
    case ExprKind::Path: {
        const std::string_view text = value.path.text;
        // Splits at the last separator, so a::Color::Red gives the type a::Color and the value
        // Red.
        const size_t colons = text.rfind("::");
        if (colons == std::string_view::npos) return Error::None;
        // Blocks are tried before enums, so a path that names an existing block is accepted
        // without looking at its prefix.
        if (blockExists(context.checker, context.module, text, {})) return Error::None;
        const TypeLookup prefix = resolveType(context.checker, context.module, text.substr(0, colons), true);
        if (prefix.enumeration) {
            const std::string_view name = text.substr(colons + 2);
            for (const EnumValue& candidate : prefix.enumeration->values)
                if (candidate.name == name) return Error::None;
            return context.fail(value.line, {prefix.enumeration->name, " has no value ", name});
        }
        return context.fail(value.line, {"no block ", text});
    }
    case ExprKind::List:
        for (const Expr* item : value.list.items)
            QM_TRY(checkData(context, *item, true));
        return Error::None;
    default: return Error::None;
    }
}

} // namespace qm::checker
