// What the world model asks of subsystems that stand above it: the battle
// system's hand stance of an actor and its actions on a running battle
// (spawning, damage, the end of the heroes' turn, placing and turning
// fighters), the simulation's animation start, the
// floating combat texts of the visual effects, the scene commands' push of an
// active animation and the effects of an attack's moments. Each of those
// subsystems fills its interface; until one does, the World uses the
// stand-in, which finds nothing and changes nothing.
#pragma once

#include "core/world/effect_list.h"
#include "loaders/graphics/model.h"
#include "platform/result.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

namespace qm {

struct BattleFighter;
struct BattleState;
struct Object;
struct World;
enum class BattleSide : uint8_t;

// Filled by the battle system.
class WeaponStance {
public:
    virtual ~WeaponStance() = default;
    // Sets the actor's hand stance from what it holds (none: empty hands) and
    // restarts its idle animation when the stance changes.
    virtual void updateWeaponStance(World& world, Object& actor, Object* weapon) = 0;
};

// Filled by the battle system: what the natives and the battle set-up of
// World creation ask of a running battle. Each call acts on `world.battle`
// or on the battle given.
class BattleActions {
public:
    virtual ~BattleActions() = default;
    // Makes a fighter from `name` (a block path, a classic fighter file with
    // its extension, or a bare name of a classic fighter script) on the tile
    // (x, y) for the side, and enlists it; `passive` fighters skip their
    // turns. None, without an error, when it is refused (no battle, the tile
    // is blocked or taken, the class does not load, the square does not fit).
    // Errors: OutOfMemory, or those of the object's creation and its scripts.
    virtual Result<Object*> addFighterAt(World& world, std::string_view name, int32_t x, int32_t y,
                                         BattleSide side, bool passive) = 0;
    // The generated classic fighter file of a bare name (made once, kept in
    // the World); empty when there is no such script or the name is not
    // bare. Errors: OutOfMemory.
    virtual Result<std::string_view> spawnScriptName(World& world, std::string_view name) = 0;
    // Takes health from the fighter, with its floating number, hooks and
    // death; `bonus` is the part of `amount` a strike's back or side gave.
    virtual Status dealDamage(BattleState& battle, World& world, uint16_t fighter, int32_t amount,
                              int32_t bonus) = 0;
    // The heroes' turn ends (or is asked to end once the running action has).
    virtual Status endHeroTurn(BattleState& battle, World& world) = 0;

    // The battle foundation's steps the set-up calls.
    // Writes the fighter's tile point into its object's "x", "y", "z".
    virtual void placeObject(World& world, const BattleFighter& fighter) = 0;
    // The weapon the fighter attacks with; none without a usable one.
    virtual Object* pickWeapon(World& world, const BattleFighter& fighter) = 0;
    // Turns the fighter where its stand hook says, else to its nearest foe.
    virtual void faceNearestFoe(BattleState& battle, World& world, uint16_t fighter, bool animate) = 0;
    // Turns the fighter's actor toward the centre of the tile (column, row).
    virtual void faceTile(World& world, const BattleFighter& fighter, std::array<int32_t, 2> tile) = 0;
};

// What the link natives need of an actor's model: its base offset, its own
// scale (0 or less: none given) and its link points, borrowed from the model
// cache. A point carries x, y, z and a value as bits in its first four words.
struct ModelLinks {
    std::array<float, 3> baseOffset{};
    float scale = 0.0f;
    std::span<const ModelMarker> points;
};

// Filled by the world simulation.
class ActorAnimation {
public:
    virtual ~ActorAnimation() = default;
    // Starts the actor's named animation: once unless `loop`; `playing`
    // makes it the animation a wait for the animation waits for.
    virtual void playAnim(Object& actor, std::string_view name, bool loop, bool playing) = 0;
    // Chooses the actor's next idle animation.
    virtual void pickIdle(Object& actor) = 0;
    // Ends the actor's walk animation where it stands: back to its idles.
    virtual void useWalkAnim(Object& actor) = 0;
    // Ends the actor's walk where it stands.
    virtual void stopWalk(Object& actor) = 0;
    // Works the actor's action queue off as far as it goes this tick.
    // Errors: OutOfMemory, or one a script call or the walk planning passes up.
    virtual Status runActions(Object& actor) = 0;
    // Puts the actor on point `start` of the named area outline and lets it
    // walk the points after it as a track. Errors: OutOfMemory.
    virtual Status walkOnTrack(Object& actor, std::string_view track, int32_t start, float height) = 0;

    // For the natives that steer a path walker: the animation the actor plays
    // for a requested name (its own slot for the name, else the name itself).
    virtual std::string_view findAnim(const Object& actor, std::string_view name) = 0;
    // The actor's model as links and attachments see it: the model of the actor's "mesh"; none without a model cache or when
    // the model does not load. The points live as long as the cache.
    virtual std::optional<ModelLinks> modelLinks(const Object& actor) = 0;

    // For the hero natives: puts the party on the points of the named area
    // (ASCII case ignored; an empty name takes the first unnamed area), one
    // member a point and the rest on its control point; mode 1 stands them
    // on the battle walk map. Nothing without such an area.
    virtual void placePartyAtPath(std::string_view area, int32_t mode) = 0;
};

// Filled by the visual effects.
class CombatTexts {
public:
    virtual ~CombatTexts() = default;
    static constexpr uint8_t kHeal = 1;
    static constexpr uint8_t kPopup = 5;
    static constexpr uint8_t kNoAmmo = 8;
    // Queues a floating text of the kind over the object. Errors: OutOfMemory.
    virtual Status show(World& world, Object& object, std::string_view text, uint8_t kind) = 0;
    // A text of the kind over the object for a caller that keeps it in its
    // own list, outside the queue. Until the effects fill it: the bare text
    // at the object's point. Errors: NameTooLong past 32 bytes.
    virtual Result<TextEffect> make(World& world, const Object& object, std::string_view text, uint8_t kind);
};

// Filled by the visual effects' spawning: the effects a scene starts on an
// actor and the rocket it launches. The stand-in starts nothing.
//
// The rocket template: the flight every scene rocket's projectile starts
// from. Besides its light and trail colours, speed scale, speed limit, trail
// look and move scale every field is 0 or empty; the launch fills in its
// points, sprites and speed.
constexpr rows::FlightParams rocketTemplate()
{
    rows::FlightParams flight;
    flight.lightRgb = {1.0f, 1.0f, 1.0f};
    flight.speedScale = 1.0f;
    flight.maxSpeed = std::numeric_limits<float>::max();
    flight.meshScale = 0.0f;
    flight.trailSize = 0.0f;
    flight.trailSizeFade = -0.3f;
    flight.trailFade = 0.8f;
    flight.trailDisp = -0.004f;
    flight.trailPeriod = 2;
    flight.trailRgb = {1.0f, 1.0f, 1.0f};
    flight.trailBack = 140.0f;
    flight.trailAs = 0.15f;
    flight.k = 1.0f;
    flight.holdLinks = {};
    return flight;
}
inline constexpr rows::FlightParams kRocketTemplate = rocketTemplate();

// What a scene rocket is launched with. The launch point is the actor's
// effect launch point at `scale` with the offsets (forward, side, up).
struct RocketLaunch {
    int32_t attackKind = 1024;
    float scale = 0.15f;
    std::array<float, 3> launchOffsets{100.0f, 0.0f, 400.0f};
    std::array<float, 3> target{};
    float speedFactor = 1.0f;
    std::array<std::string_view, 2> sprites{"kula1", "kula2"};
    const rows::FlightParams* shape = &kRocketTemplate;
};

class EffectSpawns {
public:
    virtual ~EffectSpawns() = default;
    // The effects of the attack kind on the actor, at its position.
    virtual Status startForKind(World& world, Object& actor, int32_t attackKind, std::array<float, 3> at) = 0;
    // The fixed effect (the voltage arcs) on the actor.
    virtual Status startFixed(World& world, Object& actor) = 0;
    // Builds the rocket from the effect row of its attack kind (weapon class
    // key 0) and spawns it into the World's effect lists: its projectile id,
    // 0 when nothing was spawned (no row, or the row is not valid).
    // Errors: OutOfMemory.
    virtual Result<int32_t> spawnRocket(World& world, Object& actor, const RocketLaunch& launch) = 0;
};

// Filled by the model morph: the actor turns into the archetype's mesh
// while playing the animation. The stand-in changes nothing.
class ActorMorphs {
public:
    virtual ~ActorMorphs() = default;
    virtual Status start(World& world, Object& actor, std::string_view archetype, std::string_view mesh,
                         std::string_view animation) = 0;
    // A fighter's morph: its move and attack locks released, the morph
    // started, whether it keeps its "hp" recorded, the sound queued (none:
    // silent) and "  <name>: transform" written to the battle's log.
    // Errors: OutOfMemory. Does nothing until the simulation fills it.
    virtual Status morphObject(BattleState& battle, World& world, Object& actor, std::string_view archetype,
                               std::string_view mesh, std::string_view animation,
                               std::optional<std::string_view> sound, bool keepHp);
};

// Filled by the visual effects' spawning: the effects of an attack's moments,
// each for the attacker and its weapon at a world point (the centre of the
// target tile). A launch gives the id of its entry in the World's effect
// list (the battle waits on it), 0 when nothing was launched. The stand-in
// shows nothing and launches nothing.
class StrikeEffects {
public:
    virtual ~StrikeEffects() = default;
    // The flash of the weapon at the point.
    virtual Status flash(World& world, Object& attacker, Object* weapon, std::array<float, 3> at) = 0;
    // The shot toward the point. Errors: OutOfMemory.
    virtual Result<int32_t> launchFirstShot(World& world, Object& attacker, Object* weapon,
                                            std::array<float, 3> at) = 0;
    // The second shot of a weapon that fires twice. Errors: OutOfMemory.
    virtual Result<int32_t> launchSecondShot(World& world, Object& attacker, Object* weapon,
                                             std::array<float, 3> at) = 0;
    // The effects where a strike hits; `secondShot` for the strike of a second shot.
    virtual Status hitEffects(World& world, Object& attacker, Object* weapon, std::array<float, 3> at,
                              bool secondShot) = 0;

    // What a strike's hit shows on its target. Each does nothing until the
    // effects fill it, so a double that records only the moments above need
    // not answer them.
    // Blood sprays from the target toward the attacker.
    virtual Status bloodBurst(World& world, Object& target, Object& attacker);
    // Sparks fly from the target toward the attacker.
    virtual Status flareBurst(World& world, Object& target, Object& attacker);
    // The light a shocker weapon casts on its target: how long the target
    // stays shocked (ticks), the light's range and its level.
    struct ShockerLight {
        int32_t timeout = 30;
        float range = 600.0f;
        float level = 500.0f;
    };
    virtual ShockerLight shockerLight(World& world, Object* weapon);
};

// Filled by the visual effects: the effects that linger where they were
// made (the puffs of a gas cloud), each with a counter that holds while it
// is 0 and a start value to count from. The stand-in has none.
class LingeringEffects {
public:
    virtual ~LingeringEffects() = default;
    using PointTest = std::function<bool(std::array<float, 3>)>;
    // Every lingering effect whose counter is 0 and whose world point
    // `cleared` accepts takes its counter back from its start value.
    virtual void renew(World& world, const PointTest& cleared) = 0;
};

// Filled by the level renderer's sprite textures: how many frames an effect
// sprite has, so that its effects know when they have run through them.
class SpriteFrames {
public:
    virtual ~SpriteFrames() = default;
    // The frame count of the sprite (ASCII case ignored); 0 when there is no
    // such sprite.
    virtual uint32_t frameCount(std::string_view sprite) = 0;
};

// Filled by the inventory: the member's stack of the ammunition item's
// classic id, found or made. The stand-in answers none.
class AmmoStacks {
public:
    virtual ~AmmoStacks() = default;
    // Errors: OutOfMemory, or those of making the stack.
    virtual Result<Object*> ammoStackFor(World& world, Object& member, Object& ammunition) = 0;
};

struct WorldServices {
    WeaponStance* stance;
    ActorAnimation* animation;
    CombatTexts* combatTexts;
    EffectSpawns* effectSpawns;
    ActorMorphs* morphs;
    StrikeEffects* strikeEffects;
    LingeringEffects* lingering;
    // None: the World has no sprite textures, and effects keep the frame
    // count they were made with.
    SpriteFrames* spriteFrames;
    BattleActions* battleActions;
    AmmoStacks* ammoStacks;

    // The stand-ins, and the real item query.
    static WorldServices none();
};

} // namespace qm
