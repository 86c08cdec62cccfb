// The process-wide table of the engine's built-in traits, read once from the
// foundation text: traits, their methods with combine modes, the trait-bit
// names, and the engine's 17 abilities with their trait masks.
//
// The table is built on first use and never changes; references into it stay
// valid for the whole process. A foundation that does not load is an engine
// fault: the program stops with a message.
#pragma once

#include "platform/result.h"
#include "script/front/ast_decl.h"
#include "script/values/names.h"
#include "script/front/parse_diagnostic.h"
#include "script/traits/traits_mask.h"

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>

namespace qm {

// How the answers of several handlers of one event join.
enum class CombineMode : uint8_t {
    All = 0,      // every handler runs; the last answer
    Chain = 1,    // each int answer replaces the last argument for the next handler
    Veto = 2,     // the first false answer stops and answers false
    First = 3,    // the first answer stops and is the answer
    Handled = 4,  // the first true answer stops and answers true
    Sum = 5,      // the int answers added
};

struct TraitMethod {
    std::string_view name;
    std::string_view parameterText;  // parameter names joined with ", "
    DocText when;
    DocText defaultText;
    bool hasDefault = false;
    std::span<const DocText> meanings;
    uint64_t bit = 0;
    bool hasBit = false;             // every method that is not native
    names::NameId nameId = 0;
    CombineMode combine = CombineMode::All;
    bool native = false;
    bool live = false;
    const FnDecl* function = nullptr;  // the declaration, whose body is the default body

    // The comma count plus one, or 0 for an empty parameter text.
    uint32_t parameterCount() const;
};

struct Trait {
    std::string_view name;
    std::span<const std::string_view> supertraits;
    std::string_view hostKind;  // empty for roles and marks
    DocText doc;
    std::span<const TraitMethod> methods;  // declared here only, in source order
    TraitKind kind = TraitKind::Trait;
};

struct TraitsTable {
    std::span<const Trait> traits;
    std::span<const std::string_view> bitNames;  // at most 256
    std::span<const TraitMethod> liveFighterMethods;
    std::span<const TraitMethod> liveGameMethods;
    bool built = false;
};

// One of the engine's built-in components for classic fighters.
struct Ability {
    std::string_view name;
    TraitMask mask;
    uint8_t kind = 0;  // its position in the table, handed to the native component hook
};

// An ability's name and the bit names that form its mask.
struct AbilityDescriptor {
    std::string_view name;
    std::string_view bitNames[2];
};

namespace traits {

inline constexpr uint32_t kAbilityCount = 17;

// Builds the table from the short foundation text unless it is built; stops
// the program on any failure, with the line printed whatever the log level.
void load();
// The table, loaded first.
const TraitsTable& table();

// "Trait.Method": the method declared on that trait itself (exact names), or none.
const TraitMethod* findMethod(std::string_view traitDotMethod);
// The first trait of that name (exact), or none.
const Trait* findTrait(std::string_view name);
// The first trait whose host kind is that word ("fighter", "item", ...), or none.
const Trait* findHostKind(std::string_view hostKind);
// The position of a name among the bit names (exact), or none.
std::optional<uint32_t> bitOf(std::string_view name);
// Copies of the live methods of every trait of that name, in order.
Result<std::span<const TraitMethod>> liveMethodsOf(std::pmr::memory_resource& arena, std::span<const Trait> traits,
                                                   std::string_view name);

// Stops the program with "foundation/traits.qms: " and the error's name.
[[noreturn]] void failLoad(Error error);

// The 17 abilities' names and bit names, in kind order.
std::span<const AbilityDescriptor, kAbilityCount> abilityDescriptors();
// Builds the abilities' masks unless built; a bit name the table lacks stops
// the program with "foundation/traits.qms has no <name> (core/natives)".
void resolveBits();
// The abilities, resolved first.
std::span<const Ability, kAbilityCount> abilities();

// The loader's core, for a given foundation text: parses it under the engine's
// source name into `arena` and fills `out`. Errors: the parser's (with
// `diagnostic` filled), NotBuiltIn, BadCombine, TooManyNames, OutOfMemory.
Status buildTable(std::pmr::memory_resource& arena, std::string_view text, TraitsTable& out,
                  ParseDiagnostic& diagnostic);

} // namespace traits

} // namespace qm

namespace qm::traits {

// True when the trait or one of its ancestors (by the rows of the table) has the name.
bool inheritsName(const Trait& trait, std::string_view name);

} // namespace qm::traits
