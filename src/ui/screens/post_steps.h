// The post-processing chain's steps over a picture read back from the
// target: a colour grade, a vignette and scanlines, each pixel's channels
// worked as floats and stored rounded and clamped after every step, so
// that each step works on the bytes the previous one left. Alpha is kept.
#pragma once

#include "rules/rows/row_types.h"

#include <cstdint>
#include <span>

namespace qm::ui {

// RGBA bytes of width × height, rows without a gap.
struct PostPicture {
    std::span<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
};

void applyPostStep(PostPicture picture, const rows::PostStep& step);
void applyPostSteps(PostPicture picture, std::span<const rows::PostStep> steps);

// The steps work 16, 8 or 4 pixels at a time where the processor allows,
// else one; every width stores the same bytes. At most `widest` at a time
// from here on (for tests that compare the widths); postLanes is the width
// now in use.
void limitPostLanes(uint32_t widest);
uint32_t postLanes();

} // namespace qm::ui
