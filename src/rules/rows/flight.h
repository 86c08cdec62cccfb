// The projectile flight a WeaponFx row may carry in `launch`: the flight's
// numbers (`FlightParams`), its optional looks and the settings that
// replace numbers at launch.
#pragma once

#include "rules/rows/effect_parts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm::rows {

struct NamePair {
    std::string_view first;
    std::string_view second;
};

struct BallLook {
    float a = 0;
    float da = 0.024f;
    float b = 0;
    float db = 0.018f;
    uint32_t f1 = 0;
    uint32_t f2 = 1;
};

// The fields in their numbered order (the `FlightField` number of `set`).
struct FlightParams {
    uint32_t id = 0;
    Vec3 pos;
    Vec3 start;
    Vec3 target;
    Vec3 dir;
    float speed = 0;
    float maxSpeed = 0;
    float accel = 0;
    uint32_t accelDelay = 0;
    std::optional<float> angle;
    std::optional<float> ballMs;
    bool arc = false;
    float floor = 0;
    float lightRange = 0;
    Vec3 lightRgb{1, 1, 1};
    float t = 0;
    float flight = 0;
    float vh = 0;
    float vz = 0;
    float speedScale = 1.0f;
    uint32_t ticks = 0;
    std::string_view mesh;
    float meshScale = 1.0f;
    float spin = 0;
    float roll = 0;
    std::string_view effect;
    float size = 0;
    bool flame = false;
    std::string_view trail;
    uint8_t trailLen = 0;
    float trailSize = 0;
    float trailSizeFade = -0.3f;
    float trailFade = 0.8f;
    float trailDisp = -0.004f;
    uint32_t trailPeriod = 2;  // stored as read; the projectile code caps it where used
    Vec3 trailRgb{1, 1, 1};
    float trailBack = 140.0f;
    float trailAs = 0.15f;
    bool rocket = false;
    bool bullet = false;
    uint32_t hold = 0;
    float grow = 0;
    float k = 1.0f;
    std::optional<BallLook> ball;
    uint32_t owner = 0;  // filled by the engine, never read
    NamePair holdLinks{"kula1", "kula2"};
    bool charge = false;
    bool lying = false;
    bool done = false;
};

inline constexpr uint8_t kFlightFieldCount = 49;
// The words of `set`'s `f`, in FlightField order, compared byte for byte.
extern const std::array<Word, kFlightFieldCount> kFlightFieldWords;

// One `set` entry: the field's number and the value it takes at launch.
struct FlightOverride {
    tunables::Adjust value;
    uint8_t field = 0;
};

enum class FlightLook : uint8_t { Plain = 0, Ball = 1 };
enum class FlightCode : uint8_t { None = 0, Ball = 1, Orbital = 2 };

struct Flight {
    FlightParams pr;
    std::optional<AdjustVec3> start;
    std::optional<AdjustVec3> start2;
    std::span<const FlightOverride> set;
    std::optional<tunables::ColorAdjust> trailRgb;
    std::optional<Placement> startAt;
    std::optional<NamePair> hold;
    std::optional<tunables::Adjust> grow;
    float growFrom = 0.1f;
    bool rocketTrail = false;
    FlightLook look = FlightLook::Plain;
    FlightCode code = FlightCode::None;
};

// list(a, b) or [a, b] of two string literals: ExpectedList, ListLength, ExpectedString.
Result<NamePair> readNamePair(const Expr& value, ReadContext& context);
// A BallLook record: ExpectedRecord, Positional, UnknownField, the numbers' codes.
Result<BallLook> readBallLook(const Expr& value, ReadContext& context);
// What a launch does with the flight's `set` entries, in order: a float field
// takes its Adjust evaluated against the tunables; an integer field takes the
// named setting's value (a float truncated), else the default truncated, a
// negative result (or NaN, or out of range) giving 0. Entries naming any other
// field change nothing.
void applyFlightSet(FlightParams& params, std::span<const FlightOverride> set, tunables::Lookup& table);

// The value of `launch`. Errors: BadRow with its code; OutOfMemory for `set`.
Result<Flight> readFlight(const Expr& value, ReadContext& context);

} // namespace qm::rows
