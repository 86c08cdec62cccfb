#include "core/world/world_services.h"

#include "core/objects/object_vars.h"

namespace qm {
namespace {

class NoStance final : public WeaponStance {
public:
    void updateWeaponStance(World&, Object&, Object*) override {}
};

class NoBattleActions final : public BattleActions {
public:
    Result<Object*> addFighterAt(World&, std::string_view, int32_t, int32_t, BattleSide, bool) override
    {
        // A null fighter in a successful result is the interface's answer for a refused spawn, so
        // callers must test the pointer as well as the status.
        return static_cast<Object*>(nullptr);
    }
    Result<std::string_view> spawnScriptName(World&, std::string_view) override { return std::string_view{}; }
    Status dealDamage(BattleState&, World&, uint16_t, int32_t, int32_t) override { return success(); }
    Status endHeroTurn(BattleState&, World&) override { return success(); }
    void placeObject(World&, const BattleFighter&) override {}
    Object* pickWeapon(World&, const BattleFighter&) override { return nullptr; }
    void faceNearestFoe(BattleState&, World&, uint16_t, bool) override {}
    void faceTile(World&, const BattleFighter&, std::array<int32_t, 2>) override {}
};

class NoAnimation final : public ActorAnimation {
public:
    void playAnim(Object&, std::string_view, bool, bool) override {}
    void pickIdle(Object&) override {}
    void useWalkAnim(Object&) override {}
    void stopWalk(Object&) override {}
    Status runActions(Object&) override { return success(); }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    // Answers as for an actor without a slot of its own for the name. The view still points at the
    // caller's text and lives no longer than it.
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view, int32_t) override {}
};

class NoCombatTexts final : public CombatTexts {
public:
    Status show(World&, Object&, std::string_view, uint8_t) override { return success(); }
};

class NoEffectSpawns final : public EffectSpawns {
public:
    Status startForKind(World&, Object&, int32_t, std::array<float, 3>) override { return success(); }
    Status startFixed(World&, Object&) override { return success(); }
    Result<int32_t> spawnRocket(World&, Object&, const RocketLaunch&) override { return 0; }
};

class NoMorphs final : public ActorMorphs {
public:
    Status start(World&, Object&, std::string_view, std::string_view, std::string_view) override { return success(); }
};

class NoStrikeEffects final : public StrikeEffects {
public:
    Status flash(World&, Object&, Object*, std::array<float, 3>) override { return success(); }
    // 0 is the id for nothing launched, so the battle has no effect entry to wait on.
    Result<int32_t> launchFirstShot(World&, Object&, Object*, std::array<float, 3>) override { return 0; }
    Result<int32_t> launchSecondShot(World&, Object&, Object*, std::array<float, 3>) override { return 0; }
    Status hitEffects(World&, Object&, Object*, std::array<float, 3>, bool) override { return success(); }
};

class NoLingeringEffects final : public LingeringEffects {
public:
    void renew(World&, const PointTest&) override {}
};

class NoAmmoStacks final : public AmmoStacks {
public:
    Result<Object*> ammoStackFor(World&, Object&, Object&) override { return static_cast<Object*>(nullptr); }
};

} // namespace

// Not pure, so NoMorphs inherits it by overriding start alone. It doesn't call start: a subsystem
// that fills only start still gets no fighter morph from here.
Status ActorMorphs::morphObject(BattleState&, World&, Object&, std::string_view, std::string_view, std::string_view,
                                std::optional<std::string_view>, bool)
{
    return success();
}

// Builds the text by value and leaves the World untouched; the kind is ignored, so a heal and a
// popup come out alike. An object at (10, 20, 0) gives a text at exactly that point.
Result<TextEffect> CombatTexts::make(World&, const Object& object, std::string_view text, uint8_t)
{
    const objectVars::Position at = objectVars::position(object);
    TextEffect made;
    made.x = at.x;
    made.y = at.y;
    made.z = at.z;
    // A text that setText refuses ends the call here with its error, and the caller gets no partly
    // filled effect.
    QM_TRY(made.setText(text));
    return made;
}

Status StrikeEffects::bloodBurst(World&, Object&, Object&) { return success(); }
Status StrikeEffects::flareBurst(World&, Object&, Object&) { return success(); }
// The empty braces take the struct's own defaults, not zeros: 30 ticks, range 600 and level 500.
StrikeEffects::ShockerLight StrikeEffects::shockerLight(World&, Object*) { return {}; }

WorldServices WorldServices::none()
{
    static NoStance stance;
    static NoAnimation animation;
    static NoCombatTexts combatTexts;
    static NoEffectSpawns effectSpawns;
    static NoMorphs morphs;
    static NoStrikeEffects strikeEffects;
    static NoLingeringEffects lingering;
    static NoBattleActions battleActions;
    static NoAmmoStacks ammoStacks;
    // Filled by position, so the order must match the fields of WorldServices. The eighth,
    // spriteFrames, is the one left null: code that uses it must check first.
    return {&stance, &animation, &combatTexts, &effectSpawns, &morphs, &strikeEffects, &lingering, nullptr,
            &battleActions, &ammoStacks};
}

} // namespace qm
