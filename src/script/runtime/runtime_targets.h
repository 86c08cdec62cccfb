// How the resolved cells of the parse tree are laid out: the checker writes
// CallTargets and TraitRefs in these forms and the interpreter reads them back.
#pragma once

#include "script/front/ast.h"

#include <cstdint>
#include <string_view>

namespace qm::targets {

// ---- trait references
inline TraitRef foundationTrait(std::string_view name) { return TraitRef{nullptr, name, TraitRefTag::FoundationTrait}; }
// An ability uses the same fields as a foundation trait, so only the tag tells the two apart;
// compare tags before names.
inline TraitRef ability(std::string_view name) { return TraitRef{nullptr, name, TraitRefTag::Ability}; }
// The name stays empty here, so read it through traitName, which goes to the declaration for this
// tag.
inline TraitRef projectTrait(const TraitDecl* declaration)
{
    return TraitRef{declaration, {}, TraitRefTag::ProjectTrait};
}
// Gives null for every other tag, so a caller may test the result without looking at the tag
// first.
inline const TraitDecl* projectTraitOf(const TraitRef& trait)
{
    return trait.tag == TraitRefTag::ProjectTrait ? trait.declaration : nullptr;
}
// The name a message shows: the row or ability name, or the declaration's name.
inline std::string_view traitName(const TraitRef& trait)
{
    // The declaration is followed without a null test: a ProjectTrait reference must carry one.
    if (trait.tag == TraitRefTag::ProjectTrait) return trait.declaration->name;
    return trait.name;
}

// ---- call targets
inline CallTarget function(const FnDecl* declaration)
{
    CallTarget target;
    target.kind = CallTargetKind::Function;
    target.callee.function = declaration;
    return target;
}
// Like the other callee readers here, this one does not look at the kind. The caller must have
// matched it first, because each maker fills in only its own callee member.
inline const FnDecl* functionOf(const CallTarget& target) { return target.callee.function; }

// Only the pointer to the indices is kept, so the array must live as long as the target does.
inline CallTarget native(names::NameId id, const uint16_t* namedIndices = nullptr)
{
    CallTarget target;
    target.kind = CallTargetKind::Native;
    target.callee.native = NativeTarget{id, namedIndices};
    return target;
}
inline names::NameId nativeIdOf(const CallTarget& target) { return target.callee.native.id; }
inline const uint16_t* namedIndicesOf(const CallTarget& target) { return target.callee.native.namedIndices; }

// Sets the kind alone: there is no callee to read back from such a target.
inline CallTarget traitMethod()
{
    CallTarget target;
    target.kind = CallTargetKind::TraitMethod;
    return target;
}

inline CallTarget defaultBody(const FnDecl* body, bool check, const TraitRef& trait)
{
    CallTarget target;
    target.kind = CallTargetKind::DefaultBody;
    // The trait comes before the flag in the stored form, the reverse of this function's
    // parameters.
    target.callee.defaultBody = DefaultBodyTarget{body, trait, check};
    return target;
}
inline const FnDecl* defaultBodyOf(const CallTarget& target) { return target.callee.defaultBody.body; }
inline bool defaultBodyChecks(const CallTarget& target) { return target.callee.defaultBody.check; }
inline TraitRef defaultBodyTrait(const CallTarget& target) { return target.callee.defaultBody.trait; }

inline CallTarget record(const HostDecl* structure)
{
    CallTarget target;
    target.kind = CallTargetKind::Record;
    target.callee.record = structure;
    return target;
}
inline const HostDecl* recordOf(const CallTarget& target) { return target.callee.record; }

inline CallTarget enumFromName(const EnumDecl* declaration)
{
    CallTarget target;
    target.kind = CallTargetKind::EnumFromName;
    target.callee.enumeration = declaration;
    return target;
}
inline const EnumDecl* enumOf(const CallTarget& target) { return target.callee.enumeration; }

} // namespace qm::targets
