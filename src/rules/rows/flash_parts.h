// The flash parts of effect lists: a point light near the effect's object
// (`light`) and an animated picture at the muzzle or the target (`bitmap`).
#pragma once

#include "rules/rows/placement.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::rows {

struct LightPart {
    AdjustVec3 at;
    tunables::ColorAdjust rgb{"shot_light_color", {255, 128, 64}};
    std::optional<Vec3> color;
    std::optional<Placement> toward;
    float ahead = 0;
    float range = 0;
    bool rangeAs = false;
    uint32_t ticks = 0;
};

struct BitmapLook {
    std::string_view effect;
    std::string_view material;
    Vec3 pos;
    float size = 0;
    float step = 0;
    float acc = 0;
    float alpha = 1.0f;
    Vec3 rgb{1, 1, 1};
    uint32_t delay = 0;
    float flashRate = 0;
    uint32_t frames = 20;  // stored as read; the effect code counts 0 as 1 where it divides
    bool flashDown = false;
};

enum class BitmapAnchor : uint8_t { Muzzle = 0, Target = 1 };
// The words of a bitmap's `at`, compared byte for byte.
inline constexpr std::array kBitmapAnchorWords = {Word{"muzzle", 0}, Word{"target", 1}};

struct BitmapPart {
    BitmapLook b;
    float lift = 0;
    std::optional<tunables::Adjust> size;
    std::optional<tunables::ColorAdjust> rgb;
    BitmapAnchor at = BitmapAnchor::Target;
};

// The named fields of a light or a bitmap item. Errors: BadRow with its
// code, OutOfMemory from an Adjust's terms.
Result<LightPart> readLightPart(const CallExpr& fields, ReadContext& context);
Result<BitmapPart> readBitmapPart(const CallExpr& fields, ReadContext& context);

} // namespace qm::rows
