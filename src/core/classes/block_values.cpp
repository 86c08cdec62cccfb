/*
 * Writes one block into one object in a single pass. A writer built for the call first declares
 * the block's variables, then stores its items, then attaches the block's own code and finally its
 * attach entries. Values are evaluated through one shared call frame whose self is the object, and
 * they reach their slots through the same conversion step. The checker supplies enum types, module
 * names and components, and without one, paths stay plain text and nothing can be attached. The
 * first error stops the pass, leaving earlier writes in place.
 */
#include "core/classes/block_values.h"

#include "core/schema/block_lookup.h"
#include "core/classes/component_attach.h"
#include "core/schema/kind_field.h"
#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/checker/checker.h"

#include <vector>

namespace qm::world {
namespace {

constexpr size_t kCodeKeyBuffer = 512;

// The enum value of that exact name that carries a number.
std::optional<int32_t> enumNumber(const EnumDecl& enumeration, std::string_view name)
{
    // A value without a number is passed over even when its name matches, so the caller falls back
    // to keeping the path as text.
    for (const EnumValue& value : enumeration.values)
        if (value.hasValue && value.name == name) return value.value;
    return std::nullopt;
}

// The text without a leading "<module>::" when the module is one the
// runtime knows; no copy.
std::string_view stripModule(const Checker* checker, std::string_view text)
{
    // Only the first segment is tested and at most one is removed: with "a" a known module,
    // "a::b::C" becomes "b::C". The result views the caller's text and lives no longer than it.
    const size_t colons = text.find("::");
    if (!checker || colons == std::string_view::npos) return text;
    return checker->namespaces.contains(text.substr(0, colons)) ? text.substr(colons + 2) : text;
}

class BlockWriter {
public:
    BlockWriter(World& world, Object& object, const Decl& decl, const Block& block, BlockSource source)
        : world_(world), runtime_(world.runtime), object_(object), decl_(decl), block_(block),
          checker_(blocks::checkerOf(world.runtime)), source_(source)
    {
        frame_.self = &object;
        frame_.line = block.line;
    }

    Error run()
    {
        // The order matters: an item that names a declared variable is written after that
        // variable's default, and components are attached once the object holds the block's
        // values.
        for (const FieldDecl& variable : block_.variables) QM_TRY(declare(variable));
        for (const BlockField& item : block_.assignments) QM_TRY(writeItem(item));
        QM_TRY(attachOwnCode());
        for (const AttachDecl& entry : block_.attachments) QM_TRY(attachEntry(entry));
        return Error::None;
    }

private:
    Error declare(const FieldDecl& variable)
    {
        // The slot exists with its kind's zero value before the default is evaluated, so a
        // declaration without a default, or with one that fails, still leaves a variable behind.
        QM_TRY_ASSIGN(VarSlot * slot, putLowered(variable.name, variable.type));
        if (!variable.defaultValue) return Error::None;
        frame_.line = variable.line;
        QM_TRY_ASSIGN(const Value value, runtime_.eval(frame_, *variable.defaultValue));
        return storeConverted(runtime_, *slot, value);
    }

    Error writeItem(const BlockField& item)
    {
        FieldInfo field;
        if (world_.rules.projectRules()) {
            field = engineField(item);
            // An engine field that has a validator is not stored as a variable at all; its
            // expression is not even evaluated.
            if (field.code == FieldInfo::EngineField && field.validator) return Error::None;
        }
        // Outside the project rules, or for a name the schema does not know as an engine field,
        // the slot gets kind Other and a path is not tried as an enum name.
        const bool known = field.code == FieldInfo::EngineField;
        const TypeKind kind = known ? field.valueKind : TypeKind::Other;
        Value value;
        if (item.value->kind == ExprKind::Path) {
            value = pathValue(item.value->path.text, known ? field.typeText : std::string_view());
        } else {
            frame_.line = item.value->line;
            QM_TRY_ASSIGN(value, runtime_.eval(frame_, *item.value));
        }
        // The slot is requested only after the value is ready, so a failing expression leaves the
        // object's variable as it was.
        QM_TRY_ASSIGN(VarSlot * slot, putLowered(item.name, kind));
        return storeConverted(runtime_, *slot, value);
    }

    // The item's field in the schema of the block's kind; remembered for a
    // block of the modules, whose items stay where they are while the
    // checker lives.
    FieldInfo engineField(const BlockField& item)
    {
        // The memo is keyed by the item's address. A block made for a single write may be gone
        // afterwards and its address reused, so such blocks are looked up afresh each time.
        if (source_ != BlockSource::Modules || !checker_) return natives::kindField(block_.kind, item.name);
        ArchetypeMemo& memo = *world_.archetypeMemo;
        // This has to come before the lookup: remembered addresses mean something only for this
        // checker and its present set of blocks.
        memo.keepFor(checker_, checker_->blockKeys.size());
        if (const auto found = memo.fields.find(&item); found != memo.fields.end()) return found->second;
        const FieldInfo field = natives::kindField(block_.kind, item.name);
        memo.fields.emplace(&item, field);
        return field;
    }

    Value pathValue(std::string_view path, std::string_view typeText) const
    {
        // For a field of type "Color" the key is "foundation::Color", and a path "Color::Red" is
        // then looked up as "Red" and stored as its number. When the key does not fit the buffer,
        // or the type, the enum or the numbered value is not found, the path falls through to
        // text.
        if (!typeText.empty() && checker_) {
            char key[kCodeKeyBuffer];
            if (const Result<std::string_view> written = names::concatBuf(key, "foundation::", typeText)) {
                const TypeEntry* type = checker_->types.find(*written);
                if (type && type->enumeration) {
                    const std::optional<size_t> colons = names::lastColons(path);
                    const std::string_view last = colons ? path.substr(*colons + 2) : path;
                    if (const std::optional<int32_t> number = enumNumber(*type->enumeration, last))
                        return Value::ofInt(*number);
                }
            }
        }
        return Value::ofString(stripModule(checker_, path));
    }

    Error attachOwnCode()
    {
        const ComponentDecl* own = block_.component;
        if (!own) return Error::None;
        frame_.line = block_.line;
        char buffer[kCodeKeyBuffer];
        // The full key is built in two steps, since each call joins two parts: "a::b" gives
        // "a::b::", then "a::b::Name". Without a module path the bare name is the key.
        const Result<std::string_view> key = own->modulePath.empty()
                                                 ? Result<std::string_view>(own->name)
                                                 : names::concatBuf(buffer, own->modulePath, "::");
        const ComponentDecl* const* linked = nullptr;
        if (key && checker_) {
            char full[kCodeKeyBuffer];
            const Result<std::string_view> whole =
                own->modulePath.empty() ? key : names::concatBuf(full, *key, own->name);
            if (whole) linked = checker_->components.find(*whole);
        }
        // Comparing addresses makes sure that the component linked under this key is the block's
        // own declaration and not another of the same name. A missing checker or a key too long
        // for the buffer ends here as well.
        if (!linked || *linked != own) return runtime_.failWith(frame_, {block_.name, ": its code did not link"});
        return attachComponent(world_, object_, *own, {}).error();
    }

    Error attachEntry(const AttachDecl& entry)
    {
        frame_.line = entry.line;
        const names::ComponentLookup found =
            checker_ ? names::resolveRef(*checker_, runtime_.worldArena(), &decl_, entry.componentPath)
                     : names::ComponentLookup{};
        QM_TRY(found.error);
        if (!found.component) return runtime_.failWith(frame_, {"no component ", entry.componentPath});
        // All arguments are evaluated before the attach, so one that fails leaves this component
        // unattached, while entries before it stay attached.
        std::vector<NamedValue> values;
        values.reserve(entry.args.size());
        for (const NamedArg& argument : entry.args) {
            QM_TRY_ASSIGN(const Value value, runtime_.eval(frame_, *argument.value));
            values.push_back(NamedValue{argument.name, value});
        }
        return attachComponent(world_, object_, *found.component, values).error();
    }

    Result<VarSlot*> putLowered(std::string_view name, TypeKind kind)
    {
        // A name of exactly 128 bytes passes and one of 129 is a script fault. Declarations and
        // items both come through here, so the limit holds for both.
        if (name.size() > kBlockNameCapacity) return runtime_.failWith(frame_, {"name too long: ", name});
        return object_.putVar(runtime_.worldArena(), name, VarSlot{zeroValue(kind), kind});
    }

    World& world_;
    Runtime& runtime_;
    Object& object_;
    const Decl& decl_;
    const Block& block_;
    const Checker* checker_;
    BlockSource source_;
    CallFrame frame_;
};

} // namespace

Error storeConverted(Runtime& runtime, VarSlot& slot, const Value& value)
{
    // The slot is assigned last, so when the conversion or the copy fails it keeps its old value.
    QM_TRY_ASSIGN(Value converted, value.coerce(slot.kind, runtime.worldArena()));
    if (slot.kind == TypeKind::Other) {
        QM_TRY_ASSIGN(converted, converted.clone(runtime.worldArena()));
    }
    slot.value = converted;
    return Error::None;
}

Error applyBlockValues(World& world, Object& object, const Decl& decl, const Block& block, BlockSource source)
{
    // Allocation failures inside the writer, such as growing the argument list, come back as
    // OutOfMemory instead of leaving as exceptions.
    return catchOutOfMemory([&]() -> Error { return BlockWriter(world, object, decl, block, source).run(); });
}

Error warnScriptFault(const Runtime& runtime, const Object& object, Error error)
{
    if (error != Error::ScriptFault) return error;
    // The text comes from the runtime's last error, so call this directly after the failed step,
    // before another fault can replace it.
    log::warnColon(object.name, runtime.lastError);
    return Error::None;
}

} // namespace qm::world
