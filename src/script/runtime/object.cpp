/*
 * Builds objects in an arena, attaches components to them and finds methods on those components.
 * Attaching appends to the list, sets the owner, which moves the process-wide change count, and
 * then derives the trait mask from the list. Method lookups walk the components in attach order
 * and give an empty pair when none matches.
 */
#include "script/runtime/object.h"

#include "script/values/arena.h"
#include "script/runtime/runtime_class.h"
#include "script/traits/trait_lookup.h"
#include "script/traits/traits.h"

#include <atomic>

namespace qm {

namespace {

// One count for every world; it only has to move, so relaxed order is enough.
std::atomic<uint64_t> attachmentChanges{0};

} // namespace

uint64_t attachmentEpoch()
{
    return attachmentChanges.load(std::memory_order_relaxed);
}

void noteAttachmentChange()
{
    attachmentChanges.fetch_add(1, std::memory_order_relaxed);
}

Result<Object*> Object::make(std::pmr::memory_resource& arena, std::string_view name, Class* cls)
{
    QM_TRY_ASSIGN(Object* const object, arena::allocateArray<Object>(arena, 1));
    std::construct_at(object);
    QM_TRY_ASSIGN(object->name, arena::copyText(arena, name));
    object->cls = cls;
    // Lets fromCell lead from a value back to this object; asValue fills in the cell's name.
    object->reference.object = object;
    return object;
}

Result<VarSlot*> Object::putVar(std::pmr::memory_resource& arena, std::string_view name, const VarSlot& slot)
{
    QM_TRY_ASSIGN(const names::NameId id, names::intern(name));
    return variables.insert(arena, id, slot);
}

ComponentMethod Object::componentWithMethod(names::NameId id, const Object* excluded) const
{
    for (Object* component : components) {
        if (component == excluded || !component->cls || !component->cls->componentDecl) continue;
        if (ClassMethod* method = component->cls->findMethod(id)) return {component, method};
    }
    return {};
}

ComponentMethod Object::findComponentMethod(names::NameId id, std::string_view name) const
{
    if (traits::hiddenFromComponents(id, name)) return {};
    return componentWithMethod(id, nullptr);
}

Status Object::attach(std::pmr::memory_resource& arena, Object& component)
{
    // The append can fail, so it comes first: an error leaves the owner and mask untouched.
    QM_TRY(components.push(arena, &component));
    component.owner = this;
    rebuildTraitMask();
    return success();
}

void Object::rebuildTraitMask()
{
    // Starting empty drops the bits of components that have left or no longer serve.
    traitMask.clear();
    for (const Object* component : components) {
        // With roleBits 1, a roleFilter of 2 is skipped (2 & 1 is 0), while 3 or 0 counts.
        if (!serves(*component) || !component->cls) continue;
        traitMask |= component->cls->traitMask;
        for (const auto& entry : component->cls->methods.entries()) {
            if (!entry.value) continue;
            if (const std::optional<uint32_t> bit = traits::bitOf(entry.value->name)) traitMask.set(*bit);
        }
    }
}

} // namespace qm
