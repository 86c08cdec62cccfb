// A battle for the battle tests: a World with fighters made as actors on an
// ASCII map, a placed grid of one world unit per tile, actors that walk one
// path point per tick, and the battle log in a string.
#pragma once

#include "core/battle_scene.h"
#include "support/battle_map.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/battle_tick.h"
#include "battle/rules/turn_parts.h"
#include "core/world/tick_services.h"
#include "script/values/text_writer.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

// Builds a small battle from an ASCII map and moves it on one tick at a time. The BattleRig
// constructor turns the map into a unit grid, then makes an actor, a fighter entry and occupied
// tiles for each map symbol that matches a RigFighter. The fighter's position in the battle's list
// links the tiles, the symbols string and indexOf. A tick runs the battle's own step first and
// walks the actors afterwards, so the battle sees a reached path point on the next tick.
struct RigFighter {
    char symbol = 0;
    std::string_view name;
    BattleSide side = BattleSide::Hero;
    int32_t walkRange = 3;
};

// Every text finishes at once.
class QuickTexts final : public TextMotion {
public:
    bool step(TextEffect&) override { return true; }
};

class BattleRig {
public:
    // Declared first because world and battle are references into it; in the same way log must
    // come before the writer bound to it.
    BattleScene scene;
    World& world = scene.world;
    BattleState& battle = world.battle;
    std::string log;
    StringWriter logWriter{log};
    QuickTexts texts;
    std::string symbols;  // one per fighter index

    BattleRig(std::initializer_list<std::string_view> lines, std::initializer_list<RigFighter> fighters)
    {
        const BattleMap map = parseBattleMap(lines);
        applyBattleMap(battle, map);
        LevelGrid grid;
        grid.width = map.columns;
        grid.height = map.rows;
        grid.xSize = 1.0f;
        grid.ySize = 1.0f;
        world.geometry.grid = grid;
        battle.battleLog = &logWriter;
        for (const MapFighter& placed : map.fighters) {
            // Fighters are numbered in the order the map yields them, not in the order of the list
            // passed in. A map symbol with no match is left out.
            for (const RigFighter& wanted : fighters) {
                if (wanted.symbol != placed.symbol) continue;
                Object* object = scene.actor(wanted.name, {{"x", Value::ofFloat(0.0f)},
                                                           {"y", Value::ofFloat(0.0f)},
                                                           {"z", Value::ofFloat(0.0f)},
                                                           {"angle", Value::ofFloat(0.0f)},
                                                           {"walk_range", Value::ofInt(wanted.walkRange)},
                                                           {"outside_party", Value::ofInt(0)}});
                BattleFighter fighter;
                fighter.object = object;
                fighter.side = wanted.side;
                fighter.tile = placed.tile;
                fighter.footprint = placed.footprint;
                // Taken before the push, so it equals the slot the fighter is about to get; the
                // footprint is filled with that same number.
                const auto index = static_cast<uint16_t>(battle.fighters.size());
                battle.fighters.push_back(fighter);
                battle::fillFootprint(battle, placed.tile, placed.footprint, index);
                battle::placeObject(world, battle.fighters.back());
                symbols += placed.symbol;
            }
        }
    }

    BattleFighter& fighter(std::string_view name)
    {
        for (BattleFighter& fighter : battle.fighters)
            if (fighter.object && fighter.object->name == name) return fighter;
        // An unknown name yields the first fighter, and indexOf then gives 0, so a misspelt name
        // does not stop a test. The battle needs at least one fighter here.
        return battle.fighters.front();
    }
    uint16_t indexOf(std::string_view name) { return static_cast<uint16_t>(&fighter(name) - battle.fighters.data()); }

    std::string occupancy() const { return drawOccupancy(battle, symbols); }

    // Each walking actor reaches its next path point.
    void walkActors()
    {
        for (BattleFighter& fighter : battle.fighters) {
            if (!fighter.object || !fighter.object->host) continue;
            ActorState& actor = fighter.object->host->actor;
            // The index stops at the path's length, which means the walk is over.
            if (actor.pathIndex < actor.pathLength) ++actor.pathIndex;
            actor.turning = 0;
        }
    }

    Status tick(battle::TurnParts& parts)
    {
        const Status stepped = battle::tick(battle, world, parts, texts);
        walkActors();
        return stepped;
    }
};

} // namespace qm::testing
