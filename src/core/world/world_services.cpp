#include "core/world/world_services.h"

namespace qm {
namespace {

class NoAttackZones final : public AttackZoneRows {
public:
    const rows::WeaponClassRow* attackZoneRow(const Object&) const override { return nullptr; }
};

class NoStance final : public WeaponStance {
public:
    void updateWeaponStance(World&, Object&, Object*) override {}
};

class NoAnimation final : public ActorAnimation {
public:
    void playAnim(Object&, std::string_view, bool, bool) override {}
    void pickIdle(Object&) override {}
    void useWalkAnim(Object&) override {}
    void stopWalk(Object&) override {}
    Status runActions(Object&) override { return success(); }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
};

class NoCombatTexts final : public CombatTexts {
public:
    Status show(World&, Object&, std::string_view, uint8_t) override { return success(); }
};

class NoImpulses final : public ObjectImpulses {
public:
    void impulse(World&, Object&, int32_t) override {}
};

} // namespace

WorldServices WorldServices::none()
{
    static const NoAttackZones attackZones;
    static NoStance stance;
    static NoAnimation animation;
    static NoCombatTexts combatTexts;
    static NoImpulses impulses;
    return {&attackZones, &stance, &animation, &combatTexts, &impulses};
}

} // namespace qm
