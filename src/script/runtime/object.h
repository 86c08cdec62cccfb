// The world and script object: its name, class, insertion-ordered variables,
// engine record, reference cell, owner and components, trait mask and roles.
// Objects live in the world's arena at stable addresses; object values point
// at their reference cell.
#pragma once

#include "platform/result.h"
#include "script/values/names.h"
#include "script/runtime/runtime_containers.h"
#include "script/traits/traits_mask.h"
#include "script/values/value.h"
#include "script/runtime/var_slot.h"

#include <cstdint>
#include <memory_resource>
#include <string_view>

namespace qm {

struct Class;
struct ClassMethod;
struct Host;  // the engine record of a world object, owned by the world
struct Trait;

// A component of an object and the method of its class chain that a call runs.
struct ComponentMethod {
    Object* component = nullptr;
    ClassMethod* method = nullptr;
};

// Role bits of an object and role filters of components.
inline constexpr uint8_t kRoleHero = 1;
inline constexpr uint8_t kRoleEnemy = 2;

// An object's variables by interned lower-cased name, in declaration order.
using VarMap = IdMap<VarSlot, 32>;

// Counts, for the whole process, every change that can leave a component
// outside its owner's components: an owner set, components removed. What was
// learnt about attachments holds while the count stays the same (appending a
// component detaches nothing and is not counted).
uint64_t attachmentEpoch();
void noteAttachmentChange();

// A component's owner: a plain pointer whose every assignment is counted.
class OwnerLink {
public:
    OwnerLink() = default;
    OwnerLink(const OwnerLink&) = default;
    OwnerLink& operator=(const OwnerLink& other)
    {
        owner_ = other.owner_;
        noteAttachmentChange();
        return *this;
    }
    OwnerLink& operator=(Object* owner)
    {
        owner_ = owner;
        noteAttachmentChange();
        return *this;
    }
    operator Object*() const { return owner_; }
    Object* operator->() const { return owner_; }

private:
    Object* owner_ = nullptr;
};

// An object's components in attach order. Read-only but for appending and
// removing, so that every removal is counted.
class ComponentList {
public:
    Object* const* begin() const { return items_.begin(); }
    Object* const* end() const { return items_.end(); }
    Object* operator[](uint32_t index) const { return items_[index]; }
    uint32_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    Status push(std::pmr::memory_resource& arena, Object* component) { return items_.push(arena, component); }

    // Keeps the components `keep` accepts, in their order.
    template <class Keep>
    void retainIf(Keep&& keep)
    {
        const uint32_t before = items_.size();
        items_.retainIf(keep);
        if (items_.size() != before) noteAttachmentChange();
    }

    // Whether the component is among these.
    bool contains(const Object* component) const
    {
        for (const Object* present : items_)
            if (present == component) return true;
        return false;
    }

private:
    ArenaVector<Object*> items_;
};

struct Object {
    std::string_view name;  // its own copy, case kept
    Class* cls = nullptr;
    VarMap variables;
    Host* host = nullptr;   // none for components and far placeholders
    ObjectCell reference;   // the name an object value shows, and the namespace of a far placeholder
    OwnerLink owner;           // for a component: the object it is attached to
    ComponentList components;  // in attach order
    TraitMask traitMask;
    const Trait* hostTrait = nullptr;
    uint8_t enabled = 1;
    uint8_t roleBits = 0;
    uint8_t roleFilter = 0;  // on a component: 0 serves any roles, else only these
    uint8_t aiSetup = 0;

    // A new object in `arena` with its own copy of the name: no variables,
    // host, owner or components; enabled; roles and mask clear.
    static Result<Object*> make(std::pmr::memory_resource& arena, std::string_view name, Class* cls);
    // The object a value's reference cell leads to.
    static Object* fromCell(const ObjectCell* cell) { return cell ? cell->object : nullptr; }
    // The object of an object value, or none.
    static Object* fromValue(const Value& value) { return value.isObject() ? fromCell(value.asObject()) : nullptr; }

    VarSlot* varById(names::NameId id) const { return variables.find(id); }
    // Adds the variable under the name (any case: names are interned
    // case-insensitively) unless it exists; an existing variable keeps its
    // value and kind. Gives the variable's slot either way.
    Result<VarSlot*> putVar(std::pmr::memory_resource& arena, std::string_view name, const VarSlot& slot);

    // The object as a value, its reference cell refreshed with its current name.
    Value asValue()
    {
        reference.name = name;
        return Value::ofObject(&reference);
    }

    // True when the component serves this object with its current roles.
    bool serves(const Object& component) const
    {
        return component.roleFilter == 0 || (component.roleFilter & roleBits) != 0;
    }

    // A component still among its owner's components.
    bool attached() const { return owner && owner->components.contains(this); }

    // The first component in attach order, other than `excluded`, of a script
    // component class whose class chain has the method.
    ComponentMethod componentWithMethod(names::NameId id, const Object* excluded) const;
    // As componentWithMethod with nothing excluded, but never a method named
    // like a live method of Game (any case) or of Fighter (exactly): calls by
    // name do not reach the engine's own events on components.
    ComponentMethod findComponentMethod(names::NameId id, std::string_view name) const;

    // Appends a component, makes this object its owner and rebuilds the mask.
    Status attach(std::pmr::memory_resource& arena, Object& component);

    // The mask from the components that serve the current roles: each one's
    // class bits, and the bit of each of its class's own methods whose name is
    // a trait-bit name.
    void rebuildTraitMask();
};

static_assert(std::is_trivially_destructible_v<Object>);

} // namespace qm
