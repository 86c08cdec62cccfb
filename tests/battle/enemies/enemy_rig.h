// A battle for the enemies' turn tests: fighters made from the blocks of a
// small project (under the classic rules, so that a weapon's "class" is its
// attack zone's number) and stood on an ASCII map, plans handed out by the test in
// place of the battle AI's, and parts that note every attack.
#pragma once

#include "core/block_world.h"
#include "support/battle_map.h"

#include "battle/enemies/counter_attacks.h"
#include "battle/enemies/enemy_turn.h"
#include "battle/rules/battle_grid.h"
#include "battle/rules/battle_tick.h"
#include "battle/rules/walk_start.h"
#include "battle/rules/turn_parts.h"
#include "core/hooks/creation_hooks.h"
#include "core/world/tick_services.h"
#include "script/values/text_writer.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

// Hands out the plans queued by the test, one per call, and notes who asked.
class QueuedPlanner final : public battle::FighterPlanner {
public:
    std::deque<EnemyPlan> plans;
    std::vector<uint16_t> asked;

    Result<EnemyPlan> plan(BattleState&, World&, uint16_t fighter) override
    {
        asked.push_back(fighter);
        if (plans.empty()) return EnemyPlan{};
        EnemyPlan next = plans.front();
        plans.pop_front();
        return next;
    }
};

// The stand-in battle with the real enemies' turn and counter-attacks; each
// attack is noted as "<attacker> <weapon>", and `afterAttack` may change the
// battle as the strike would.
class NotingParts final : public battle::StandInParts {
public:
    battle::FighterPlanner* planner = nullptr;
    std::vector<std::string> attacks;
    std::function<void(BattleState&, uint16_t)> afterAttack;

    Status enemyTurn(BattleState& battle, World& world, uint8_t side) override
    {
        return battle::enemyTurn(battle, world, *this, *planner, side);
    }
    Result<bool> counterAttacks(BattleState& battle, World& world) override
    {
        return battle::counterAttacks(battle, world);
    }
    Status attack(BattleState& battle, World&, uint16_t attacker, Object* weapon, const StrikeTarget&, StrikeRoll*,
                  bool) override
    {
        const Object* object = battle.fighters[attacker].object;
        attacks.push_back(std::string(object ? object->name : "") + " " + std::string(weapon ? weapon->name : "-"));
        if (afterAttack) afterAttack(battle, attacker);
        return success();
    }
};

class QuietTexts final : public TextMotion {
public:
    bool step(TextEffect&) override { return true; }
};

struct Standing {
    char symbol = 0;
    std::string_view key;  // the block, "fighter f_x"
    BattleSide side = BattleSide::Enemy;
};

class EnemyRig {
public:
    BlockWorld blocks;
    World& world = blocks.world;
    BattleState& battle = world.battle;
    std::string log;
    StringWriter writer{log};
    QueuedPlanner planner;
    NotingParts parts;
    QuietTexts texts;

    EnemyRig(std::string_view project, std::initializer_list<std::string_view> lines,
             std::initializer_list<Standing> standing)
        : blocks{{{"t.qms", std::string(project)}}, BlockWorldOptions{.engineRules = false}}
    {
        parts.planner = &planner;
        const BattleMap map = parseBattleMap(lines);
        applyBattleMap(battle, map);
        battle.battleLog = &writer;
        for (const MapFighter& placed : map.fighters) {
            for (const Standing& wanted : standing) {
                if (wanted.symbol != placed.symbol) continue;
                BattleFighter fighter;
                fighter.object = blocks.made(wanted.key);
                if (fighter.object) {
                    EXPECT_EQ(world::initObject(world, *fighter.object), Error::None) << wanted.key;
                }
                fighter.side = wanted.side;
                fighter.tile = placed.tile;
                fighter.footprint = placed.footprint;
                const auto index = static_cast<uint16_t>(battle.fighters.size());
                battle.fighters.push_back(fighter);
                battle::fillFootprint(battle, placed.tile, placed.footprint, index);
            }
        }
    }

    uint16_t indexOf(std::string_view name) const
    {
        for (uint16_t index = 0; index < battle.fighters.size(); ++index)
            if (battle.fighters[index].object && battle.fighters[index].object->name == name) return index;
        return kNoFighter;
    }
    BattleFighter& fighter(std::string_view name) { return battle.fighters[indexOf(name)]; }

    // The enemies' turn begins with nothing running.
    void beginEnemyTurn()
    {
        battle.phase = BattlePhase::Enemy;
        battle.enemyTurn = {};
        battle.action = {};
    }

    // Battle ticks until the phase leaves "enemy" (or `limit` ticks pass).
    int ticksUntilTheTurnEnds(int limit = 2000)
    {
        for (int tick = 1; tick <= limit; ++tick) {
            const Status stepped = battle::tick(battle, world, parts, texts);
            EXPECT_TRUE(stepped.ok()) << errorName(stepped.error());
            if (!stepped.ok()) return tick;
            if (battle.phase != BattlePhase::Enemy && battle.phase != BattlePhase::Counter) return tick;
            if (battle.sweep.running) return tick;
        }
        return limit;
    }
};

// A plan of a walk along `path`, striking from step `strikeStep` (none below 0) at `aim` with `weapon`.
inline EnemyPlan plannedMove(std::vector<std::array<int32_t, 2>> path, int64_t strikeStep = -1,
                             Object* weapon = nullptr, std::array<int32_t, 2> aim = {})
{
    EnemyPlan plan;
    plan.pathLength = path.size();
    for (size_t step = 0; step < path.size() && step < plan.path.size(); ++step) plan.path[step] = path[step];
    if (strikeStep >= 0) {
        plan.hasStrike = 1;
        plan.strikeStep = static_cast<uint64_t>(strikeStep);
        plan.weapon = weapon;
        plan.aim = {aim[0], aim[1], 0, 100};
    }
    plan.nearestDistance = 2.5f;
    plan.score = 7;
    return plan;
}

} // namespace qm::testing
