// The shadow job's shading of one pixel row: each active group's span of it
// darkened where the count map shadows it and the shadow plane lies nearer
// than the stored depth. Inside this module only.
#pragma once

#include "level/layer/raster/raster_jobs.h"

#include <cstdint>

namespace qm::layer {

// One pixel row of one active group: its place, the row's blends and map
// rows, the group's shadow plane, and the kept count lines (null without).
struct ShadowSpan {
    uint32_t y = 0;
    uint32_t xFirst = 0;
    uint32_t xEnd = 0;
    float rowLeft = 0.0f;
    float rowFrac = 0.0f;
    const uint8_t* map0 = nullptr;
    const uint8_t* map1 = nullptr;
    const float* top = nullptr;
    const float* bottom = nullptr;
    float flatPlane = 0.0f;
    float planeAbove = 0.0f;
    float upTerm = 0.0f;
    uint32_t* colour = nullptr;
    const float* depth = nullptr;
};

// What one group's spans on a cell row count: tested and hidden pixels, and
// the first and last shadowed column.
struct ShadowTally {
    uint32_t tested = 0;
    uint32_t hiddenLow = 0;
    uint32_t touchedFirst = 0xFFFFFFFFu;
    uint32_t touchedLast = 0;
};

// One pixel row's spans of its active groups in the fixed view, with kept
// count lines: what the eight- or sixteen-pixel steps take in one call.
struct ShadowRow {
    struct Span {
        uint32_t xFirst = 0;
        uint32_t xEnd = 0;
        float flatPlane = 0.0f;
        uint32_t group = 0;
    };
    ShadowSpan common;  // the row's place, blends, lines and buffers
    Span spans[8];
    uint32_t count = 0;
};

// Darkens the span's shadowed pixels from column `from` on (four at a time,
// then one by one), each lane with the one-pixel formulas' operations.
void shadeShadowSpan(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowSpan& span, ShadowTally& tally,
                     uint32_t from);

// Shades the row's spans eight pixels at a time (the processor having
// AVX2), and what each leaves with shadeShadowSpan's steps.
void shadeShadowRow(const ShadowJob& job, LayerTarget& target, uint32_t cell, const ShadowRow& row, ShadowTally* tallies);

} // namespace qm::layer
