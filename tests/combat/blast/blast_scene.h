// A battle for the blast tests: a World with fighters and weapons made as
// objects, a placed grid of one world unit per tile, a recorder of the
// explosions shown and the battle log in a string.
#pragma once

#include "core/battle_scene.h"

#include "core/world/tick_services.h"
#include "script/values/text_writer.h"

#include <array>
#include <string>
#include <vector>

namespace qm::testing {

class RecordedBlasts final : public Blasts {
public:
    std::vector<std::array<float, 3>> points;
    void spawnExplosion(World&, float x, float y, float z) override { points.push_back({x, y, z}); }
};

class BlastScene {
public:
    BattleScene scene;
    World& world = scene.world;
    BattleState& battle = world.battle;
    RecordedBlasts blasts;
    std::string log;
    StringWriter logWriter{log};

    explicit BlastScene(uint32_t columns = 8, uint32_t rows = 4)
    {
        scene.startBattle(columns, rows);
        LevelGrid grid;
        grid.width = columns;
        grid.height = rows;
        grid.xSize = 1.0f;
        grid.ySize = 1.0f;
        world.geometry.grid = grid;
        world.tickServices = TickServices::none();
        world.tickServices.blasts = &blasts;
        battle.battleLog = &logWriter;
    }

    Object* weapon(std::string_view name, int32_t classicId)
    {
        Object* object = scene.harness.make(name, HostKind::Weapon);
        scene.setVar(*object, "classic_id", Value::ofInt(classicId));
        return object;
    }

    // A neutral explodable fighter whose blast strikes with `blastWeapon` (none: no variable).
    uint16_t barrel(std::string_view name, int32_t x, int32_t y, std::string_view blastWeapon)
    {
        Object* object = scene.actor(name);
        if (!blastWeapon.empty()) scene.setVar(*object, "blast_weapon", Value::ofString(blastWeapon));
        BattleFighter& fighter = scene.fighter(*object, BattleSide::Neutral, x, y);
        fighter.explodable = 1;
        return static_cast<uint16_t>(battle.fighters.size() - 1);
    }

    uint16_t hero(std::string_view name, int32_t x, int32_t y)
    {
        scene.fighter(*scene.actor(name), BattleSide::Hero, x, y);
        return static_cast<uint16_t>(battle.fighters.size() - 1);
    }
};

} // namespace qm::testing
