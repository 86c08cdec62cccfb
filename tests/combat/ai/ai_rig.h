// A battle drawn as an ASCII grid for the battle AI's tests: the fixture
// writer's project made into a World, its rule rows published with the
// engine's rules on, the fighters placed in the spec's order and the
// battle log kept in a string.
#pragma once

#include "core/block_world.h"
#include "rules/rules_harness.h"

#include "combat/ai/plan.h"
#include "core/grid/grid_view.h"
#include "core/hooks/creation_hooks.h"
#include "core/world/role_sync.h"
#include "fixtures/battle_ascii.h"
#include "rules/loading/row_store.h"
#include "rules/rows/row_kinds.h"
#include "core/objects/object_vars.h"
#include "script/runtime/hook_families.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace qm::testing {

// Fires along the row to the right, up to three tiles; hits the tile reached.
inline const fixtures::AsciiZone kRightGun{1, "pistol", "1,0,s,0,100 2,0,c,0,100 3,0,c,0,100", "0,0", "", ""};
// Strikes any of the four straight neighbours.
inline const fixtures::AsciiZone kClaw{2, "rifle", "1,0,s,0,100 -1,0,s,0,100 0,1,s,0,100 0,-1,s,0,100", "0,0", "",
                                       ""};
// Strikes the neighbour to the left at half strength.
inline const fixtures::AsciiZone kLeftJab{3, "dartgun", "-1,0,s,0,50", "0,0", "", ""};

// The members are declared in the order they depend on each other: drawn comes before blocks,
// which is made from its source, and world and battle are references into blocks. A test builds a
// rig, adjusts battle or the objects through the helpers, calls plan() and compares describe() of
// the result with a line of text.
class AiRig {
public:
    fixtures::AsciiBattle drawn;
    BlockWorld blocks;
    World& world = blocks.world;
    BattleState& battle = world.battle;
    std::string log;
    StringWriter logWriter{log};

    explicit AiRig(const fixtures::AsciiBattleSpec& spec) : AiRig(fixtures::asciiBattle(spec)) {}

    // The grid arrays must have their size before add() runs, because add() writes each fighter's
    // footprint into occupancy. The checks here are EXPECTs, since gtest's ASSERT macros cannot be
    // used in a constructor; after a failed one the rig is still built to the end.
    explicit AiRig(fixtures::AsciiBattle battleDrawn)
        : drawn(std::move(battleDrawn)), blocks({{"rig.qms", drawn.source}})
    {
        publish(drawn.ruleRows);
        battle.columns = drawn.columns;
        battle.rows = drawn.rows;
        const size_t cells = size_t{drawn.columns} * drawn.rows;
        // Only the walk blocks come from the drawing. The other arrays start with one neutral
        // entry per cell: no fighter, 0 for fire and gas, -1 in the walk field.
        battle.walkBlocks.assign(drawn.walkBlocks.begin(), drawn.walkBlocks.end());
        battle.occupancy.assign(cells, kNoFighter);
        battle.fireMap.assign(cells, 0);
        battle.gasMap.assign(cells, 0);
        battle.walkField.assign(cells, -1.0f);
        battle.battleLog = &logWriter;
        battle.phase = BattlePhase::Enemy;
        battle.active = 1;
        for (const fixtures::AsciiPlacement& placed : drawn.fighters) add(placed);
        for (const std::string& key : drawn.weaponKeys) {
            // A key for which no object was made is skipped without failing the test.
            Object* made = blocks.made(key);
            if (made) {
                EXPECT_EQ(world::initObject(world, *made), Error::None) << key;
            }
        }
        // Roles are synced last, when every fighter has its index and the objects have been
        // initialised.
        EXPECT_TRUE(world::syncRoles(world, &battle).ok());
    }

    // The index is the fighter's place in the spec's list. It is not checked, and the fighter must
    // have an object.
    Object& object(uint16_t index) { return *battle.fighters[index].object; }
    // A weapon object by its block name.
    Object* weapon(std::string_view name)
    {
        // The list can hold null entries, and the first object of that name is returned, weapon or
        // not.
        for (Object* object : world.runtime.objects)
            if (object && object->name == name) return object;
        return nullptr;
    }
    // Overwrites a variable the object already has. For an unknown name the ASSERT fails the test
    // but leaves only this function, so the caller runs on.
    void setInt(Object& object, std::string_view name, int32_t value)
    {
        VarSlot* slot = objectVars::varByName(object, name);
        ASSERT_NE(slot, nullptr) << name;
        slot->value = Value::ofInt(value);
    }

    Result<ai::AiPlanResult> plan(uint16_t fighter, ai::SearchKind search = ai::SearchKind::Memoised,
                                  ai::PlanCounters* counters = nullptr)
    {
        return ai::plan(battle, world, fighter, {search, counters});
    }

    // The plan as a line: "path 0,0 1,0; strike 1 w_gun at 3,0 zone 0 pct 100; score 40; foe 2".
    static std::string describe(const ai::AiPlanResult& plan)
    {
        std::ostringstream out;
        out << "path";
        // Bounded by the array as well as by pathLength. An empty path prints as "path;" with no
        // tiles.
        for (uint64_t entry = 0; entry < plan.pathLength && entry < plan.path.size(); ++entry)
            out << " " << plan.path[entry][0] << "," << plan.path[entry][1];
        out << "; ";
        // The strike step counts from 0, the tile the fighter starts on.
        if (plan.hasStrike)
            out << "strike " << plan.strikeStep << " " << (plan.weapon ? plan.weapon->name : "?") << " at "
                << plan.aim[0] << "," << plan.aim[1] << " zone " << int(plan.zone) << " pct " << int(plan.percent);
        else
            out << "no strike";
        out << "; score " << plan.score << "; foe " << plan.nearestDistance;
        return out.str();
    }

private:
    // The store is built on the arena of calls_, so it is declared second and destroyed first.
    std::unique_ptr<RowCalls> calls_;
    std::unique_ptr<rows::RowStore> store_;

    void publish(const std::string& source)
    {
        // Without rows the rules stay as BlockWorld set them up; project rules are not even
        // switched on.
        if (source.empty()) return;
        calls_ = std::make_unique<RowCalls>(source);
        store_ = std::make_unique<rows::RowStore>(calls_->arena);
        for (const CallExpr* call : calls_->calls) {
            rows::ReadContext context{calls_->arena};
            // Each row goes to the lookup tables or to the style record by its call name. A
            // refused row fails the test with its name and code, and the remaining rows are still
            // read.
            const Status status = rows::isLookupKind(call->name) ? store_->addLookupRow(*call, context)
                                                                  : store_->addStyleRow(*call, context);
            EXPECT_TRUE(status.ok()) << call->name << " " << static_cast<int>(context.code);
        }
        blocks.rules.setProjectRules(true);
        EXPECT_TRUE(blocks.rules.publishLookup(store_->lookupTables()).ok());
        blocks.rules.publish(store_->styleRecord());
    }

    // A key that made no object still adds a fighter, so the later indexes keep matching the spec.
    void add(const fixtures::AsciiPlacement& placed)
    {
        BattleFighter fighter;
        fighter.object = blocks.made(placed.key);
        if (fighter.object) {
            EXPECT_EQ(world::initObject(world, *fighter.object), Error::None) << placed.key;
        }
        fighter.side = static_cast<BattleSide>(placed.side);
        fighter.tile = {placed.column, placed.row};
        fighter.footprint = placed.footprint;
        // Taken before push_back, so it is the slot the fighter is about to fill and the number
        // that marks its tiles.
        const auto index = static_cast<uint16_t>(battle.fighters.size());
        battle.fighters.push_back(fighter);
        core::fillFootprint(battle.occupancy, battle.columns, battle.rows, fighter.tile, fighter.footprint, index);
    }
};

} // namespace qm::testing
