// The words of the foundation's enums that rule rows write, with the
// foundation's numbers (one definition; a test holds them against the
// foundation's own text), and the word lists of the rows' own small enums.
#pragma once

#include "rules/reader/convert.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qm::rows {

// The foundation's Effect: a state a hit applies.
inline constexpr std::array<Word, 7> kEffectWords = {{
    {"burn", 1}, {"freeze", 2}, {"gas", 3}, {"soak", 4}, {"defend", 5}, {"sleep", 6}, {"bite", 8},
}};

// The foundation's WeaponKind: the kind of damage a weapon does.
inline constexpr std::array<Word, 13> kWeaponKindWords = {{
    {"none", 0}, {"fire", 1}, {"freeze", 2}, {"electricity", 3}, {"teargas", 4}, {"gas", 5}, {"bullet", 6},
    {"melee", 7}, {"tranq", 9}, {"energy", 11}, {"attract", 12}, {"explosion", 13}, {"flammable", 14},
}};

// The foundation's Resistance, numbers 1 to 8, by its own words.
inline constexpr std::array<Word, 8> kResistanceWords = {{
    {"fire", 1}, {"electricity", 2}, {"attract", 3}, {"energy", 4},
    {"freeze", 5}, {"tranq", 6}, {"gas", 7}, {"flammable", 8},
}};

// The foundation's AiMode.
inline constexpr std::array<Word, 4> kAiModeWords = {{{"free", 0}, {"target", 1}, {"passive", 2}, {"guard", 3}}};

// The game constants a Value row sets, by their codes.
inline constexpr std::array<Word, 12> kGameConstantWords = {{
    {"idle_ticks", 0}, {"party_max", 1}, {"kill_exp_pm", 2}, {"level_points", 3}, {"stat_cap", 4},
    {"skill_step", 5}, {"crit_pm", 6}, {"rage_pm", 7}, {"side_bonus", 8}, {"back_bonus", 9},
    {"counter_step", 10}, {"lose_on_hero_death", 11},
}};
// What the engine uses for a constant that no row sets, by code.
inline constexpr std::array<int32_t, 12> kGameConstantDefaults = {1800, 6, 200, 5, 100, 10, 1200, 2000, 2, 4, 10, 1};

// The special behaviour of a weapon class. The last two are the engine's own
// words for a boss's two hands; only projects write them.
inline constexpr std::array<Word, 11> kWeaponClassKindWords = {{
    {"plain", 0}, {"satellite", 1}, {"time_bomb", 2}, {"decoy", 3}, {"napalm", 4}, {"barrel", 5},
    {"nitrogen", 6}, {"energy", 7}, {"sleep_ball", 8}, {"boss_left", 9}, {"boss_right", 10},
}};

// What an action does, and what a medicine does.
inline constexpr std::array<Word, 3> kActionKindWords = {{{"call", 0}, {"take", 1}, {"explore", 2}}};
inline constexpr std::array<Word, 5> kMedicineKindWords = {{
    {"heal", 0}, {"rage", 1}, {"calm", 2}, {"ungas", 3}, {"wake", 4},
}};

// The number of a word of the list, for tables written in the code; a word
// the list lacks does not compile.
template <size_t N>
consteval uint8_t wordValue(const std::array<Word, N>& words, std::string_view text)
{
    for (const Word& word : words)
        if (word.text == text) return word.value;
    throw "no such word";
}

// The words of an AI scoring row.
inline constexpr std::array<Word, 4> kScoringKeepWords = {{{"all", 0}, {"by_health", 1}, {"first", 2}, {"free_arms", 3}}};
inline constexpr std::array<Word, 8> kScoringOccupantWords = {{
    {"generic", 0}, {"a", 1}, {"no_lock", 2}, {"avenge", 3}, {"sleep_hunter", 4}, {"heroes_only", 5}, {"foes", 6},
    {"none", 7},
}};
inline constexpr std::array<Word, 2> kScoringTileWords = {{{"occupants", 0}, {"whole", 1}}};

} // namespace qm::rows
