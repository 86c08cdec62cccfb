// The battle's side of what the natives and World creation ask of a
// running battle: spawning fighters, damage, the end of the heroes' turn,
// and placing, arming and turning fighters. Fills the World's
// `BattleActions`.
#pragma once

#include "core/world/world_services.h"

namespace qm::battle {

class Actions final : public BattleActions {
public:
    Result<Object*> addFighterAt(World& world, std::string_view name, int32_t x, int32_t y, BattleSide side,
                                 bool passive) override;
    Result<std::string_view> spawnScriptName(World& world, std::string_view name) override;
    Status dealDamage(BattleState& battle, World& world, uint16_t fighter, int32_t amount, int32_t bonus) override;
    Status endHeroTurn(BattleState& battle, World& world) override;
    void placeObject(World& world, const BattleFighter& fighter) override;
    Object* pickWeapon(World& world, const BattleFighter& fighter) override;
    void faceNearestFoe(BattleState& battle, World& world, uint16_t fighter, bool animate) override;
    void faceTile(World& world, const BattleFighter& fighter, std::array<int32_t, 2> tile) override;
};

} // namespace qm::battle
