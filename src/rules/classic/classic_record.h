// The classic game's built-in style rows, one table per kind, gathered into
// the classic record (`classicRecord`) and the classic style record read
// from it (`classicStyle`, both in rules_state.h).
//
// Where the classic game holds a value this engine was never told, the row
// carries a placeholder, named as such beside it: inert keys (a mode no
// battle level has, a name no entity has) and empty texts. The owner of the
// installed game lays rule rows of the same keys over them.
#pragma once

#include "rules/rows/row_tables.h"

#include <cstdint>
#include <string_view>

namespace qm::rules::classic {

// A battle mode no classic battle level has: the key of placeholder rows
// that must never take effect.
inline constexpr int32_t kPlaceholderMode = -1;

// Each puts the built-in rows of its kinds into `record`.
void putInterfaceRows(rows::RulesRecord& record);  // panel, menu, media, sounds, speakers, grid floors
void putBattleRows(rows::RulesRecord& record);     // states, devices, scripted battle moments, post chain
void putEffectRows(rows::RulesRecord& record);     // WeaponFx and FighterFx

} // namespace qm::rules::classic
