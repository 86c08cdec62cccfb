// The script's `is` test: roles by role bits, marks by the trait mask,
// host-kind traits by the object's host trait and its ancestors, and every
// trait by what the object's class and its serving components implement.
#include "script/runtime/runtime.h"

#include "script/runtime/runtime_targets.h"
#include "script/traits/traits.h"

namespace qm {

// A trait counts as inheriting its own name. Parents are followed depth first, and a parent with
// no row in the table is passed over. Nothing records the rows already visited, so the recursion
// ends only if the supertraits form no cycle.
bool traits::inheritsName(const Trait& trait, std::string_view name)
{
    if (trait.name == name) return true;
    for (std::string_view parent : trait.supertraits) {
        const Trait* row = findTrait(parent);
        if (row && inheritsName(*row, name)) return true;
    }
    return false;
}

// Judges one object by its class alone; valueIs calls it again for each component that serves the
// object.
bool Runtime::hasTraitRef(const Object& object, const TraitRef& trait) const
{
    const Class* cls = object.cls;
    if (!cls) return false;
    switch (trait.tag) {
    case TraitRefTag::Ability:
        return cls->nativeComponent && cls->nativeComponent->name == targets::traitName(trait);
    case TraitRefTag::ProjectTrait:
    case TraitRefTag::FoundationTrait: {
        if (!cls->componentDecl || !checker) return false;
        for (const TraitRef& implemented : checker->componentTraits(*cls->componentDecl)) {
            // Tags are compared first because the two kinds are matched differently: project
            // traits by declaration, so two of the same name stay distinct, and foundation traits
            // by name.
            if (implemented.tag != trait.tag) continue;
            if (trait.tag == TraitRefTag::ProjectTrait ? implemented.declaration == trait.declaration
                                                       : targets::traitName(implemented) == targets::traitName(trait))
                return true;
        }
        return false;
    }
    default: return false;
    }
}

bool Runtime::valueIs(const Value& value, const TraitRef& trait) const
{
    // An absent trait accepts any value, even one that is not an object, so this must come before
    // the object test.
    if (trait.tag == TraitRefTag::None) return true;
    if (!value.isObject()) return false;
    const Object* object = Object::fromCell(value.asObject());
    if (!object) return false;

    if (trait.tag == TraitRefTag::FoundationTrait) {
        const std::string_view name = targets::traitName(trait);
        if (const Trait* row = traits::findTrait(name)) {
            switch (row->kind) {
            case TraitKind::Role: {
                // Role bits are read from the owner, so a component answers for the object it
                // belongs to.
                const Object& holder = object->owner ? *object->owner : *object;
                // A role is settled here, without asking the class; every role name but "Enemy"
                // tests the hero bit.
                return (holder.roleBits & (name == "Enemy" ? kRoleEnemy : kRoleHero)) != 0;
            }
            case TraitKind::Mark: {
                const std::optional<uint32_t> bit = traits::bitOf(name);
                if (bit && object->traitMask.test(*bit)) return true;
                // An unset mark is not yet a no: the class and the components are still asked
                // below.
                break;
            }
            case TraitKind::Trait:
                if (object->hostTrait && traits::inheritsName(*object->hostTrait, name)) return true;
                break;
            }
        }
    }
    if (hasTraitRef(*object, trait)) return true;
    for (const Object* component : object->components)
        if (object->serves(*component) && hasTraitRef(*component, trait)) return true;
    return false;
}

} // namespace qm
