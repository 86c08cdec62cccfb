// The engine record of a world object (`Host`) and the template a class
// provides to its objects (`ClassRecord`): one layout, since making an object
// copies the class's record whole into the object's own host.
#pragma once

#include "core/objects/actor_actions.h"
#include "core/objects/actor_look.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace qm {

struct Object;

enum class HostKind : uint8_t {
    Level = 0,  // level or battle
    Anim = 1,
    ActiveAnim = 2,
    Area = 3,
    Item = 4,
    Actor = 5,  // actor, fighter or obstacle
    Weapon = 6,
    Ambient = 7,
    Other = 8,
};

// Classic animation codes run from 0 to 66.
inline constexpr size_t kClassicAnimCodes = 67;
inline constexpr size_t kNamedWalkSpeeds = 16;
inline constexpr size_t kWalkAnimNameCapacity = 32;

// A walk speed of the engine's own rules, tied to one animation name.
struct NamedWalkSpeed {
    float speed = 1.0f;
    std::array<char, kWalkAnimNameCapacity> animation{};
    uint8_t animationLength = 0;  // 0: the slot is free
};

// The walk along a planned path: floor points with their heights (NaN:
// keep the current height) and markers, the node event a path link raises,
// the walk's speed, animation and turn. The next point is `pathIndex`.
struct PathPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct PathMarker {
    uint16_t link = 0;        // the path link's index
    uint16_t trackPoint = 0;  // the point's number along the link
    uint8_t forward = 0;      // walked from the link's first end
    uint8_t spare = 0;
    uint8_t node = 0;  // reaching the point raises a node event
    uint8_t spare2 = 0;
};

struct WalkTurn {
    std::string_view animation;
    float startX = 0.0f;
    float startY = 0.0f;
    uint8_t animationStarted = 0;
    uint8_t turning = 0;
    uint8_t active = 0;
};

struct ActorWalk {
    static constexpr uint64_t kNoPoint = ~uint64_t{0};
    HostList<PathPoint> points;
    HostList<float> heights;
    HostList<PathMarker> markers;
    uint64_t lastHandled = kNoPoint;
    PathMarker nodeEvent;  // the first six bytes of the reached marker
    uint8_t nodePending = 0;
    float speed = 1.0f;  // floor units per tick
    std::string_view animation = "walk";
    uint8_t backwards = 0;
    uint8_t noTurn = 0;
    uint8_t trackWalk = 0;  // no idle when the path ends
    float targetAngle = 0.0f;
    WalkTurn turn;
    std::string_view pathAnimation;  // played at the next reached point
    uint8_t pathAnimationBackwards = 0;
    uint8_t pathAnimationNoBlend = 0;
    uint8_t pathAnimationWait = 0;
    uint8_t blendWait = 0;
    uint8_t secondGrid = 0;  // walks on the second walk grid
};

// The walk animation a scene asks for in place of "walk", and the speed
// it walks at when `useSpeed` is set (times the level's speed scale).
struct WalkAnimationOverride {
    std::string_view name;
    float speed = 0.0f;
    uint8_t useSpeed = 0;
    uint8_t active = 0;
};

// The actor body of a host: the animation and action state. Every table
// starts empty and every walk speed at 1.0.
// A root offset: where a not-in-place animation left the actor, in model units.
struct RootOffset {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float angle = 0.0f;
};

// One of the four extra bodies an actor's model may draw beside itself.
struct ExtraBody {
    std::string_view model;  // in the World's string arena
    uint32_t start = 0;
    uint32_t current = 0;
    int32_t changeCount = 0;
    uint8_t hold = 0;
    uint8_t blended = 0;
    uint8_t enabled = 0;
};

struct LastModelAnimation {
    std::string_view name;
    float time = 0.0f;
    uint8_t looping = 0;
    uint8_t backwards = 0;
};

// A mesh an actor shows at a named link point of its model (a sword on the
// back). At most one entry per link name; the last three fields are the
// renderer's.
struct LinkMesh {
    std::string_view link;
    std::string_view mesh;
    std::string_view text;
    uint32_t word = 0;
    const Object* reference = nullptr;
    uint8_t flag = 0;
};

// A rider held at a link point of its carrier's model: the point's name, its
// four words (x, y, z and a value, as bits) and the carrier.
struct RiderLink {
    std::string_view link;
    std::array<uint32_t, 4> point{};
    Object* carrier = nullptr;
    uint8_t on = 0;
};

// A pull of another object's drawing toward a named point of this actor's
// model, faded in and out by `alpha`.
struct FollowPointLink {
    Object* linked = nullptr;
    std::string_view point;
    float heightOffset = 0.0f;
    float alpha = 0.0f;  // 0..1
    uint32_t delay = 0;  // ticks before the fade-out starts, while delayActive
    uint8_t delayActive = 0;
    uint8_t fadingOut = 0;
    uint8_t active = 0;
};

// What an actor turns into when its morph fade has run out: the archetype,
// the mesh and the animation it then plays (each may be empty), and whether
// it keeps its "hp".
struct MorphRecord {
    std::string_view archetype;
    std::string_view mesh;
    std::string_view animation;
    uint8_t keepHp = 0;
    uint8_t present = 0;
};

struct ActorState {
    std::array<float, kClassicAnimCodes> classicWalkSpeeds = [] {
        std::array<float, kClassicAnimCodes> speeds{};
        speeds.fill(1.0f);
        return speeds;
    }();
    std::array<NamedWalkSpeed, kNamedWalkSpeeds> walkSpeeds{};
    // The light a shocker hit casts on the actor, read by the level renderer.
    float shockLightRange = 600.0f;
    float shockLightLevel = 500.0f;

    // What the idle test reads: the animation wait, the walk and the queue.
    uint8_t waitForAnimation = 0;
    uint8_t interrupted = 0;
    uint8_t asynchronous = 0;
    uint8_t paused = 0;  // set by the battle every tick
    uint32_t pathIndex = 0;  // the next path point
    uint32_t pathLength = 0;
    uint32_t waitTicks = 0;
    uint8_t turning = 0;
    uint8_t placed = 0;  // stands in the level; the camera may follow it
    uint8_t onBattleFloor = 0;  // placed on the battle grid's floor heights

    // Bobbing: the third draw offset is the height amplitude x sin(phase).
    float bobAmplitude = 0.0f;
    float bobPhase = 0.0f;  // radians, never wrapped
    float bobStep = 0.0f;
    std::array<float, 3> drawOffset{};

    // Being carried: the offsets scale by the holder's size.
    Object* holder = nullptr;
    float carryForward = 0.0f;
    float carryUp = 0.0f;
    float carrySide = 0.0f;
    float carryAngle = 0.0f;  // radians added to the holder's facing
    float modelAngleOffset = 0.0f;  // added to the facing where the model is drawn or carries
    RiderLink riderLink;

    // The animation that plays and how far it is (ticks since it started).
    std::string_view animationName;
    float animationTime = 0.0f;
    uint8_t animationLooping = 0;
    uint8_t animationBackwards = 0;
    // The last animation the actor's model had, which a model lacking the
    // current one goes on showing.
    LastModelAnimation lastModelAnimation;
    uint8_t animationSet = 0;  // the stance whose idles stand in for a missing animation
    // Where and how the model is drawn beside the object's own position and size.
    std::array<float, 3> modelOffset{};
    float scale = 1.0f;

    // The script answers mirrored each tick.
    uint8_t canBePushed = 0;
    uint8_t canBeSelected = 0;
    int32_t pendingExperience = 0;  // shown by the experience panel

    // Choosing and timing the animation: blends, fades, idles, holds, root
    // motion and turning. Texts are borrowed like the look's.
    std::string_view forcedIdle;  // empty: none
    std::string_view fadeSound;   // played and cleared by the object update
    float turnTarget = 0.0f;      // radians; asked while `turning` is set
    uint32_t blendCounter = 0;    // 10 at a change, counting down; the time stands still meanwhile
    uint32_t changeCount = 0;
    uint32_t fadeDelay = 0;
    uint32_t fadeCounter = 0;
    uint32_t morphCountdown = 0;
    uint32_t previousFrame = 0;
    uint32_t currentFrame = 0;
    uint32_t modelFrame = 0;
    uint32_t previousModelFrame = 0;
    RootOffset rootOffset;
    RootOffset previousRootOffset;
    std::array<ExtraBody, 4> extraBodies{};
    uint8_t holdAtEnd = 0;
    uint8_t held = 0;  // rests on its last frame until the next animation
    uint8_t restarted = 0;
    uint8_t repeatsLeft = 0;
    uint8_t idleLock = 0;
    uint8_t idleAfterTurn = 0;
    uint8_t idleWhenDone = 0;
    uint8_t noBlend = 0;
    uint8_t blended = 0;
    uint8_t fadingEnabled = 0;
    uint8_t fadeOut = 0;
    uint8_t fadeMode = 0;  // 0 none, 1 shocked, 2 fading in, 3 fading out
    uint8_t fadeAlpha = 255;
    uint8_t fadedAway = 0;
    uint8_t unseen = 0;  // enlisted unseen: shown by a fade-in when it first attacks
    uint8_t morphDone = 0;
    uint8_t soundsMuted = 0;  // the running animation plays no sound events; cleared by the next
    // The animation and frame whose sound events were served last.
    std::string_view soundedAnimation;
    uint32_t soundedFrame = 0;
    FollowPointLink followLink;
    MorphRecord morph;  // taken when morphDone is set

    ActorLook look;
    ActorWalk walk;
    WalkAnimationOverride walkOverride;
    HostList<ActorAction> actions;  // first in, first out
    HostList<LinkMesh> linkMeshes;
    uint8_t linksChanged = 0;  // the link meshes changed since the renderer last looked

    uint32_t queuedActions() const { return actions.size(); }
};

// Whether the actor has nothing left to do: no animation to wait for, no
// walk, no queued action, no wait and no turn.
bool isIdle(const ActorState& actor);

// A weapon skill of a fighter: the weapon's classic id, the level reached and
// the practice gathered toward the next.
struct WeaponSkill {
    int32_t classicId = 0;
    int32_t level = 0;
    int32_t practice = 0;
};

// An active anim's scripted move from a scene: its `pos_x` and `pos_y` go
// from the start to the end point, `progress` rising by `step` each tick
// while the move is active.
struct ScriptedMove {
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t endX = 0;
    int32_t endY = 0;
    float step = 0.0f;
    float progress = 0.0f;
    uint8_t active = 0;  // a scene waiting on the object waits while set
};

// The weapon a scene puts in an actor's hands for show (not an item it holds).
struct HeldWeapon {
    std::string_view mesh;  // in the World's string arena
    uint8_t twoHanded = 0;
    uint8_t shown = 0;
};

// An ambient-sound object's sound (host kind 7): a looping effect heard
// around a point of the level picture while the object is enabled.
struct AmbientSound {
    std::string_view sound;  // in the Runtime's memory; empty: silent
    float x = 0.0f;
    float y = 0.0f;
    uint8_t active = 0;
};

// Where the object's model landed on screen at its last drawing, in
// level-picture pixels (the scroll added back); rewritten each frame the
// layer draws the object.
struct ScreenBox {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    uint8_t valid = 0;
};

// A placed object that counts battle turns down (a time bomb).
struct TimedState {
    int32_t turnCounter = 0;  // turns left; it goes off when this reaches 0
    int32_t countdown = 0;    // the value shown over it
    uint8_t ticked = 0;       // counted down at least once
    uint8_t finished = 0;     // set from outside: the battle drops it from its timed objects
    uint8_t showCountdown = 0;
};

// Where a fighter asks to appear in a battle (set by the fighter-appear
// native): the tile it enters on and the two further numbers the fighter
// set-up hands to its record, the tile it is then set down on.
struct AppearRequest {
    int32_t column = 0;
    int32_t row = 0;
    std::array<int32_t, 2> numbers{};
    uint8_t set = 0;
};

struct Host {
    ActorState actor;  // the body of its kind, the built-in default block for every kind
    HostKind kind = HostKind::Other;
    // The flag bytes after the kind, in their fixed order.
    uint8_t drawn = 0;
    uint8_t deleted = 0;        // bit 0: gone from the level, still in the objects list
    uint8_t obstacle = 0;       // bit 0: made for ".obs" or ".obs_i"
    uint8_t heroFlags = 0;      // bit 0: a hero that may join the party
    uint8_t hero = 0;           // the class file is a ".hro"
    uint8_t fighter = 0;        // ".ftr" or ".hro"
    uint8_t fromClassFile = 0;  // bit 0: made from a classic class file
    uint8_t carried = 0;        // brought in from the previous level
    uint8_t hidden = 0;         // kept out of sight: the item queries pass it over
    std::array<uint8_t, 2> setOnInit{};  // two bytes initialisation sets to 1
    // A fighter's weapon skills, grown in the World's memory; the first entry of an id counts.
    HostList<WeaponSkill> weaponSkills;
    int32_t skillValue = 0;  // kept beside the weapon skills
    // A weapon's turns until it can fire again: set by a shot, counted down at
    // each end of the heroes' turn, 0 at every battle set-up.
    int32_t rechargeTurns = 0;
    uint8_t hitMark = 0;  // a fighter flinched at a strike
    // The object an enemy is locked on by name (a text in the Runtime's memory); empty: none.
    std::string_view forcedTargetName;
    ScriptedMove scriptedMove;
    // The thirtieths of a frame an anim's frame rate has gathered.
    uint32_t spriteAccumulator = 0;
    // An area's party members that stood inside at the last test (none: an empty slot).
    std::array<Object*, 12> areaInside{};
    HeldWeapon heldWeapon;
    AmbientSound ambient;
    ScreenBox screenBox;
    int32_t levelPoints = 0;  // a hero's unspent level points
    // The first row of a hero's quick list, so that each hero's list opens
    // where it was left.
    uint64_t quickListRow = 0;
    uint8_t deathMark = 0;    // set with the "death" animation: it died in battle
    TimedState timed;

    // How the fighter set-up takes an actor into a battle.
    uint8_t sideMark = 0;     // class setting: 1 fights with the heroes, 2 civilian, 0 neither
    uint8_t noBattle = 0;     // class setting: never enlisted
    uint8_t outOfBattle = 0;  // set by the battle: it left and is not enlisted again
    AppearRequest appear;
    // An enemy that guards a tile (column, row) keeps to it.
    std::array<int32_t, 2> guardTile{};
    uint8_t guarding = 0;
    // A placed object that stands on the grid as an obstacle fighter at the
    // next battle set-up; the battle sets it when its countdown runs out.
    uint8_t gridObstacle = 0;
    // The actor state (0 to 9) and a flag byte that saves carry unchanged.
    uint8_t actorState = 0;
    uint8_t spareFlag = 0;

    // Fills the record for a classic class file extension (ASCII
    // case-insensitive, with its dot): the default body, the kind of the
    // extension (Other when unknown) and the flags it implies. Cannot fail.
    void initForExtension(std::string_view extension);
    // The same on a record that holds the default body already.
    void setExtension(std::string_view extension);
    // The default body of every kind: a default-made record, made once.
    static const Host& blank();
};

using ClassRecord = Host;

static_assert(std::is_trivially_copyable_v<Host>, "a class record is copied whole into each object's host");

namespace classRecord {

inline constexpr uint8_t kUnknownClassicKind = 248;

// The classic kind byte of a class file extension: 0 level, 1 anim,
// 2 active anim, 3 area, 4 item, 5 actor, obstacle, fighter or hero,
// 6 weapon; 248 for any other.
uint8_t kindOfExtension(std::string_view extension);

} // namespace classRecord
} // namespace qm
