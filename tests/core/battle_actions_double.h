// A stand-in for the battle's actions that records what natives ask of it:
// each call one line. Fighters it adds are plain actors of the World, refused
// on tiles listed as taken; bare script names have a generated file
// "qm_spawn_<name>.ftr" unless listed as missing.
#pragma once

#include "core/world/battle_state.h"
#include "core/world/world.h"
#include "core/world/world_services.h"
#include "core/world_harness.h"

#include <array>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qm::testing {

class BattleActionsDouble final : public BattleActions {
public:
    explicit BattleActionsDouble(WorldHarness& harness) : harness_(harness) {}

    std::vector<std::string> calls;
    std::set<std::pair<int32_t, int32_t>> takenTiles;
    std::set<std::string> missingScripts;
    Error failWith = Error::None;

    Result<Object*> addFighterAt(World& world, std::string_view name, int32_t x, int32_t y, BattleSide side,
                                 bool passive) override
    {
        calls.push_back("add " + std::string(name) + " " + std::to_string(x) + "," + std::to_string(y) + " side " +
                        std::to_string(static_cast<int>(side)) + (passive ? " passive" : ""));
        if (failWith != Error::None) return failWith;
        if (takenTiles.contains({x, y})) return static_cast<Object*>(nullptr);
        Object* const made = harness_.make(std::string(name) + "_" + std::to_string(++spawned_), HostKind::Actor);
        BattleFighter fighter;
        fighter.object = made;
        fighter.side = side;
        fighter.tile = {x, y};
        world.battle.fighters.push_back(fighter);
        return made;
    }
    Result<std::string_view> spawnScriptName(World&, std::string_view name) override
    {
        calls.push_back("script " + std::string(name));
        if (missingScripts.contains(std::string(name))) return std::string_view();
        kept_.push_back("qm_spawn_" + std::string(name) + ".ftr");
        return std::string_view(kept_.back());
    }
    Status dealDamage(BattleState&, World&, uint16_t fighter, int32_t amount, int32_t bonus) override
    {
        calls.push_back("damage " + std::to_string(fighter) + " " + std::to_string(amount) + " bonus " +
                        std::to_string(bonus));
        return failWith;
    }
    Status endHeroTurn(BattleState&, World&) override
    {
        calls.push_back("end turn");
        return failWith;
    }
    void placeObject(World&, const BattleFighter&) override {}
    Object* pickWeapon(World&, const BattleFighter&) override { return nullptr; }
    void faceNearestFoe(BattleState&, World&, uint16_t, bool) override {}
    void faceTile(World&, const BattleFighter&, std::array<int32_t, 2>) override {}

private:
    WorldHarness& harness_;
    std::deque<std::string> kept_{};  // the texts stay where they are
    int spawned_ = 0;
};

} // namespace qm::testing
