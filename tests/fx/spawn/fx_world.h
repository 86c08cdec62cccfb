// A World for the effect tests: actors with a position and a facing, and a
// battle whose running attack has a zone of one row of cells.
#pragma once

#include "core/objects/object_vars.h"
#include "core/world_harness.h"

#include <optional>
#include <string>
#include <vector>

namespace qm::testing {

class FxWorld {
public:
    WorldHarness harness;
    World& world = harness.world;

    Object* actor(std::string_view name, EffectPoint at, std::optional<float> angle = std::nullopt,
                  int32_t classicId = 0)
    {
        Class* cls = harness.makeClass(std::string(name) + "_class",
                                       {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float},
                                        {"angle", TypeKind::Float}, {"classic_id", TypeKind::Int},
                                        {"class", TypeKind::Int}});
        Object* object = harness.make(name, HostKind::Actor, cls);
        objectVars::setPosition(*object, at.x, at.y, at.z);
        if (angle) objectVars::angle(*object)->value = Value::ofFloat(*angle);
        objectVars::classicId(*object)->value = Value::ofInt(classicId);
        return object;
    }

    // A running attack by `attacker` from tile (0, 0) whose zone 0 covers the
    // cells (1, 0) .. (n, 0), fighter i standing on cell i + 1.
    void attackOver(Object& attacker, const std::vector<Object*>& standing)
    {
        const uint32_t columns = static_cast<uint32_t>(standing.size()) + 1;
        zoneCells.clear();
        for (uint32_t i = 1; i < columns; ++i) zoneCells.push_back({static_cast<int8_t>(i), 0});
        pattern.classicId = 7;
        pattern.effects[0] = zoneCells;
        tables.set(std::span<const rows::PatternRow>(&pattern, 1));
        // A new lookup table is a new rules version: published rows stay current.
        const bool current = harness.rules.isCurrent();
        const rows::RulesRecord published = harness.rules.current();
        (void)harness.rules.publishLookup(tables);
        if (current) harness.rules.publish(published);
        weapon = actor("zone_weapon", {});
        setVarInt<"class">(*weapon, 7);

        BattleState& battle = world.battle;
        battle.columns = columns;
        battle.rows = 1;
        battle.walkBlocks.assign(columns, 0);
        battle.occupancy.assign(columns, kNoFighter);
        battle.fighters.clear();
        for (size_t i = 0; i < standing.size(); ++i) {
            BattleFighter fighter;
            fighter.object = standing[i];
            fighter.tile = {static_cast<int32_t>(i + 1), 0};
            battle.fighters.push_back(fighter);
            battle.occupancy[i + 1] = static_cast<uint16_t>(i);
        }
        BattleFighter self;
        self.object = &attacker;
        battle.fighters.push_back(self);
        battle.occupancy[0] = static_cast<uint16_t>(standing.size());
        battle.action.kind = BattleActionKind::Attack;
        battle.action.fighter = static_cast<uint16_t>(standing.size());
        battle.action.weapon = weapon;
        battle.action.aim.direction = 0;
        battle.active = 1;
    }

    rows::PatternRow pattern;
    std::vector<rows::ZoneOffset> zoneCells;
    rows::RowTables tables;
    Object* weapon = nullptr;
};

} // namespace qm::testing
