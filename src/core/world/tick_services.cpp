/*
 * Supplies do-nothing implementations of the interfaces the world tick calls, so that a World can
 * tick before the real subsystems are plugged in. TickServices::none gathers them into one struct
 * of pointers.
 */
#include "core/world/tick_services.h"

namespace qm {
namespace {

class NoBattle final : public BattleSteps {
public:
    Status tick(BattleState&, World&) override { return success(); }
    Status attack(BattleState&, World&, uint16_t, Object*, const StrikeTarget&, StrikeRoll*, bool) override
    {
        return success();
    }
    Status selectAiComponents(World&, Object&) override { return success(); }
};

class NoTextMotion final : public TextMotion {
public:
    bool step(TextEffect&) override { return true; }
};

class NoBlasts final : public Blasts {
public:
    void spawnExplosion(World&, float, float, float) override {}
};

class NoExperiencePanel final : public ExperiencePanel {
public:
    void open(World&, std::string_view, int32_t, float, float) override {}
};

} // namespace

TickServices TickServices::none()
{
    static NoBattle battle;
    static NoTextMotion texts;
    static NoBlasts blasts;
    static NoExperiencePanel experience;
    return {&battle, &texts, &blasts, &experience};
}

} // namespace qm
