// The records of the level's running visual effects, as the effect update
// ages them: the fields every record carries. Their producers fill them and
// the effect drawing reads them; counters are ticks of 1/30 second.
// Fixed-size parts (cloud points, trail slots, burst particles) have fixed
// capacities; a count a producer wrote beyond one is read as the capacity.
#pragma once

#include "platform/text.h"
#include "rules/rows/flight.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qm {

struct Object;

inline constexpr size_t kEffectNameCapacity = 64;

// A sprite or colour-row name an effect keeps: a copy, since the rows it
// came from may be replaced while the effect runs. A name longer than the
// capacity is refused, never cut. Only the name's own bytes are written and
// read: the room after them is left as it was, so that a record is made
// without clearing the room of each of its names.
class EffectName {
public:
    static constexpr size_t kCapacity = kEffectNameCapacity;

    // Empty. Written out, so that not even a zeroed make ({}) clears the room.
    EffectName() {}

    // False (and the name unchanged) when the text is longer than the capacity.
    bool set(std::string_view s)
    {
        if (s.size() > kCapacity) return false;
        if (!s.empty()) std::memcpy(bytes_, s.data(), s.size());
        length_ = s.size();
        return true;
    }

    std::string_view view() const { return {reinterpret_cast<const char*>(bytes_), static_cast<size_t>(length_)}; }
    size_t size() const { return static_cast<size_t>(length_); }
    bool empty() const { return length_ == 0; }
    void clear() { length_ = 0; }

    friend bool operator==(const EffectName& a, const EffectName& b) { return a.view() == b.view(); }

private:
    std::byte bytes_[kCapacity];  // written up to the length only
    uint64_t length_ = 0;
};

// The name as an effect keeps it; empty when it does not fit.
inline EffectName effectName(std::string_view name)
{
    EffectName kept;
    (void)kept.set(name);
    return kept;
}

struct EffectPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Asks a record with a run of points to leave them unwritten: its producer
// writes each point before the record's count covers it, and nothing reads
// a point beyond the count, so kilobytes need not be cleared per record.
struct UnsetPoints {};
inline constexpr UnsetPoints kUnsetPoints{};

// The fixed room for a record's run of points: all at the origin when made,
// left unwritten when made from `UnsetPoints`.
template <uint32_t Capacity>
class PointRun {
public:
    PointRun() { std::memset(bytes_, 0, sizeof bytes_); }
    explicit PointRun(UnsetPoints) {}

    static constexpr uint32_t size() { return Capacity; }
    EffectPoint& operator[](size_t i) { return data()[i]; }
    const EffectPoint& operator[](size_t i) const { return data()[i]; }
    EffectPoint* data() { return std::launder(reinterpret_cast<EffectPoint*>(bytes_)); }
    const EffectPoint* data() const { return std::launder(reinterpret_cast<const EffectPoint*>(bytes_)); }

private:
    static_assert(std::is_trivially_copyable_v<EffectPoint> && std::is_aggregate_v<EffectPoint>);
    alignas(EffectPoint) std::byte bytes_[Capacity * sizeof(EffectPoint)];
};

struct AnimatedChannel {
    float value = 0.0f;
    float step = 0.0f;
    float minimum = 0.0f;  // a bound that is not a number does not bound
    float maximum = 0.0f;
    float wrapPeriod = 0.0f;  // not 0: the value wraps into [0, period)
    uint32_t reversalTick = 0;  // not 0: the step turns when the countdown reaches it
};

struct EmitterParticle {
    EffectPoint position;
    EffectPoint velocity;
    uint32_t age = 0;
};

// Spawns particles from a point of its owner's model (or a fixed point)
// along the direction between two points.
struct Emitter {
    Emitter() {}
    // Its particle list takes its memory from `memory`.
    explicit Emitter(std::pmr::memory_resource* memory) : particles(memory) {}

    Object* owner = nullptr;     // cleared when the owner is gone
    EffectName firstPoint;   // a model point name of the owner
    EffectName secondPoint;  // empty: the direction runs from the fixed point
    EffectPoint fixedPoint;
    float turnAngle = 0.0f;  // radians, about the vertical
    float startOffset = 0.0f;
    float speed = 0.0f;
    EffectPoint start;     // where particles appear; written by the update
    EffectPoint velocity;  // what they start with; written by the update
    std::pmr::vector<EmitterParticle> particles;
    uint32_t delay = 0;
    int32_t life = 0;
    uint32_t spawned = 0;
    uint32_t spawnLimit = 0;
    uint32_t particleLifetime = 0;
    float spread = 0.0f;
    float gravity = 0.0f;
    float drag = 0.0f;
    // Its look, for the drawing: the sprite and its frames, five animated
    // channels (half-size, red, green and blue factors, alpha factor).
    EffectName sprite = effectName("flame2");
    uint32_t frameModulus = 15;
    std::array<AnimatedChannel, 5> channels{};
    uint8_t additive = 1;
    uint8_t ownChannels = 0;  // 0: the emitter draws no sprite of its own
    EffectName colorRow;
    uint32_t totalSteps = 0;
    uint8_t holdsAttack = 0;  // the attack waits for it
};

// A projectile in flight: the flight's numbers as its launch evaluated them
// (the serial in `id`), and what the update keeps while it flies. Fields the
// flight names carry the flight's name: `pos` is where it is, `dir` its unit
// direction, `k` the scale of every move, `t` and `flight` the total and
// elapsed flight time (seconds), `vh` and `vz` the launch speeds, `roll` its
// turn, `lightRange` and `lightRgb` its light (range 0: none), `arc` a
// ballistic flight, `hold` the ticks it is held at the midpoint of its hold
// links before it flies, `charge` a held ball that tumbles and brightens,
// `trailBack` and `trailAs` how far behind it its trail takes its points,
// `lying` that it stays where it lands, `done` that it has ended; `mesh` is
// its model, `effect` its sprite.
struct Projectile : rows::FlightParams {
    Object* source = nullptr;  // the attacker it belongs to; cleared when gone
    uint32_t age = 0;
    std::array<float, 2> tumble{};  // offsets bouncing within ±0.2
    std::array<float, 2> tumbleStep{};
    std::array<uint32_t, 2> tumbleFrames{};
    float alpha = 1.0f;
    float alphaStep = 0.0f;  // above 0: fading in
    uint8_t trailLink = 0;   // feeds the after-image of the same serial
    uint8_t landed = 0;
    // Copies of the flight's model, sprite, trail sprite and hold-link names,
    // kept since the rows they came from may be replaced while it flies; the
    // flight's own name fields stay empty once it is in the World's list.
    EffectName meshName;
    EffectName spriteName;
    EffectName trailName;
    std::array<EffectName, 2> holdLinkNames{};

    // In flight: neither landed nor ended.
    bool flying() const { return !landed && !done; }
};

// A point light.
struct Flash {
    EffectPoint position;
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    float radius = 0.0f;
    uint32_t life = 0;  // updates it is seen in
};

inline constexpr uint32_t kTimedSpriteDropWithObject = 1u << 1;
inline constexpr uint32_t kTimedSpriteKeepWithoutObject = 1u << 2;

// A sprite running through its frames once.
struct TimedSprite {
    Object* object = nullptr;
    uint32_t frameDelay = 0;
    uint32_t frame = 0;
    uint32_t frameCount = 0;
    uint32_t flags = 0;
};

inline constexpr uint32_t kCloudPoints = 400;
inline constexpr uint32_t kClassicCloudPoints = 100;

// A colour-cycled sprite puff, and the points scattered one a tick around
// its base point. It lives `life` ticks; it fades in by its age and out
// over the last `total` ticks through `remaining`.
struct CloudPuff {
    CloudPuff() = default;
    explicit CloudPuff(UnsetPoints unset) : points(unset) {}

    uint32_t delay = 0;
    uint32_t life = 0;
    uint32_t pointCount = 0;
    uint32_t pointLimit = 0;
    uint32_t rangeZ = 0, rangeX = 0, rangeY = 0;  // 0: no spread on that axis
    EffectPoint base;
    float scale = 1.0f;
    PointRun<kCloudPoints> points;
    EffectName sprite;
    EffectName colorRow;
    EffectPoint point;
    float size = 0.0f;
    uint32_t total = 0;      // the fade-out ticks
    uint32_t age = 0;        // ticks shown
    uint32_t remaining = 0;  // above 0: fading out, that many ticks left
};

inline constexpr size_t kMorphSparks = 10;

struct MorphSpark {
    float angle = 0.0f;
    float angularSpeed = 0.0f;
    float radius = 0.0f;
    float radialSpeed = 0.0f;
    uint8_t active = 0;
};

// The glow around a morphing actor.
struct MorphGlow {
    // The look the actor morphs into (in the Runtime's arena), drawn glowing.
    std::string_view mesh;
    std::string_view animation;
    Object* object = nullptr;
    // Where the glow stands: the actor's position plus its model offset, and
    // its facing turned a quarter back plus its model angle offset.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float angle = 0.0f;
    float pulse = 1.0f;
    float pulseStep = 0.0f;
    uint32_t pulseCounter = 0;
    std::array<MorphSpark, kMorphSparks> sparks{};
    float radialAcceleration = 0.0f;
    uint32_t delay = 0;
    int32_t countdown = 0;
    uint32_t intensity = 0;  // 0 to 255
    float time = 0.0f;
    uint8_t finished = 0;
};


// Two values stepping between bounds until a floor or the countdown ends them.
struct AnimatedValue {
    std::array<AnimatedChannel, 2> channels{};
    uint32_t delay = 0;
    uint32_t age = 0;
    uint32_t countdown = 0;
    float secondFloor = 0.0f;
    uint8_t secondFloorOn = 0;
    float firstFloor = 0.0f;
    uint8_t firstFloorOn = 0;
    uint8_t finished = 0;
};

inline constexpr uint8_t kTrailSlots = 32;

// The trail behind a projectile: a ring written with its head moving back,
// read from the head onward, and the look of the images drawn along it.
struct AfterImage {
    uint32_t projectileId = 0;  // the serial of the projectile that feeds it
    EffectName sprite;
    float size = 0.0f;
    float sizeStep = 0.0f;     // taken off the size factor per image
    float alphaFactor = 0.0f;  // multiplied into the alpha per image
    std::array<float, 3> colour{1.0f, 1.0f, 1.0f};
    uint32_t interval = 1;  // ticks between points; 0 counts as 1
    float noiseAmplitude = 0.0f;
    float noiseScale = 0.0f;
    std::array<EffectPoint, kTrailSlots> ring{};
    uint8_t head = 0;
    uint8_t capacity = kTrailSlots;
    uint8_t count = 0;
    uint8_t skip = 0;  // images not drawn from the head on
    EffectPoint last;
    uint32_t fadeCount = 0;
    uint32_t idleAge = 0;  // ticks since its projectile last fed it
    uint8_t ownerFinished = 0;
    uint8_t remove = 0;
};

// An animated sprite of an explosion or a bitmap part. It waits out its
// start delay, then either runs through its frames at `speed` (at least 0.01
// a tick) and ends at `frameCount`, or, with `pulse` above 0, stays on its
// frame while its intensity rises past 1 and falls below 0.
struct SpriteEffect {
    // Written out, so that a record made zeroed ({}, or appended to its list
    // without values) is not cleared whole first: every field has its
    // initializer, and the room of its names stays unwritten.
    SpriteEffect() {}

    EffectName sprite;
    EffectName colorRow;  // empty: no colour cycle
    EffectPoint point;
    float size = 0.0f;
    float speed = 0.0f;  // frames a tick
    float frame = 0.0f;
    float intensity = 0.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
    int32_t startDelay = 0;
    float pulse = 0.0f;
    uint32_t frameCount = 0;
    uint8_t pulseDown = 0;  // the pulse has passed 1 and falls
};

// A timed marker on an object (a model held at its hold point).
struct Attachment {
    // Written out, so that a record made zeroed ({}, or appended to its list
    // without values) is not cleared whole first: every field has its
    // initializer, and the room of its names stays unwritten.
    Attachment() {}

    Object* object = nullptr;  // the owner
    uint32_t startCountdown = 0;
    uint32_t life = 0;
    uint64_t startTick = 0;  // the effect tick it started at
    EffectName model;
    EffectName secondModel;  // always "chaingun"
    EffectName holdPoint;
    std::array<float, 12> pose{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};  // 3 x 4, row-major: rotation and offset
    float scale = 0.0f;
};

inline constexpr uint32_t kBeamRuns = 4;

// One run of muzzle streaks along a beam: where it starts, how far apart
// and how many.
struct BeamRun {
    float start = 0.0f;
    float spacing = 0.0f;
    uint32_t count = 0;
};

enum class BeamStyle : uint8_t { Chain = 0, MuzzleStreaks = 1, FromModelPoint = 2, BetweenModelPoints = 3, SkyColumn = 4 };

// A beam from a start point to an end point (or between model points of its
// source). Hidden while its start delay runs; then its colour steps count
// up, and it ends when they reach the colour total.
struct Beam {
    // Written out, so that a record made zeroed ({}, or appended to its list
    // without values) is not cleared whole first: every field has its
    // initializer, and the room of its names stays unwritten.
    Beam() {}

    EffectName sprite;
    Object* source = nullptr;  // cleared when the source is gone
    EffectName firstPoint;
    EffectName secondPoint;
    EffectName colorRow;
    EffectPoint start;
    EffectPoint end;
    float size = 0.0f;
    uint32_t colorTotal = 0;
    uint32_t frameDivisor = 1;
    uint32_t colorSteps = 0;
    std::array<BeamRun, kBeamRuns> runs{};
    uint32_t startDelay = 0;
    float directionX = 1.0f, directionY = 0.0f;  // the muzzle's, for the streaks
    float turnAngle = 0.0f;
    BeamStyle style = BeamStyle::Chain;
};

inline constexpr uint32_t kRibbonPoints = 400;

// A textured band along points that grows from its start toward its end by
// the drift step each tick, for `life` steps.
struct Ribbon {
    Ribbon() = default;
    explicit Ribbon(UnsetPoints unset) : points(unset) {}

    EffectName sprite;
    EffectName colorRow;
    float driftStep = 0.0f;  // a
    uint32_t steps = 0;
    float width = 0.0f;
    int32_t fadeStart = 0;
    float fadePerBand = 0.0f;
    float uStep = 0.0f;
    EffectPoint driftDirection;  // a unit vector, from the start toward the end
    float maxDrift = 0.0f;
    float driftScale = 0.0f;  // b
    PointRun<kRibbonPoints> points;
    uint32_t pointCount = 0;
    uint32_t colorDelay = 0;
    uint32_t done = 0;
    uint32_t pointLimit = 0;  // at most kRibbonPoints
    uint32_t life = 0;
    float reach = 0.0f;  // how far the head may go from the first point
};

// A model shown as an effect, turning and fading by its two channels (the
// angle, then the alpha) while its countdown runs.
struct MeshEffect {
    // Written out, so that a record made zeroed ({}, or appended to its list
    // without values) is not cleared whole first: every field has its
    // initializer, and the room of its names stays unwritten.
    MeshEffect() {}

    EffectName model;
    EffectName colorRow;
    EffectPoint point;
    float size = 0.0f;
    float angle = 0.0f;
    float alpha = 0.0f;
    uint32_t done = 0;
    uint32_t colorSteps = 0;
    std::array<AnimatedChannel, 2> channels{};  // the angle's and the alpha's
    float alphaFloor = 0.0f;
    uint8_t alphaFloorOn = 0;  // the effect ends once its alpha falls below the floor
    uint32_t delay = 0;
    uint32_t countdown = 0;
};

inline constexpr uint32_t kBurstParticles = 160;

// One particle of a burst. Its x and y are offsets from the burst's origin
// and its z the height it flies at, starting at the start level.
struct BurstParticle {
    EffectPoint position;
    EffectPoint velocity;
    float size = 0.0f;
    uint32_t landed = 0;
    std::array<uint32_t, 2> rest{};  // the second starts at the burst's flare flag
    uint8_t done = 0;
};

// Blood or flare particles thrown from a hit that fall, rest a while and
// vanish; the rest of a flare counts up by its fade step.
struct ParticleBurst {
    EffectPoint origin;
    std::array<BurstParticle, kBurstParticles> particles{};
    int32_t fadeStep = 1;
    uint8_t count = 0;  // particles used, at most 160
    uint8_t isFlare = 0;
};

struct Timer {
    uint32_t age = 0;
    uint32_t countdown = 0;  // 0: runs on
};

struct ShakeOffset {
    float x = 0.0f, y = 0.0f;
};

} // namespace qm
