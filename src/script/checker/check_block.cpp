// Data blocks: the kind, the archetype, import lines, the block's own
// variables, engine fields against the schema, attachments of components with
// their parameters, nested blocks and commands; and sigil string literals.
#include "script/checker/checker_context.h"

#include "script/values/arena.h"
#include "script/checker/messages.h"

#include <algorithm>
#include <string>

namespace qm::checker {

namespace {

// These lists say which block kinds a reference of each sigil may name. A level reference, for
// example, may also name a battle.
constexpr std::string_view kLevelKinds[] = {"level", "battle"};
constexpr std::string_view kSceneKinds[] = {"scene"};
constexpr std::string_view kDialogKinds[] = {"dialog"};
// Serves two uses: character references, and the archetype of a fighter, which may therefore be a
// hero.
constexpr std::string_view kCharacterKinds[] = {"fighter", "hero"};
constexpr std::string_view kItemKinds[] = {"item"};
constexpr std::string_view kWeaponKinds[] = {"weapon"};
constexpr std::string_view kLookKinds[] = {"look"};

// Indexed by the numeric value of SigilKind in sigilName, so the order must follow that enum.
constexpr std::string_view kSigilNames[] = {"none",  "level",     "scene", "dialog", "sound", "asset",
                                           "text",  "character", "item",  "weapon", "look"};

// Indexed by the numeric value of TypeKind; valueKind limits the index to 5, so later values read
// as "any".
constexpr std::string_view kTypeKindNames[] = {"int", "float", "string", "object", "bool", "any"};

// A field name that is refused, with the advice that follows it in the error message.
struct RetiredField {
    std::string_view name;
    std::string_view hint;
};
constexpr RetiredField kRetiredProfileFields[] = {
    {"scoring", "a profile scores by its own fields (weapons, follow_lock, score, wakeful, near); share them by its "
                "base: ai_profile x : a"},
    {"scoring_rules",
     "write its fields in the profile: weapons = by_health; follow_lock = false; score = ai_scoring::Avenge;"},
    {"generic_ai", "a fighter names its profile: ai_profile = ai::x;"},
};

// Checks one block against the schema, when the host gives one, and against the names known to the
// checker. Nested blocks go back through checkBlock with the same context, so anything changed in
// the context must be restored before returning.
class BlockCheck {
public:
    BlockCheck(CheckContext& context, const Block& block) : context_(context), block_(block) {}

    Error run()
    {
        // The schema hook is optional. Without it neither the block kind nor the field names are
        // looked up, and ask() must not be called.
        const bool schema = context_.hooks.blockFieldInfo != nullptr;
        // An empty field name asks about the block kind alone.
        if (schema && ask({}).code == FieldInfo::NoSuchKind)
            return context_.fail(block_.line, {"unknown block kind ", block_.kind});
        QM_TRY(archetype());
        // Import lines are checked ahead of the variables and fields; assignment() meets the same
        // lines again and lets them through.
        for (const BlockField& field : block_.assignments)
            if (field.name == "same_as" && field.value->kind == ExprKind::Path)
                QM_TRY(importLine(*field.value));
        for (const FieldDecl& variable : block_.variables) {
            // A variable may not share a name with an engine field of the block kind, as an
            // assignment to that name would have two meanings.
            if (schema && ask(variable.name).code == FieldInfo::EngineField)
                return context_.fail(variable.line,
                                     {block_.kind, " has field ", variable.name, ": no var of that name"});
            if (variable.defaultValue)
                QM_TRY(checkData(context_, *variable.defaultValue, true));
        }
        for (const BlockField& field : block_.assignments)
            QM_TRY(assignment(field));
        for (const AttachDecl& attachment : block_.attachments)
            QM_TRY(attach(attachment));
        for (const Block& child : block_.children)
            QM_TRY(checkBlock(context_, child));
        for (const Expr* command : block_.commands)
            QM_TRY(checkData(context_, *command, false));
        return Error::None;
    }

private:
    FieldInfo ask(std::string_view field) const
    {
        return context_.hooks.blockFieldInfo(context_.hooks.context, block_.kind, field);
    }

    // A block without an archetype passes. Otherwise the archetype must be a block of the same
    // kind, except that a fighter may also build on a hero.
    Error archetype()
    {
        if (block_.archetype.empty()) return Error::None;
        const std::string_view own[] = {block_.kind};
        const std::span<const std::string_view> kinds =
            block_.kind == "fighter" ? std::span<const std::string_view>(kCharacterKinds) : std::span<const std::string_view>(own);
        if (blockExists(context_.checker, context_.module, block_.archetype, kinds)) return Error::None;
        return context_.fail(block_.line, {"no ", block_.kind, " ", block_.archetype});
    }

    // Resolves "import path" or "import path<kind>" to exactly one block. It gathers the kinds of
    // all blocks that have the path, as written and inside the current module, and refuses both
    // none and several.
    Error importLine(const Expr& value)
    {
        const std::string_view text = value.path.text;
        std::string_view path = text;
        std::string_view filter;
        bool filtered = false;
        // Splits off the kind. In "a::b<level>" the bracket opens at 4 and the size is 11, so the
        // path is "a::b" and the filter is the 11 - 4 - 2 = 5 characters of "level".
        if (text.size() >= 3 && text.ends_with(">")) {
            const size_t open = text.rfind('<');
            if (open != std::string_view::npos) {
                path = text.substr(0, open);
                filter = text.substr(open + 1, text.size() - open - 2);
                filtered = true;
            }
        }
        const std::string_view modulePath = context_.modulePath();
        std::string ownBuffer;
        const std::string_view own = checkutil::under(ownBuffer, modulePath, block_.name);
        std::vector<std::string_view> kinds;
        const auto collect = [&](std::string_view name) {
            // The blocks of one name form a chain of indices into blockKindNodes, ended by
            // UINT32_MAX, which also stands for a name not found.
            const uint32_t* head = context_.checker.blocksByName.find(name);
            for (uint32_t node = head ? *head : UINT32_MAX; node != UINT32_MAX;
                 node = context_.checker.blockKindNodes[node].next) {
                const std::string_view kind = context_.checker.blockKindNodes[node].kind;
                // A block does not count as its own import. Another block of the same path but a
                // different kind does, so a fighter can import the level that shares its name.
                if (kind == block_.kind && name == own) continue;
                if (filtered && kind != filter) continue;
                kinds.push_back(kind);
            }
        };
        collect(path);
        std::string qualifiedBuffer;
        // Both readings of the path feed one list, so a match in each makes the import ambiguous;
        // neither takes precedence.
        if (!modulePath.empty()) collect(checkutil::join(qualifiedBuffer, modulePath, "::", path));
        if (kinds.size() == 1) return Error::None;
        if (kinds.empty())
            return context_.fail(value.line, {"import ", text, ": no ", filtered ? filter : "block", " there"});
        // Sorting makes the message independent of the chain order. For a level and a fighter at x
        // it names the fighter first and suggests "import x<fighter>;". Of three or more kinds
        // only the first two are shown.
        std::sort(kinds.begin(), kinds.end());
        return context_.fail(value.line, {"import ", path, ": a ", kinds[0], " and a ", kinds[1],
                                          " have this path, name one: import ", path, "<", kinds[0], ">;"});
    }

    // Asks the schema first, then applies the rules for import lines and profiles, and leaves the
    // rest to checkData. An unknown field is an error only when the schema hook is there to say
    // so.
    Error assignment(const BlockField& field)
    {
        const Expr& value = *field.value;
        if (context_.hooks.blockFieldInfo) {
            const FieldInfo info = ask(field.name);
            if (info.code == FieldInfo::NoSuchField)
                return context_.fail(value.line, {block_.kind, " has no field ", field.name});
            if (info.code == FieldInfo::EngineField) {
                QM_TRY(engineField(info, value));
                // A free-form field needs no more than its sigils checked; other engine fields go
                // on to the checks below.
                if (info.freeForm) return checkSigils(context_, value);
            }
        }
        // run() has already resolved this line through importLine, and its path is not an ordinary
        // value.
        if (field.name == "same_as" && value.kind == ExprKind::Path) return Error::None;
        if (block_.kind == "ai_profile") {
            for (const RetiredField& retired : kRetiredProfileFields)
                if (field.name == retired.name)
                    return context_.fail(value.line, {"ai_profile has no ", field.name, ": ", retired.hint});
            if (field.name == "score") {
                if (value.kind != ExprKind::Path)
                    return context_.fail(value.line, {"score: expected a component (score = ai_scoring::Avenge)"});
                // A failed lookup and a component that does not exist are separate results, so the
                // error is passed on before the pointer is tested.
                const names::ComponentLookup found =
                    names::resolveRef(context_.checker, context_.arena, context_.module, value.path.text);
                QM_TRY(found.error);
                if (!found.component) return context_.fail(value.line, {"score: no component ", value.path.text});
                return Error::None;
            }
        }
        return checkData(context_, value, true);
    }

    // Uses the most exact description the schema gives: a script type if there is one, else the
    // validator, else the plain value kind. Only one of the three is applied.
    Error engineField(const FieldInfo& info, const Expr& value)
    {
        if (!info.typeText.empty()) {
            // Adds the foundation namespace to the type, inside the brackets for a list:
            // "list<Item>" becomes "list<foundation::Item>", where substr(5) keeps "Item>" with
            // its closing bracket.
            std::string type = info.typeText.starts_with("list<")
                                   ? "list<foundation::" + std::string(info.typeText.substr(5))
                                   : "foundation::" + std::string(info.typeText);
            // The string is local to this block, so the type is copied to the arena and the check
            // gets a view that outlives the call.
            QM_TRY_ASSIGN(std::string_view kept, arena::copyText(context_.arena, type));
            return checkTyped(context_, kept, info.label, value, true);
        }
        if (info.validator) {
            // A validator answers with a message when it refuses the value and with nothing when
            // it accepts.
            if (const std::optional<std::string_view> message = info.validator(value))
                return context_.fail(value.line, {info.label, ": ", *message});
            return Error::None;
        }
        return valueKind(info, value);
    }

    // Judges a value by its written form, without evaluating it. Literals are matched by type, an
    // object by name suits string and object fields, and a path must name an existing block.
    Error valueKind(const FieldInfo& info, const Expr& written)
    {
        const std::string_view kindName = kTypeKindNames[std::min<size_t>(static_cast<size_t>(info.valueKind), 5)];
        const auto rejected = [&] { return context_.fail(written.line, {info.label, ": expected ", kindName}); };
        const Expr* value = &written;
        bool negated = false;
        // Takes off a single minus sign and remembers it. A second one leaves another unary
        // expression, which the switch below refuses.
        if (value->kind == ExprKind::Unary) {
            if (value->unary.op != UnaryOp::Minus) return rejected();
            value = value->unary.operand;
            negated = true;
        }
        const TypeKind kind = info.valueKind;
        switch (value->kind) {
        case ExprKind::Literal: {
            const Value& literal = value->literal.value;
            bool accepted = false;
            switch (kind) {
            // The allowances are one-sided: an int field takes a bool and a float field takes an
            // int, but a bool field takes only a bool.
            case TypeKind::Int: accepted = literal.isInt() || literal.isBool(); break;
            case TypeKind::Float: accepted = literal.isInt() || literal.isFloat(); break;
            case TypeKind::String:
            case TypeKind::Object:
                // Nil means no reference, so it is accepted only where the field refers to
                // something through a sigil. A string with a minus sign is refused.
                accepted = (literal.isString() && !negated) || (literal.isNil() && info.sigil != SigilKind::None);
                break;
            case TypeKind::Bool: accepted = literal.isBool(); break;
            case TypeKind::Other: accepted = !(literal.isString() && negated); break;
            }
            return accepted ? Error::None : rejected();
        }
        case ExprKind::ObjectByName:
            return kind == TypeKind::String || kind == TypeKind::Object ? Error::None : rejected();
        case ExprKind::Path:
            // A bare path has a meaning only in a field with a sigil, which decides the block
            // kinds to search.
            if (info.sigil == SigilKind::None) return rejected();
            if (blockExists(context_.checker, context_.module, value->path.text, sigilBlockKinds(info.sigil)))
                return Error::None;
            return context_.fail(written.line, {info.label, ": no ", sigilName(info.sigil), " ", value->path.text});
        default: return rejected();
        }
    }

    // Finds the component and checks each named argument against the parameter of that name.
    // Parameters the attachment leaves out are not reported.
    Error attach(const AttachDecl& attachment)
    {
        const names::ComponentLookup found =
            names::resolveRef(context_.checker, context_.arena, context_.module, attachment.componentPath);
        QM_TRY(found.error);
        if (!found.component) {
            QM_TRY_ASSIGN(std::string_view message, messages::noComponent(context_.arena, attachment.componentPath));
            return context_.fail(attachment.line, {message});
        }
        const ComponentDecl& component = *found.component;
        // Starts from the component's own fields and prefers the merged list, which adds the
        // params of its traits. That list exists only once ComponentCheck::run has recorded the
        // component.
        std::span<const FieldDecl> parameters = component.fields.span();
        if (const auto info = context_.checker.componentInfo.find(&component);
            info != context_.checker.componentInfo.end())
            parameters = info->second.fields;
        for (const NamedArg& argument : attachment.args) {
            const FieldDecl* parameter = nullptr;
            // Variables are passed over, so an argument that names one gets the same message as an
            // unknown parameter.
            for (const FieldDecl& candidate : parameters)
                if (candidate.name == argument.name && !candidate.isVariable) {
                    parameter = &candidate;
                    break;
                }
            if (!parameter) {
                QM_TRY_ASSIGN(std::string_view message,
                              messages::hasNoParam(context_.arena, attachment.componentPath, argument.name));
                return context_.fail(attachment.line, {message});
            }
            // The argument's type names are read in the component's own module.
            const Decl* saved = context_.module;
            if (const Decl* declaring = context_.checker.declOf(component)) context_.module = declaring;
            // The lambda catches the early return of QM_TRY, so that the module is put back below
            // after a failure too.
            const Error error = [&]() -> Error {
                QM_TRY(checkTyped(context_, parameter->typeText, argument.name, *argument.value, true));
                return checkData(context_, *argument.value, true);
            }();
            context_.module = saved;
            QM_TRY(error);
        }
        return Error::None;
    }

    CheckContext& context_;
    const Block& block_;
};

} // namespace

// Sigils that do not name blocks, such as sound, asset and text, get an empty list. The spans
// point at constant tables and stay valid for the whole run.
std::span<const std::string_view> sigilBlockKinds(SigilKind kind)
{
    switch (kind) {
    case SigilKind::Level: return kLevelKinds;
    case SigilKind::Scene: return kSceneKinds;
    case SigilKind::Dialog: return kDialogKinds;
    case SigilKind::Character: return kCharacterKinds;
    case SigilKind::Item: return kItemKinds;
    case SigilKind::Weapon: return kWeaponKinds;
    case SigilKind::Look: return kLookKinds;
    default: return {};
    }
}

// A value beyond the table reads as "none" instead of indexing past its end.
std::string_view sigilName(SigilKind kind)
{
    const auto index = static_cast<size_t>(kind);
    return index < std::size(kSigilNames) ? kSigilNames[index] : std::string_view("none");
}

// Each block gets a BlockCheck of its own, while the context is shared down the nesting.
Error checkBlock(CheckContext& context, const Block& block) { return BlockCheck(context, block).run(); }

// Checks that a string literal with a sigil names something that exists. Any other expression
// passes, which lets checkSigils call this for whatever carries a sigil.
Error checkSigil(CheckContext& context, const Expr& literal)
{
    if (literal.kind != ExprKind::Literal || !literal.literal.value.isString()) return Error::None;
    const std::string_view name = literal.literal.value.asString();
    // Blocks in the scripts are searched first; the host is asked only when none matches.
    if (blockExists(context.checker, context.module, name, sigilBlockKinds(literal.sigil))) return Error::None;
    if (context.hooks.assetExists) {
        const AssetAnswer answer = context.hooks.assetExists(context.hooks.context, literal.sigil, name);
        // The name is refused only on a definite no. Without the hook, or when the host gives no
        // answer, it passes.
        if (answer.answered && !answer.present)
            return context.fail(literal.line, {"no ", sigilName(literal.sigil), " ", name});
    }
    return Error::None;
}

// Checks the value itself and then descends into call arguments, positional before named, and list
// items, stopping at the first error. A list of calls is therefore followed down to the literals
// inside.
Error checkSigils(CheckContext& context, const Expr& value)
{
    if (value.sigil != SigilKind::None)
        QM_TRY(checkSigil(context, value));
    if (value.kind == ExprKind::Call) {
        for (const Expr* argument : value.call.args)
            QM_TRY(checkSigils(context, *argument));
        for (const NamedArg& argument : value.call.named)
            QM_TRY(checkSigils(context, *argument.value));
    } else if (value.kind == ExprKind::List) {
        for (const Expr* item : value.list.items)
            QM_TRY(checkSigils(context, *item));
    }
    return Error::None;
}

} // namespace qm::checker
