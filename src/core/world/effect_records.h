// The records of the level's running visual effects, as the effect update
// ages them: the fields every record carries. Their producers fill them and
// the effect drawing reads them; counters are ticks of 1/30 second.
// Fixed-size parts (cloud points, trail slots, burst particles) have fixed
// capacities; a count a producer wrote beyond one is read as the capacity.
#pragma once

#include <array>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace qm {

struct Object;

struct EffectPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct EmitterParticle {
    EffectPoint position;
    EffectPoint velocity;
    uint32_t age = 0;
};

// Spawns particles from a point of its owner's model (or a fixed point)
// along the direction between two points.
struct Emitter {
    Object* owner = nullptr;     // cleared when the owner is gone
    std::string_view firstPoint;   // a model point name of the owner
    std::string_view secondPoint;  // empty: the direction runs from the fixed point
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
};

// A projectile in flight (the fields the update moves by).
struct Projectile {
    int32_t id = 0;
    Object* owner = nullptr;  // cleared when the owner is gone
    std::array<std::string_view, 2> launchPoints;  // model points whose midpoint it starts from
    EffectPoint position;
    EffectPoint start;
    EffectPoint direction;  // a unit vector
    EffectPoint target;
    float speed = 0.0f;
    float speedCap = 0.0f;
    float acceleration = 0.0f;
    uint32_t accelerationDelay = 0;
    float scale = 1.0f;
    float flightTime = 0.0f;  // seconds
    float totalFlightTime = 0.0f;
    float horizontalSpeed = 0.0f;
    float verticalSpeed = 0.0f;
    uint32_t age = 0;
    float spin = 0.0f;
    float rotation = 0.0f;
    float lightRadius = 0.0f;  // 0: it gives no light
    std::array<float, 3> light{};  // red, green, blue
    uint8_t tumbling = 0;
    std::array<float, 2> tumble{};  // offsets bouncing within ±0.2
    std::array<float, 2> tumbleStep{};
    std::array<uint32_t, 2> tumbleFrames{};
    float alpha = 1.0f;
    float alphaStep = 0.0f;  // above 0: fading in
    uint32_t launchCountdown = 0;
    uint8_t trailLink = 0;  // feeds the trail of the same id
    float trailSpacing = 0.0f;
    float trailStep = 0.0f;
    uint8_t ballistic = 0;
    uint8_t lands = 0;  // stays as a landed projectile at its target
    uint8_t landed = 0;
    uint8_t finished = 0;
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

// Points scattered one a tick around a base point.
struct Cloud {
    uint32_t delay = 0;
    uint32_t life = 0;
    uint32_t pointCount = 0;
    uint32_t pointLimit = 0;
    uint32_t rangeZ = 0, rangeX = 0, rangeY = 0;  // 0: no spread on that axis
    EffectPoint base;
    float scale = 1.0f;
    std::array<EffectPoint, kCloudPoints> points{};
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

struct AnimatedChannel {
    float value = 0.0f;
    float step = 0.0f;
    float minimum = 0.0f;  // a bound that is not a number does not bound
    float maximum = 0.0f;
    float wrapPeriod = 0.0f;  // not 0: the value wraps into [0, period)
    uint32_t reversalTick = 0;  // not 0: the step turns when the countdown reaches it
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
// read from the head onward.
struct AfterImage {
    int32_t projectileId = 0;
    uint32_t interval = 1;  // ticks between points; 0 counts as 1
    float noiseAmplitude = 0.0f;
    float noiseScale = 0.0f;
    std::array<EffectPoint, kTrailSlots> ring{};
    uint8_t head = 0;
    uint8_t capacity = kTrailSlots;
    uint8_t count = 0;
    EffectPoint last;
    uint32_t fadeCount = 0;
    uint32_t idleAge = 0;  // ticks since its projectile last fed it
    uint8_t ownerFinished = 0;
    uint8_t remove = 0;
};

// An explosion's animated sprite.
struct SpriteEffect {
    uint32_t delay = 0;
    float fadeSpeed = 0.0f;  // above 0: it fades in and out instead of animating
    float alpha = 0.0f;
    uint8_t fadingOut = 0;
    float frameRate = 0.0f;
    float frame = 0.0f;
    uint32_t frameCount = 0;
};

// A timed marker on an object (a model held at its hold point).
struct Attachment {
    Object* object = nullptr;
    uint32_t startCountdown = 0;
    uint32_t life = 0;
    uint64_t startTick = 0;  // the effect tick it started at
};

inline constexpr uint32_t kBurstParticles = 160;

struct BurstParticle {
    EffectPoint position;
    EffectPoint velocity;
    float size = 1.0f;
    uint32_t landed = 0;
    std::array<uint32_t, 2> rest{};
    uint8_t done = 0;
};

// Particles thrown up that fall, rest a while and vanish.
struct ParticleBurst {
    uint32_t restIncrement = 1;
    uint32_t count = 0;
    std::array<BurstParticle, kBurstParticles> particles{};
};

struct Timer {
    uint32_t age = 0;
    uint32_t countdown = 0;  // 0: runs on
};

struct ShakeOffset {
    float x = 0.0f, y = 0.0f;
};

} // namespace qm
