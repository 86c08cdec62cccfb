// The classic battle rows: fighter abilities and AI scorings (kept with
// their kin), fighter states, devices, the scripted moments of
// particular classic battles and scenes, and the post-processing chain.
#include "rules/classic/classic_record.h"

#include "rules/lookups/ai_builtin.h"
#include "rules/classic/classic_abilities.h"

#include <array>

namespace qm::rules::classic {
namespace {

using rows::DeviceKind;

constexpr std::array<int32_t, 3> kFadingDamage = {15, 10, 5};
constexpr std::array<int32_t, 1> kBiteDamage = {20};

// `effect` holds the foundation's Effect number (burn 1, freeze 2, gas 3,
// soak 4, sleep 6, bite 8); defending has no row.
constexpr std::array<rows::StateEffectRow, 6> kStateEffects = {{
    {.effect = 1, .turns = 3, .damage = kFadingDamage},
    {.effect = 2, .turns = 2},
    {.effect = 3, .turns = 3, .damage = kFadingDamage},
    {.effect = 4, .turns = 3},
    {.effect = 6, .turns = 2},
    {.effect = 8, .turns = 0, .damage = kBiteDamage},
}};

constexpr std::array<rows::DeviceRow, 4> kDevices = {{
    {.kind = DeviceKind::TimeBomb, .archetype = "ft_time_bomb.ss", .prefix = "TimeBomb", .timer = 2},
    {.kind = DeviceKind::LargeBomb, .archetype = "ft_time_bomb_large.ss", .prefix = "TimeBombLarge", .timer = 6},
    {.kind = DeviceKind::Decoy, .archetype = "ft_distractor.ss", .prefix = "Distractor", .timer = 0},
    {.kind = DeviceKind::Blast, .archetype = "wp_timebomb_explode.s", .prefix = "TimeBombExplode", .timer = 0},
}};

// One monster's transformation in one classic battle: only its delay of 100
// ticks is known here; the battle mode, the names and the dialog are
// placeholders.
constexpr std::array<rows::TransformRow, 1> kTransforms = {{{
    .mode = kPlaceholderMode,
    .who = "placeholder_transform_who",
    .into = "placeholder_transform_into",
    .delay = 100,
}}};

// Dialogs after an enemy turn in two classic battles: placeholders.
constexpr std::array<rows::MidDialogRow, 2> kMidDialogs = {{
    {.mode = kPlaceholderMode, .turn = 0, .dialog = "placeholder_mid_dialog_1"},
    {.mode = kPlaceholderMode, .turn = 1, .dialog = "placeholder_mid_dialog_2"},
}};

// One actor of one classic scene stops repeating "knee_idle"; the scene and
// the actor are placeholders.
constexpr std::array<rows::RepeatTrimRow, 1> kRepeatTrims = {{{
    .scene = "placeholder_scene",
    .actor = "placeholder_actor",
    .anim = "knee_idle",
}}};

// The classic special strike's spin table: a placeholder key with no steps.
constexpr std::array<rows::FighterStrikeRow, 1> kFighterStrikes = {{{.special = {"placeholder_special", 0}}}};

// The fallback chain of every level: no steps.
constexpr std::array<rows::PostChainRow, 1> kPostChains = {{{}}};

} // namespace

void putBattleRows(rows::RulesRecord& record)
{
    record.set<rows::StateEffectRow>(kStateEffects);
    record.set<rows::DeviceRow>(kDevices);
    record.set<rows::TransformRow>(kTransforms);
    record.set<rows::MidDialogRow>(kMidDialogs);
    record.set<rows::RepeatTrimRow>(kRepeatTrims);
    record.set<rows::FighterStrikeRow>(kFighterStrikes);
    record.set<rows::PostChainRow>(kPostChains);
    record.set<rows::AiScoringRow>(ai_builtin::kScorings);
    record.set<rows::AbilitiesRow>(classicAbilitiesRows());
}

} // namespace qm::rules::classic
