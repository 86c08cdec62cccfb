// A battle over project blocks for the tests of damage, states and
// experience: fighters made from the blocks of a source and placed on a
// one-row grid, roles settled from their sides, the battle log in a string,
// and the floating texts and animations noted by a recorder.
#pragma once

#include "core/battle_scene.h"
#include "core/block_world.h"

#include "core/grid/grid_view.h"
#include "core/hooks/creation_hooks.h"
#include "core/world/role_sync.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

class FighterRig {
public:
    BlockWorld blocks;
    World& world = blocks.world;
    BattleState& battle = world.battle;
    Recorder recorder;
    std::string log;
    StringWriter logWriter{log};

    explicit FighterRig(std::string_view source, uint32_t columns = 8, uint32_t rows = 2)
        : blocks({{"rig.qms", std::string(source)}})
    {
        world.services.animation = &recorder;
        world.services.combatTexts = &recorder;
        battle.columns = columns;
        battle.rows = rows;
        const size_t cells = size_t{columns} * rows;
        battle.walkBlocks.assign(cells, 0);
        battle.occupancy.assign(cells, kNoFighter);
        battle.fireMap.assign(cells, 0);
        battle.gasMap.assign(cells, 0);
        battle.walkField.assign(cells, -1.0f);
        battle.battleLog = &logWriter;
        battle.phase = BattlePhase::Player;
        battle.active = 1;
    }

    // The object of the block ("fighter f_x"), set up as the level would.
    Object* object(std::string_view key)
    {
        Object* made = blocks.made(key);
        EXPECT_NE(made, nullptr) << key << blocks.checkLog;
        if (made) {
            EXPECT_EQ(world::initObject(world, *made), Error::None) << key;
        }
        return made;
    }

    // A fighter of the block's object on the tile; its index.
    uint16_t add(std::string_view key, BattleSide side, std::array<int32_t, 2> tile, uint32_t footprint = 1)
    {
        BattleFighter fighter;
        fighter.object = object(key);
        fighter.side = side;
        fighter.tile = tile;
        fighter.footprint = footprint;
        const auto index = static_cast<uint16_t>(battle.fighters.size());
        battle.fighters.push_back(fighter);
        core::fillFootprint(battle.occupancy, battle.columns, battle.rows, tile, footprint, index);
        EXPECT_TRUE(world::syncRoles(world, &battle).ok());
        return index;
    }

    Object& objectOf(uint16_t index) { return *battle.fighters[index].object; }

    std::string var(uint16_t index, std::string_view name) { return BlockWorld::var(objectOf(index), name); }

    // The recorder's lines, taken.
    std::vector<std::string> takeLines() { return std::exchange(recorder.lines, {}); }
    std::string takeLog() { return std::exchange(log, {}); }
};

} // namespace qm::testing
