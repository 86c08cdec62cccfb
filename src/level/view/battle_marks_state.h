// What the battle view works out before it draws: the hovered fighter and
// how long it has been hovered, the hovered enemy's walk field, whether the
// selected fighter shows its attack range, the free tiles around it, and the
// size of the click marker as it grows and shrinks.
#pragma once

#include "core/world/battle_state.h"
#include "level/play/view_records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qm::view {

struct GridTile {
    int32_t column = 0;
    int32_t row = 0;
    friend bool operator==(const GridTile&, const GridTile&) = default;
};

bool onGrid(const BattleState& battle, int64_t column, int64_t row);
// Walk-block bit 0 of a tile on the grid.
bool walkBlocked(const BattleState& battle, int64_t column, int64_t row);

// The selected fighter, or none.
const BattleFighter* selectedFighter(const BattleState& battle);

// The fighter standing on the tile when it may be hovered: on the grid, not
// removed, not of side 2, shown and without the StartsUnseen mark.
std::optional<uint16_t> hoverableFighter(const BattleState& battle, GridTile tile);

// A change of hovered fighter (or none) restarts the count at `tick` and
// drops the hover walk field; the ticks since the start are refreshed.
void updateHover(level::HoverState& hover, level::HoverWalkField& field, std::optional<uint16_t> hovered,
                 uint64_t tick);

// The heroes may act in phases 1 and 3 while the battle is not busy and the
// pointer is not over the interface.
bool heroesMayAct(const BattleState& battle, bool pointerCaptured);
// The attack mode after this frame's checks.
uint8_t nextAttackMode(const BattleState& battle, bool heroesAct, uint8_t attackMode);

// The fighter's walk field (columns × rows, -1 unreachable), kept in the
// record while the same fighter is asked for; none for an unknown fighter or
// when memory runs out.
std::optional<std::span<const float>> hoverWalkField(level::HoverWalkField& record, const BattleState& battle,
                                                     uint16_t fighter);

// The tiles above, right of, below and left of the selected fighter's tile
// that lie on the grid with walk-block bit 0 clear; none without a selection.
std::array<std::optional<GridTile>, 4> freeNeighbourTiles(const BattleState& battle);

// The click marker's size `ticks` after it was placed: 30, growing by 24 a
// tick and shrinking once past 150; none once below 0.
std::optional<float> clickMarkerSize(uint64_t ticks);

} // namespace qm::view
