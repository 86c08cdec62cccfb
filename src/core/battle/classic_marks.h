// The classic game's hard-coded fighter behaviours as marks: built-in
// components whose classes carry the trait bits of the engine events they
// answer (the engine answers them itself) and whose variables hold the
// behaviour's parameters, taken from the fighter's Abilities row.
#pragma once

#include "platform/result.h"
#include "script/values/type_kind.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qm {
struct Class;
struct Object;
struct World;
}

namespace qm::core {

// In the order of the traits table's abilities, whose names they share.
enum class ClassicMark : uint8_t {
    DoubleTurn = 0,
    GoesFirst = 1,
    Immobile = 2,
    Stand = 3,
    Guard = 4,
    OpenFrom = 5,
    Arms = 6,
    Monitor = 7,
    NoKillCredit = 8,
    Pairs = 9,
    Heals = 10,
    Avenger = 11,
    Invisible = 12,
    Leaves = 13,
    NoPush = 14,
    NoHands = 15,
    BattleOnly = 16,
};

// A variable of a mark's component, with its declared kind and what it
// means, in English and in Russian.
struct MarkParameter {
    ClassicMark mark;
    std::string_view name;
    TypeKind kind;
    std::string_view english;
    std::string_view russian;
};

// Every mark's parameters, mark by mark, each mark's in the order they are added.
std::span<const MarkParameter> markParameters();

// The class of a mark in the World's Runtime, made on first use and shared
// by every fighter of the World: the mark's name, no parent, the mark's trait
// bits, the mark as its native component. Errors: OutOfMemory.
Result<Class*> markClass(World& world, ClassicMark mark);

// Attaches, in mark order, a component for each mark the fighter's
// Abilities row asks for, with the mark's parameters from the row. A fighter
// that has a mark already gets nothing. A weapon of a pair the row names is
// the catalogue's classic id of that name (-1 when none has it). Errors:
// OutOfMemory, at once; the marks attached so far stay.
Status attachClassicMarks(World& world, Object& fighter);

} // namespace qm::core
