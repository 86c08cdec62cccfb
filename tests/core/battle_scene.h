// A World with the host hooks installed and a battle to put fighters in:
// fighters made as actors with declared variables, placed on tiles of a
// grid, Abilities rows published as the rules' current rows, and recorders
// standing in for the animations and floating texts.
#pragma once

#include "world_harness.h"

#include "core/world/battle_state.h"
#include "core/hooks/host_hooks.h"
#include "core/world/world_services.h"
#include "script/runtime/runtime_harness.h"
#include "script/values/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

// What the marks asked of the animations and the floating texts, one line each.
class Recorder final : public ActorAnimation, public CombatTexts {
public:
    std::vector<std::string> lines;

    void playAnim(Object& actor, std::string_view name, bool loop, bool playing) override
    {
        lines.push_back(std::string(actor.name) + " plays " + std::string(name) + (loop ? " looped" : "") +
                        (playing ? "" : " in passing"));
    }
    void pickIdle(Object& actor) override { lines.push_back(std::string(actor.name) + " picks an idle"); }
    void useWalkAnim(Object& actor) override { lines.push_back(std::string(actor.name) + " walks"); }
    void stopWalk(Object& actor) override { lines.push_back(std::string(actor.name) + " stops"); }
    Status runActions(Object&) override { return success(); }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view, int32_t) override {}
    Status show(World&, Object& object, std::string_view text, uint8_t kind) override
    {
        lines.push_back(std::string(object.name) + " shows " + std::string(text) + " as " + std::to_string(kind));
        return success();
    }
};

class BattleScene {
public:
    WorldHarness harness;
    World& world = harness.world;
    Recorder recorder;

    BattleScene()
    {
        natives::installHostHooks(world);
        world.services.animation = &recorder;
        world.services.combatTexts = &recorder;
    }

    // An actor with a host; `vars` become its variables (kinds from their tags).
    Object* actor(std::string_view name, std::initializer_list<std::pair<std::string_view, Value>> vars = {})
    {
        Object* object = harness.make(name, HostKind::Actor);
        for (const auto& [variable, value] : vars) setVar(*object, variable, value);
        return object;
    }

    static TypeKind kindOf(const Value& value)
    {
        switch (value.tag) {
        case ValueTag::Int: return TypeKind::Int;
        case ValueTag::Float: return TypeKind::Float;
        case ValueTag::String: return TypeKind::String;
        case ValueTag::Bool: return TypeKind::Bool;
        default: return TypeKind::Other;
        }
    }

    void setVar(Object& object, std::string_view name, Value value)
    {
        if (VarSlot* slot = object.varById(*names::intern(name))) {
            slot->value = value;
            return;
        }
        (void)object.putVar(world.runtime.worldArena(), name, VarSlot{value, kindOf(value)});
    }

    // A grid of columns x rows with the battle on; fighters are added by fighter().
    void startBattle(uint32_t columns = 10, uint32_t rows = 10)
    {
        BattleState& battle = world.battle;
        battle.columns = columns;
        battle.rows = rows;
        battle.occupancy.assign(size_t{columns} * rows, 0xFFFF);
        battle.active = 1;
    }

    BattleFighter& fighter(Object& object, BattleSide side, int32_t x, int32_t y)
    {
        BattleState& battle = world.battle;
        BattleFighter fighter;
        fighter.object = &object;
        fighter.side = side;
        fighter.tile = {x, y};
        const auto index = static_cast<uint16_t>(battle.fighters.size());
        battle.fighters.push_back(fighter);
        if (x >= 0 && y >= 0 && static_cast<uint32_t>(x) < battle.columns && static_cast<uint32_t>(y) < battle.rows)
            battle.occupancy[static_cast<size_t>(y) * battle.columns + static_cast<size_t>(x)] = index;
        return battle.fighters.back();
    }

    // The rows become the rules' current Abilities rows.
    void publishAbilities(std::vector<rows::AbilitiesRow> rows)
    {
        abilities_ = std::move(rows);
        rows::RulesRecord record;
        record.lists[static_cast<size_t>(rows::StyleSlot::Abilities)] = {
            reinterpret_cast<const std::byte*>(abilities_.data()), static_cast<uint32_t>(abilities_.size())};
        harness.rules.publish(record);
    }

    static std::string printed(const Value& value) { return ScriptHarness::printed(value); }

private:
    std::vector<rows::AbilitiesRow> abilities_;
};

} // namespace qm::testing
