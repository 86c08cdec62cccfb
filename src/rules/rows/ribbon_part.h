// The ribbon part of effect lists: a band drawn from the point of one
// placement to each point of another, with its look.
#pragma once

#include "rules/rows/placement.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qm::rows {

// The counts are stored as read; the effect code caps them where used.
struct RibbonLook {
    std::string_view effect = "blaster";
    std::string_view material;
    float step = 60.0f;
    uint32_t maxPoints = 100;
    uint32_t life = 120;
    std::array<uint32_t, 3> jitter{10, 4, 4};
    float width = 80.0f;
    uint32_t taperN = 6;
    float taper = 0.15f;
    float uvStep = 0.08f;
};

struct RibbonPart {
    Placement from;
    Placement to;
    RibbonLook look;
    uint32_t delay = 0;
};

// The named fields of a ribbon item. Errors: BadRow with its code,
// OutOfMemory from a placement's Adjust terms.
Result<RibbonPart> readRibbonPart(const CallExpr& fields, ReadContext& context);

} // namespace qm::rows
