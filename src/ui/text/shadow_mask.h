// The soft drop shadow of an icon, made once per image on the processor: a
// black picture of the icon's size whose alpha darkens the transparent
// pixels that lie one to three pixels diagonally below and right of the
// icon's opaque ones, drawn three pixels lower than the icon.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "platform/result.h"

namespace qm::ui {

// Alphas 128, 96 and 64 for diagonal distances 1, 2 and 3; an icon one
// pixel wide gets an empty mask. OutOfMemory when the buffer cannot be had,
// or when the icon's pixels do not cover its size.
Result<RgbaImage> shadowMask(const RgbaImage& icon);

} // namespace qm::ui
