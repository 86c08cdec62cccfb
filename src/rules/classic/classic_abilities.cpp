/*
 * Holds the classic ability rows as one table fixed at compile time and gives the rest of the
 * program a read-only view of it. Each row sets just the marks that differ from the row type's
 * defaults and is keyed by battle class, by id or by object name.
 */
#include "rules/classic/classic_abilities.h"

#include "rules/lookups/classic_placeholders.h"

#include <array>

namespace qm::rules {
namespace {

using rows::AbilitiesRow;

// Each two of the three weapon ids 1077, 1078 and 1079 once, lower id first; the row of battle
// class 17 takes the list.
constexpr auto kPairs = std::to_array<rows::WeaponPair>({{1077, 1078}, {1077, 1079}, {1078, 1079}});

// By battle class, then by classic id, then by object name.
constexpr auto kRows = std::to_array<AbilitiesRow>({
    {.battleClass = 2, .killCredit = false},
    {.battleClass = 3, .killCredit = false},
    {.battleClass = 4, .killCredit = false},
    {.battleClass = 19, .killCredit = false},
    {.battleClass = 5, .monitor = true, .killCredit = false},
    {.battleClass = 7, .firstInMode = 2},
    {.battleClass = 8, .avenger = placeholder::kAvenger},
    {.battleClass = 11, .doubleTurn = true},
    {.battleClass = 12, .doubleTurn = true},
    {.battleClass = 13, .stand = -1.57f, .standAfterMove = true, .guard = rows::GuardSpec{10, 4, 2.2383847f}},
    {.battleClass = 16, .heals = placeholder::kHealed},
    {.battleClass = 17, .pairs = kPairs, .doubleStrike = true},
    {.battleClass = 18,
     .stand = 3.14f,
     .standAfterMove = true,
     .openFrom = rows::TileOffset{0, 1},
     .dodge = "unik",
     .arms = rows::ArmsSpec{{-1, 1}, "atakB", {1, 1}}},
    {.fighter = {{}, 119}, .noPush = true, .noHands = true, .battleOnly = true},
    {.fighter = {{}, 120}, .invisible = true},
    {.fighter = {placeholder::kLeavingFighter, 0}, .invisible = true, .leaves = true},
});
// The header publishes the count, so a row added or removed here stops the build until the
// constant there is changed too.
static_assert(kRows.size() == kClassicAbilitiesCount);

} // namespace

std::span<const rows::AbilitiesRow> classicAbilitiesRows() { return kRows; }

} // namespace qm::rules
