// The emitter part of effect lists: a particle emitter at one placement,
// aimed at the points of another, with its timing and motion values and an
// optional sprite look.
#pragma once

#include "rules/rows/material_channel.h"
#include "rules/rows/placement.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace qm::rows {

struct EmitterLook {
    std::string_view sprite = "flame2";
    uint32_t frames = 15;  // stored as read; the effect code counts 0 as 1 where it divides
    MaterialChannel size{8.0f, 1.6f, -std::numeric_limits<float>::infinity(), 160.0f, 0.0f, 0, std::nullopt};
    std::array<MaterialChannel, 3> rgb{channelStartingAt(1.0f), channelStartingAt(1.0f), channelStartingAt(1.0f)};
    MaterialChannel alpha = channelStartingAt(1.0f);
    bool add = true;
};

struct EmitterPart {
    Placement at;
    Placement aim{TargetLift{130.0f}};
    tunables::Adjust ahead = constantAdjust(0.0f);
    tunables::Adjust speed = constantAdjust(35.0f);
    tunables::Adjust timer = constantAdjust(90.0f);
    tunables::Adjust max = constantAdjust(74.0f);  // stored as read; the effect code caps it at 180
    tunables::Adjust life = constantAdjust(16.0f);
    std::string_view link;
    std::string_view link2;
    float rot = 0;
    bool holdsAttack = false;
    uint32_t delay = 0;
    float spread = 0;
    float gravity = 0;
    float drag = 0;
    std::optional<EmitterLook> look;  // an emitter without one draws no sprite
    std::string_view material;
};

// The emitter's look record; S() takes every default. Errors:
// ExpectedRecord, Positional, UnknownField, the fields' codes.
Result<EmitterLook> readEmitterLook(const Expr& value, ReadContext& context);
// The named fields of an emitter item. Errors: BadRow with its code,
// OutOfMemory from an Adjust's terms.
Result<EmitterPart> readEmitterPart(const CallExpr& fields, ReadContext& context);

} // namespace qm::rows
