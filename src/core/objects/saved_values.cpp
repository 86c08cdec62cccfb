/*
 * Turns saved values back into live ones for a level. restoreVars matches saved variables to an
 * object's slots by name and passes each value to resolveSavedValue, which recurses through
 * resolveAt and resolveItems, rebuilding lists and records in the given allocator and replacing
 * textual references with objects. References into the current level go through findLocal; those
 * into another level get a shared placeholder kept in the runtime. The objects a level's variables
 * refer to must therefore exist before restoreVars runs, or the references come out nil.
 */
#include "core/objects/saved_values.h"

#include "platform/text.h"
#include "script/values/arena.h"
#include "script/values/names.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"

#include <new>

namespace qm::world {
namespace {

// The save format holds lists and records at most this deep.
constexpr uint32_t kMaxNesting = 64;

// Both views point into the cell's own text and are valid only as long as that text is.
struct ReferenceText {
    std::string_view level;  // empty without a "::"
    std::string_view name;
    // Tells "::name", which has an empty level, from a plain "name", which is always looked up
    // locally.
    bool qualified = false;
};

ReferenceText splitReference(const ObjectCell& cell)
{
    // A qualifier already held apart wins, and the name is then not split. Otherwise the first
    // "::" divides it: "cave::torch" gives level "cave" and name "torch", and "a::b::c" gives "a"
    // and "b::c".
    if (!cell.qualifier.empty()) return {cell.qualifier, cell.name, true};
    const size_t colons = cell.name.find("::");
    if (colons == std::string_view::npos) return {{}, cell.name, false};
    return {cell.name.substr(0, colons), cell.name.substr(colons + 2), true};
}

// The one placeholder of a reference into another level, made on first use
// with the class "far", no host, and disabled.
Result<Object*> farPlaceholder(Runtime& runtime, std::string_view level, std::string_view name)
{
    // Lower-casing both parts makes "Cave::Torch" and "cave::torch" share one placeholder.
    std::string key = text::toLower(level);
    key += "::";
    key += text::toLower(name);
    if (const auto found = runtime.farPlaceholders.find(key); found != runtime.farPlaceholders.end())
        return found->second;
    std::pmr::memory_resource& arena = runtime.worldArena();
    if (!runtime.farClass) {
        QM_TRY_ASSIGN(runtime.farClass, runtime.makeClass("far", nullptr));
    }
    QM_TRY_ASSIGN(Object* const placeholder, Object::make(arena, name, runtime.farClass));
    QM_TRY_ASSIGN(placeholder->reference.qualifier, arena::copyText(arena, level));
    placeholder->reference.name = placeholder->name;
    placeholder->enabled = 0;
    // `key` ends with this call, so the map is given a copy that lives in the world arena. The
    // entry is added last, so a failure before it leaves no half-made placeholder in the map.
    QM_TRY_ASSIGN(const std::string_view storedKey, arena::copyText(arena, key));
    runtime.farPlaceholders.emplace(storedKey, placeholder);
    return placeholder;
}

} // namespace

Object* findLocal(const Runtime& runtime, std::string_view name)
{
    // The whole name is tried first, so an object whose own name contains '#' is found before any
    // component. After that the last '#' divides owner from component: "hero#bag" is the component
    // "bag" of "hero", compared with exact case.
    if (Object* const found = runtime.findObject(name)) return found;
    const size_t hash = name.rfind('#');
    if (hash == std::string_view::npos) return nullptr;
    const Object* const owner = runtime.findObject(name.substr(0, hash));
    if (!owner) return nullptr;
    const std::string_view componentName = name.substr(hash + 1);
    for (Object* const component : owner->components)
        if (component->name == componentName) return component;
    return nullptr;
}

namespace {

Result<Value> resolveReference(Runtime& runtime, const ObjectCell* cell, std::string_view levelName)
{
    if (!cell) return Value::nil();
    const ReferenceText reference = splitReference(*cell);
    // A qualified reference to the level being restored is local after all. The two outcomes
    // differ for an unknown name: a local one becomes nil, a far one still gets a placeholder.
    if (reference.qualified && !text::equalsIgnoreCase(reference.level, levelName)) {
        QM_TRY_ASSIGN(Object* const placeholder, farPlaceholder(runtime, reference.level, reference.name));
        return placeholder->asValue();
    }
    Object* const found = findLocal(runtime, reference.name);
    return found ? found->asValue() : Value::nil();
}

// Declared ahead because resolveItems and resolveAt call each other.
Result<Value> resolveAt(Runtime& runtime, std::pmr::memory_resource& allocator, const Value& value,
                        std::string_view levelName, uint32_t depth);

Result<Value*> resolveItems(Runtime& runtime, std::pmr::memory_resource& allocator, const Value* items,
                            uint64_t count, std::string_view levelName, uint32_t depth)
{
    QM_TRY_ASSIGN(Value* const copy, arena::allocateArray<Value>(allocator, count));
    for (uint64_t i = 0; i < count; ++i) {
        QM_TRY_ASSIGN(const Value item, resolveAt(runtime, allocator, items[i], levelName, depth));
        new (&copy[i]) Value(item);
    }
    return copy;
}

Result<Value> resolveAt(Runtime& runtime, std::pmr::memory_resource& allocator, const Value& value,
                        std::string_view levelName, uint32_t depth)
{
    switch (value.tag) {
    case ValueTag::Object: return resolveReference(runtime, value.asObject(), levelName);
    case ValueTag::List: {
        // The outermost value has depth 0, so 64 nested lists or records (depths 0 to 63) pass and
        // the next one fails with BadSave, even when it is empty. The limit also bounds the
        // recursion.
        if (depth >= kMaxNesting) return Error::BadSave;
        const std::span<Value> items = value.asList();
        QM_TRY_ASSIGN(Value* const copy,
                      resolveItems(runtime, allocator, items.data(), items.size(), levelName, depth + 1));
        return Value::ofList(copy, items.size());
    }
    case ValueTag::Record: {
        if (depth >= kMaxNesting) return Error::BadSave;
        const RecordBody* const body = value.asRecord();
        if (!body) return Value::nil();
        QM_TRY_ASSIGN(RecordBody* const copy, arena::allocateArray<RecordBody>(allocator, 1));
        new (copy) RecordBody{};
        // Keys are resolved just like values, so a reference used as a key becomes an object too.
        QM_TRY_ASSIGN(copy->keys, resolveItems(runtime, allocator, body->keys, body->keyCount, levelName, depth + 1));
        QM_TRY_ASSIGN(copy->values,
                      resolveItems(runtime, allocator, body->values, body->valueCount, levelName, depth + 1));
        copy->keyCount = body->keyCount;
        copy->valueCount = body->valueCount;
        return Value::ofRecord(copy);
    }
    default: return value.clone(allocator);
    }
}

} // namespace

Result<Value> savedReference(std::pmr::memory_resource& arena, std::string_view text)
{
    QM_TRY_ASSIGN(ObjectCell* const cell, arena::allocateArray<ObjectCell>(arena, 1));
    // The qualifier stays empty and the whole text goes into the name; splitReference takes it
    // apart later. Until resolveSavedValue has run, the cell only carries text and stands for no
    // live object.
    new (cell) ObjectCell{};
    QM_TRY_ASSIGN(cell->name, arena::copyText(arena, text));
    return Value::ofObject(cell);
}

Result<Value> resolveSavedValue(Runtime& runtime, std::pmr::memory_resource& allocator, const Value& value,
                                std::string_view levelName)
{
    // Building the placeholder key and adding to the map can throw on exhausted memory; the
    // wrapper turns that into an error result.
    return catchOutOfMemory([&]() { return resolveAt(runtime, allocator, value, levelName, 0); });
}

Status restoreVars(Runtime& runtime, std::string_view levelName, Object& object,
                   std::span<const SavedVariable> variables)
{
    for (const SavedVariable& saved : variables) {
        const std::optional<names::NameId> id = names::find(saved.name);
        // A name never interned, or one the object has no slot for, is skipped without an error,
        // so variables that no longer exist do not stop the restore.
        if (!id) continue;
        VarSlot* const slot = object.varById(*id);
        if (!slot) continue;
        // An error ends the loop at once, and the variables restored before it keep their new
        // values. If a name occurs twice, the later value stays.
        QM_TRY_ASSIGN(slot->value, resolveSavedValue(runtime, runtime.worldArena(), saved.value, levelName));
    }
    return success();
}

} // namespace qm::world
