// The built-in AI rows that reproduce the classic game's per-monster AI: 15
// profile rows (one per battle class, no key name) and 11 scoring rows. The
// classic rules put these very tables in force while no project's rules are.
//
// The eight monster-specific scorings are keyed by classic monster names the
// engine does not know; the names below are placeholders, used alike by both
// tables, and rule rows of a project can replace them.
#pragma once

#include "rules/rows/row_types.h"

#include <array>
#include <string_view>

namespace qm::rules::ai_builtin {

// Placeholder scoring names (R1 to R8); R4 is R3's followed by "_child".
inline constexpr std::string_view kR1 = "monster_1";
inline constexpr std::string_view kR2 = "monster_2";
inline constexpr std::string_view kR3 = "monster_3";
inline constexpr std::string_view kR4 = "monster_3_child";
inline constexpr std::string_view kR5 = "monster_5";
inline constexpr std::string_view kR6 = "monster_6";
inline constexpr std::string_view kR7 = "monster_7";
inline constexpr std::string_view kR8 = "monster_8";

namespace detail {

constexpr rows::AiProfileRow profile(int32_t battleClass, std::string_view scoring, std::string_view genericAi,
                                     int32_t damageBonus, int32_t monitor, bool decoys, bool stepAway, bool threat)
{
    rows::AiProfileRow row;
    row.battleClass = battleClass;
    row.scoring = scoring;
    row.genericAi = genericAi;
    row.damageBonus = {damageBonus, true};
    row.allyPenalty = {10, true};
    row.lock = {100, true};
    row.monitor = {monitor, true};
    row.decoyPull = {2000, true};
    row.decoys = {decoys, true};
    row.stepAway = {stepAway, true};
    row.threat = {threat, true};
    return row;
}

constexpr rows::AiProfileRow monster(int32_t battleClass, std::string_view scoring, std::string_view genericAi = {})
{
    return profile(battleClass, scoring, genericAi, 0, 1, false, true, true);
}

constexpr rows::AiScoringRow scoring(std::string_view eval, uint8_t keep, uint8_t occupant, uint8_t tile = 0,
                                     bool wakeful = false, std::string_view near = {})
{
    rows::AiScoringRow row;
    row.eval = eval;
    row.keep = keep;
    row.occupant = occupant;
    row.tile = tile;
    row.wakeful = wakeful;
    row.near = near;
    return row;
}

} // namespace detail

// The class-0 row is the default of every class without a row of its own.
inline constexpr std::array<rows::AiProfileRow, 15> kProfiles = {
    detail::profile(0, "generic", {}, 5, 2, true, true, true),
    detail::monster(1, kR1),
    detail::monster(6, kR2),
    detail::monster(7, kR3),
    detail::monster(8, kR4),
    detail::monster(9, "a", "focused"),
    detail::monster(10, "a"),
    detail::monster(11, kR5),
    detail::monster(12, kR6),
    detail::monster(13, "a"),
    detail::profile(14, "guard", "sleep_hunter", 0, 1, false, false, false),
    detail::monster(15, "a"),
    detail::monster(16, "a"),
    detail::monster(17, kR7),
    detail::monster(18, kR8),
};

// keep: all 0, by_health 1, first 2, free_arms 3; occupant: generic 0, a 1,
// no_lock 2, avenge 3, sleep_hunter 4, heroes_only 5, foes 6, none 7; tile:
// occupants 0, whole 1.
inline constexpr std::array<rows::AiScoringRow, 11> kScorings = {
    detail::scoring("generic", 0, 0),
    detail::scoring("a", 0, 1),
    detail::scoring(kR1, 1, 1),
    detail::scoring(kR2, 0, 1, 0, true),
    detail::scoring(kR3, 0, 3),
    detail::scoring(kR4, 0, 1, 0, false, kR3),
    detail::scoring(kR5, 0, 7, 1),
    detail::scoring(kR6, 0, 2),
    detail::scoring("guard", 0, 4),
    detail::scoring(kR7, 2, 5),
    detail::scoring(kR8, 3, 6),
};

} // namespace qm::rules::ai_builtin
