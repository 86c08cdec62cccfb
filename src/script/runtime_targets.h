// How the resolved cells of the parse tree are laid out: the checker writes
// CallTargets and TraitRefs in these forms and the interpreter reads them back.
#pragma once

#include "script/ast.h"

#include <bit>
#include <cstdint>
#include <string_view>

namespace qm::targets {

// ---- trait references
// A foundation trait or an ability: its name text; a project trait: its declaration.
inline TraitRef foundationTrait(std::string_view name)
{
    return TraitRef{std::bit_cast<uint64_t>(name.data()), name.size(), TraitRefTag::FoundationTrait};
}
inline TraitRef ability(std::string_view name)
{
    return TraitRef{std::bit_cast<uint64_t>(name.data()), name.size(), TraitRefTag::Ability};
}
inline TraitRef projectTrait(const TraitDecl* declaration)
{
    return TraitRef{std::bit_cast<uint64_t>(declaration), 0, TraitRefTag::ProjectTrait};
}
inline const TraitDecl* projectTraitOf(const TraitRef& trait)
{
    return trait.tag == TraitRefTag::ProjectTrait ? std::bit_cast<const TraitDecl*>(trait.reference) : nullptr;
}
// The name a message shows: the row or ability name, or the declaration's name.
inline std::string_view traitName(const TraitRef& trait)
{
    if (trait.tag == TraitRefTag::ProjectTrait) return projectTraitOf(trait)->name;
    if (trait.tag == TraitRefTag::None) return {};
    return {std::bit_cast<const char*>(trait.reference), static_cast<size_t>(trait.length)};
}

// ---- call targets
// Function: words[0] the FnDecl.
inline CallTarget function(const FnDecl* declaration)
{
    CallTarget target;
    target.kind = CallTargetKind::Function;
    target.words[0] = std::bit_cast<uint64_t>(declaration);
    return target;
}
inline const FnDecl* functionOf(const CallTarget& target) { return std::bit_cast<const FnDecl*>(target.words[0]); }

// Native: words[0] the native's id; words[1] an array of parameter indices,
// one per named argument of the call in node order (none without named arguments).
inline CallTarget native(names::NameId id, const uint16_t* namedIndices = nullptr)
{
    CallTarget target;
    target.kind = CallTargetKind::Native;
    target.words[0] = id;
    target.words[1] = std::bit_cast<uint64_t>(namedIndices);
    return target;
}
inline names::NameId nativeIdOf(const CallTarget& target) { return static_cast<names::NameId>(target.words[0]); }
inline const uint16_t* namedIndicesOf(const CallTarget& target)
{
    return std::bit_cast<const uint16_t*>(target.words[1]);
}

// DefaultBody: words[0] the FnDecl of the default body (none: no body),
// words[1] the check flag of the T::m(x, ...) form, words[2..4] the TraitRef.
inline CallTarget defaultBody(const FnDecl* body, bool check, const TraitRef& trait)
{
    CallTarget target;
    target.kind = CallTargetKind::DefaultBody;
    target.words[0] = std::bit_cast<uint64_t>(body);
    target.words[1] = check ? 1 : 0;
    target.words[2] = trait.reference;
    target.words[3] = trait.length;
    target.words[4] = static_cast<uint64_t>(trait.tag);
    return target;
}
inline const FnDecl* defaultBodyOf(const CallTarget& target) { return std::bit_cast<const FnDecl*>(target.words[0]); }
inline bool defaultBodyChecks(const CallTarget& target) { return target.words[1] != 0; }
inline TraitRef defaultBodyTrait(const CallTarget& target)
{
    return TraitRef{target.words[2], target.words[3], static_cast<TraitRefTag>(target.words[4])};
}

// Record: words[0] the struct's HostDecl.
inline CallTarget record(const HostDecl* structure)
{
    CallTarget target;
    target.kind = CallTargetKind::Record;
    target.words[0] = std::bit_cast<uint64_t>(structure);
    return target;
}
inline const HostDecl* recordOf(const CallTarget& target) { return std::bit_cast<const HostDecl*>(target.words[0]); }

// EnumFromName: words[0] the EnumDecl.
inline CallTarget enumFromName(const EnumDecl* declaration)
{
    CallTarget target;
    target.kind = CallTargetKind::EnumFromName;
    target.words[0] = std::bit_cast<uint64_t>(declaration);
    return target;
}
inline const EnumDecl* enumOf(const CallTarget& target) { return std::bit_cast<const EnumDecl*>(target.words[0]); }

} // namespace qm::targets
