// Building blocks of the engine's built-in effect parts, written as data:
// the value helpers, and the template parts of each code word, which the
// classic effect rows also use as they stand.
#pragma once

#include "rules/rows/effect_parts.h"

#include <array>
#include <span>
#include <string_view>

namespace qm::rules::built_in {

using tunables::Adjust;

constexpr Adjust constant(float value) { return rows::constantAdjust(value); }
constexpr Adjust tuned(std::string_view name, float fallback) { return tunables::tunedAdjust(name, fallback); }

constexpr rows::Placement target(float lift) { return {rows::TargetLift{lift}}; }
constexpr rows::Placement self(Adjust x, Adjust y, Adjust z) { return {rows::AdjustVec3{x, y, z}}; }

// The template parts of the code words, in order.
extern const std::array<rows::EffectPart, 1> kIon;
extern const std::array<rows::EffectPart, 1> kBlaster;
extern const std::array<rows::EffectPart, 2> kCurrent;
extern const std::array<rows::EffectPart, 1> kCloud;
extern const std::array<rows::EffectPart, 2> kBossWrath;
extern const std::array<rows::EffectPart, 1> kHoundFlame;
extern const std::array<rows::EffectPart, 1> kFlamethrower;
extern const std::array<rows::EffectPart, 1> kSpin;

} // namespace qm::rules::built_in
