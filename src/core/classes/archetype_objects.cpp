#include "core/classes/archetype_objects.h"

#include "core/objects/call_by_name.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/values/arena.h"
#include "script/runtime/hook_families.h"

namespace qm::world {
namespace {

// What an item or weapon starts from: the default body of every kind, drawn,
// every other flag clear but the two initialisation sets.
ClassRecord itemTemplate(HostKind kind)
{
    ClassRecord record;
    record.initForExtension("");
    record.kind = static_cast<HostKind>(static_cast<uint8_t>(kind) & 0x0F);
    return record;
}

Error raise(Runtime& runtime, Object& object, const TraitMethod& method)
{
    return runtime.callEvent(object, method, std::span<Value>()).error;
}

// The class's set-up of a new item, in its fixed order; the first error ends it.
Error runItemSetUp(Runtime& runtime, Object& item)
{
    QM_TRY(callByName(runtime, item, "class_init", {}).error);
    QM_TRY(raise(runtime, item, traits::hookMethod<"Item.OnClassInit">()));
    QM_TRY(callByName(runtime, item, "init", {}).error);
    return raise(runtime, item, traits::hookMethod<"Object.OnCreate">());
}

} // namespace

Result<Object*> createFromArchetype(World& world, std::string_view name, std::string_view archetype,
                                    const ClassRecord& hostTemplate)
{
    if (world.archetypeResolver) {
        QM_TRY_ASSIGN(Object* const made, world.archetypeResolver(world, name, archetype, hostTemplate));
        if (!made) log::warn(text::cat(name, ": ", archetype, ": no such archetype"));
        return made;
    }
    const Result<Class*> cls = world.runtime.classicClass(archetype);
    if (!cls) {
        // Running out of memory is no missing class: it ends the caller's work.
        if (cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        log::warn(text::cat(name, ": ", errorName(cls.error())));
        return static_cast<Object*>(nullptr);
    }
    return createObject(world, name, *cls, hostTemplate);
}

Result<Object*> createItem(World& world, std::string_view name, std::string_view archetype,
                           std::optional<std::string_view> owner, std::optional<int32_t> count, HostKind kind)
{
    Runtime& runtime = world.runtime;
    if (name.empty() || runtime.findObject(name)) return static_cast<Object*>(nullptr);
    QM_TRY_ASSIGN(const std::string_view nameCopy, arena::copyText(runtime.worldArena(), name));
    QM_TRY_ASSIGN(Object* const item, createFromArchetype(world, nameCopy, archetype, itemTemplate(kind)));
    if (!item) return item;
    QM_TRY(runItemSetUp(runtime, *item));
    if (owner) {
        QM_TRY_ASSIGN(const std::string_view ownerCopy, arena::copyText(runtime.worldArena(), *owner));
        if (VarSlot* const slot = objectVars::owner(*item)) slot->value = Value::ofString(ownerCopy);
        objectVars::setPlace(*item, 1);
    }
    if (count) objectVars::setCount(*item, *count);
    return item;
}

} // namespace qm::world
