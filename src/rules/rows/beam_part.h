// The beam part of effect lists: a beam drawn from a start point to one or
// more end points, its look (`b`) and the chained points it may carry.
#pragma once

#include "rules/rows/placement.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm::rows {

enum class BeamKind : uint8_t { Billboards = 0, Ion = 1, Laser = 2, Current = 3, Lightning = 4 };
// The words of `kind`, compared byte for byte.
inline constexpr std::array kBeamKindWords = {
    Word{"billboards", 0}, Word{"ion", 1}, Word{"laser", 2}, Word{"current", 3}, Word{"lightning", 4},
};

struct BeamLookChain {
    float start = 0;
    float step = 0;
    uint32_t n = 0;  // stored as read; the effect code caps it where used
};

// One beam as the effect code draws it; each beam started is a copy.
struct BeamLook {
    std::string_view effect;
    std::string_view link;
    std::string_view link2;
    std::string_view material;
    Vec3 from;
    Vec3 to;
    float size = 0;
    uint32_t left = 0;
    uint32_t div = 2;
    uint32_t ticks = 0;
    std::array<BeamLookChain, 4> chains{};
    uint32_t delay = 0;
    Vec3 dir{1, 0, 0};
    float turn = 0;
    BeamKind kind = BeamKind::Billboards;
    uint32_t object = 0;  // the effect's object, filled by the effect code when `actor` is set; never read
};

struct BeamChain {
    tunables::Adjust start;
    float step = 0;
    uint32_t n = 0;  // stored as read; the effect code caps it where used
};

struct BeamPart {
    BeamLook b;
    std::optional<Placement> from;
    std::optional<Placement> to;
    std::span<const BeamChain> chains;  // in the rules arena; only the first four are used
    float lift = 0;
    std::optional<tunables::Adjust> size;
    std::optional<IntSum> ticks;
    bool actor = false;
};

// The named fields of a beam item. Errors: BadRow with its code,
// OutOfMemory for the chains.
Result<BeamPart> readBeamPart(const CallExpr& fields, ReadContext& context);

} // namespace qm::rows
