/*
 * Builds at compile time a fixed table of ability rows, most keyed by a battle class number and
 * the rest by a fighter, and hands it out as a read-only span. Small constexpr builders start from
 * a default row, set the key and then just the marks that differ, so whatever they leave alone
 * keeps the row type's own default. Builders nest: the monitor row starts from the row without
 * kill credit. The table has static storage, so the returned span stays valid for the whole run.
 */
#include "rules/classic_abilities.h"

#include "rules/classic_placeholders.h"

#include <array>

namespace qm::rules {
namespace {

using rows::AbilitiesRow;

constexpr AbilitiesRow ofClass(int32_t battleClass)
{
    AbilitiesRow row;
    row.battleClass = battleClass;
    return row;
}

constexpr AbilitiesRow ofFighter(uint32_t classicId, std::string_view name = {})
{
    AbilitiesRow row;
    row.fighter = {name, classicId};
    return row;
}

constexpr AbilitiesRow noKillCredit(int32_t battleClass)
{
    AbilitiesRow row = ofClass(battleClass);
    row.killCredit = false;
    return row;
}

constexpr AbilitiesRow monitorWithoutCredit()
{
    AbilitiesRow row = noKillCredit(5);
    row.monitor = true;
    return row;
}

constexpr AbilitiesRow goesFirst()
{
    AbilitiesRow row = ofClass(7);
    row.firstInMode = 2;
    return row;
}

constexpr AbilitiesRow avenged()
{
    AbilitiesRow row = ofClass(8);
    row.avenger = placeholder::kAvenger;
    return row;
}

constexpr AbilitiesRow doubleTurn(int32_t battleClass)
{
    AbilitiesRow row = ofClass(battleClass);
    row.doubleTurn = true;
    return row;
}

constexpr AbilitiesRow frontGuard()
{
    AbilitiesRow row = ofClass(13);
    row.stand = -1.57f;
    row.standAfterMove = true;
    row.guard = rows::GuardSpec{10, 4, 2.2383847f};
    return row;
}

constexpr AbilitiesRow healer()
{
    AbilitiesRow row = ofClass(16);
    row.heals = placeholder::kHealed;
    return row;
}

// Needs static storage because the row keeps a span of it; a list local to the builder would be
// gone once the builder returned.
constexpr std::array<rows::WeaponPair, 3> kPairs = {{{1077, 1078}, {1077, 1079}, {1078, 1079}}};

constexpr AbilitiesRow pairedStrikes()
{
    AbilitiesRow row = ofClass(17);
    row.doubleStrike = true;
    row.pairs = kPairs;
    return row;
}

constexpr AbilitiesRow twoArms()
{
    AbilitiesRow row = ofClass(18);
    row.stand = 3.14f;
    row.standAfterMove = true;
    row.openFrom = rows::TileOffset{0, 1};
    row.dodge = "unik";
    row.arms = rows::ArmsSpec{{-1, 1}, "atakB", {1, 1}};
    return row;
}

constexpr AbilitiesRow battleOnly()
{
    AbilitiesRow row = ofFighter(119);
    row.noPush = true;
    row.noHands = true;
    row.battleOnly = true;
    return row;
}

// Works on a copy of the row it is given, so it can add its two marks to the result of another
// builder.
constexpr AbilitiesRow unseen(AbilitiesRow row, bool leaves)
{
    row.invisible = true;
    row.leaves = leaves;
    return row;
}

constexpr auto kRows = std::to_array<AbilitiesRow>({
    noKillCredit(2),
    noKillCredit(3),
    noKillCredit(4),
    noKillCredit(19),
    monitorWithoutCredit(),
    goesFirst(),
    avenged(),
    doubleTurn(11),
    doubleTurn(12),
    frontGuard(),
    healer(),
    pairedStrikes(),
    twoArms(),
    battleOnly(),
    unseen(ofFighter(120), false),
    unseen(ofFighter(0, placeholder::kLeavingFighter), true),
});
// Stops the build when a row is added or removed without the same change to the declared count.
static_assert(kRows.size() == kClassicAbilitiesCount);

} // namespace

std::span<const rows::AbilitiesRow> classicAbilitiesRows() { return kRows; }

} // namespace qm::rules
