// The level view's tunables, read by name at every use with a compiled
// default: the grid line and tile pulse numbers and the battle marks'
// colours (r, g, b divided by 255).
#pragma once

#include "platform/sdl/draw_types.h"
#include "rules/tunables/tunables_lookup.h"

#include <string_view>

namespace qm::view {

// An int entry converted to float, a float entry as it is; a colour entry or
// none gives the default.
float numberTunable(tunables::Lookup& table, std::string_view name, float fallback);
// The first three bytes of a colour entry; anything else gives the default.
// Alpha is `alpha`.
platform::FColour colourTunable(tunables::Lookup& table, std::string_view name, tunables::Rgb fallback,
                                float alpha = 1.0f);

// The default of every colour the battle view reads.
namespace colours {
inline constexpr tunables::Rgb kGrid{32, 48, 32};
inline constexpr tunables::Rgb kTilePGCross{178, 178, 50};
inline constexpr tunables::Rgb kPlayerWalkRange{20, 140, 50};
inline constexpr tunables::Rgb kEnemyWalkRange{20, 140, 50};
inline constexpr tunables::Rgb kAiWalkRange{20, 140, 50};
inline constexpr tunables::Rgb kAttackRange{210, 76, 76};
inline constexpr tunables::Rgb kAiAttackRange{210, 76, 76};
inline constexpr tunables::Rgb kFreeTileFrame{255, 128, 0};
inline constexpr tunables::Rgb kSelectedTileFX{130, 55, 20};
inline constexpr tunables::Rgb kEffectRange{210, 210, 0};
inline constexpr tunables::Rgb kFighterArea{50, 50, 178};
} // namespace colours

// The tile pulse: min + (sin(phase) + 1) × (max − min) × 0.5 between
// "tile_flash_min" (0.2) and "tile_flash_max" (0.4).
float tileFlashLevel(tunables::Lookup& table, float phase);
// The pulse at a World tick: its phase is "tile_flash_speed" (0.15) × the tick.
float tilePulse(tunables::Lookup& table, uint64_t tick);

platform::FColour colourPlayerWalkRange(tunables::Lookup& table);
platform::FColour colourEnemyWalkRange(tunables::Lookup& table);

} // namespace qm::view
