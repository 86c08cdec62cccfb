// How the running effects look at their age, read alike by the layer of a
// combat level and by the effect drawing over other levels: the burst
// particles' fade ("particle_rest_time", default 40, the ticks over which a
// particle shrinks away; "particle_blend_start", default 10, the rest after
// which a lying particle fades), the images along a trail, the whole frame
// of a float frame value and the point names of a Glow row's links.
#pragma once

#include "core/world/effect_records.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qm::tunables {
class Lookup;
}

namespace qm::level::effects {

struct ParticleFade {
    int64_t restTime = 40;    // at least 1
    int64_t blendStart = 10;  // at least 0
};

// Both read as whole numbers, a float truncated toward zero; a value that
// is not a finite number takes its default. Rest times below 2 count as 1,
// blend starts below 1 as 0.
ParticleFade particleFade(tunables::Lookup& table);

// A burst particle's frame, alpha and half-size factor (of its size × the
// level scale) from its rest counter (0 while it flies), its age and its
// index in the burst: frame 3 while resting, else 1 or 2 by the index;
// fading once the rest passes the blend start, (rest time − rest) / (rest
// time − blend start) clamped to [0, 1] (0 when the two are equal);
// (1 − age / rest time) × (1 resting, 0.7 flying).
struct BurstLook {
    uint32_t frame = 1;
    float alpha = 1.0f;
    float sizeFactor = 1.0f;
};
BurstLook burstLook(const ParticleFade& fade, uint32_t rest, uint32_t age, uint32_t index);

// One image of a trail: its ring slot, step number, size factor and alpha.
struct TrailImage {
    uint8_t slot = 0;
    uint8_t step = 0;
    float sizeFactor = 1.0f;
    float alpha = 1.0f;
};

struct TrailImages {
    std::array<TrailImage, kTrailSlots> images{};
    uint32_t count = 0;
};

// The ring from its head upward (wrapping from 31 to 0), newest to oldest,
// while the size factor (from 1, less the size step per image) and the
// alpha (from 1, times the alpha factor per image) stay above 0.01, for at
// most its stored count of steps; the images before the skip count are
// stepped over but not given. A factor that is not a number ends the walk.
TrailImages trailImages(const AfterImage& trail);

// A frame (or step count) from a float frame value: truncated toward zero;
// 0 below 0 or for what is not a number; at most the largest 32-bit count.
uint32_t wholeFrame(float value);

// Each point name of a Glow row's `links` with its index k from 0: the
// names stand between blanks, tabs and commas; empty pieces are dropped.
template <class Visit>
void forEachLink(std::string_view links, Visit&& visit)
{
    auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
    uint32_t index = 0;
    size_t at = 0;
    while (at < links.size()) {
        while (at < links.size() && separator(links[at])) ++at;
        size_t end = at;
        while (end < links.size() && !separator(links[end])) ++end;
        if (end > at) visit(links.substr(at, end - at), index++);
        at = end;
    }
}

} // namespace qm::level::effects
