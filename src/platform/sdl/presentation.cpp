/*
 * Works out where the logical picture lands in the output and maps points both ways.
 * logicalDestination does the fitting, and PresentationGeometry keeps its result beside the sizes
 * it came from. A window point is first turned into output pixels by the pixel ratio, then moved
 * and scaled into the picture; the way back runs the same steps in reverse. When there is no
 * usable picture, the mapping stops at pixels.
 */
#include "platform/sdl/presentation.h"

#include <cmath>

namespace qm::platform {

ScalingRule scalingRule(ScalingMode mode)
{
    switch (mode) {
    case ScalingMode::Integer: return {LogicalPresentation::IntegerScale, ScaleMode::Nearest};
    case ScalingMode::Sharp: return {LogicalPresentation::Letterbox, ScaleMode::PixelArt};
    case ScalingMode::Stretch: return {LogicalPresentation::Stretch, ScaleMode::Linear};
    case ScalingMode::Smooth:
    case ScalingMode::Adaptive:
    case ScalingMode::StretchBlur: break;
    }
    // Smooth, Adaptive and StretchBlur share this rule.
    return {LogicalPresentation::Letterbox, ScaleMode::Linear};
}

LogicalSize logicalSizeForMargins(float marginX, float marginY)
{
    // The margin is doubled before the sum is truncated: 80.5 gives 801, where truncating the
    // margin first would give 800.
    const float width = 2.0f * marginX + static_cast<float>(kFrameWidth);
    const float height = 2.0f * marginY + static_cast<float>(kFrameHeight);
    return {static_cast<int>(width), static_cast<int>(height)};
}

FPoint frameToLogical(FPoint frame, float marginX, float marginY)
{
    // With marginY 60 the logical picture is 600 high, and the frame runs from 120 down to 600,
    // its bottom edge.
    return {frame.x + marginX, frame.y + 2.0f * marginY};
}

FPoint logicalToFrame(FPoint logical, float marginX, float marginY)
{
    // The inverse of frameToLogical; the two must change together.
    return {logical.x - marginX, logical.y - 2.0f * marginY};
}

FRect logicalDestination(LogicalPresentation mode, LogicalSize logical, int outputWidth, int outputHeight)
{
    const float outW = static_cast<float>(outputWidth);
    const float outH = static_cast<float>(outputHeight);
    const FRect whole{0.0f, 0.0f, outW, outH};
    // Keeps the divisions below from a zero size. The result can itself be empty when the output
    // is, so callers that divide by it must check.
    if (mode == LogicalPresentation::Disabled || logical.width <= 0 || logical.height <= 0 || outputWidth <= 0 ||
        outputHeight <= 0)
        return whole;

    const float logW = static_cast<float>(logical.width);
    const float logH = static_cast<float>(logical.height);
    const float wantAspect = logW / logH;
    const float realAspect = outW / outH;

    if (mode == LogicalPresentation::IntegerScale) {
        // The binding axis decides the whole factor; an output smaller than
        // the picture still shows it at 1:1, cropped by the centring.
        int factor = wantAspect > realAspect ? outputWidth / logical.width : outputHeight / logical.height;
        // At factor 1 in a 320 × 240 output the corner becomes (-160, -120), so a negative
        // position is a normal result.
        if (factor < 1) factor = 1;
        const float w = std::floor(logW * static_cast<float>(factor));
        const float h = std::floor(logH * static_cast<float>(factor));
        return {std::floor((outW - w) / 2.0f), std::floor((outH - h) / 2.0f), w, h};
    }
    // The tolerance keeps rounding from leaving a thin bar when the aspects are practically equal.
    if (mode == LogicalPresentation::Stretch || std::fabs(wantAspect - realAspect) < 0.0001f) return whole;

    if (wantAspect > realAspect) {
        // Wider than the output: full width, bars above and below.
        const float h = std::floor(logH * (outW / logW));
        return {0.0f, std::floor((outH - h) / 2.0f), outW, h};
    }
    // Narrower than the output: full height, bars at the sides. 640 × 480 in 1920 × 1080 becomes
    // 1440 wide at x = 240.
    const float w = std::floor(logW * (outH / logH));
    return {std::floor((outW - w) / 2.0f), 0.0f, w, outH};
}

PresentationGeometry PresentationGeometry::compute(LogicalPresentation mode, LogicalSize logical, int windowWidth,
                                                   int windowHeight, int outputWidth, int outputHeight)
{
    PresentationGeometry g;
    g.mode = mode;
    g.logical = logical;
    g.windowWidth = windowWidth;
    g.windowHeight = windowHeight;
    g.outputWidth = outputWidth;
    g.outputHeight = outputHeight;
    // Computed once from the pixel sizes; changing a field afterwards leaves the destination
    // stale.
    g.destination = logicalDestination(mode, logical, outputWidth, outputHeight);
    return g;
}

float PresentationGeometry::pixelRatioX() const
{
    // Always above 0, so renderToWindow can divide by it. A window 800 points wide with 1600
    // pixels gives 2.
    return windowWidth > 0 && outputWidth > 0 ? static_cast<float>(outputWidth) / static_cast<float>(windowWidth)
                                              : 1.0f;
}

float PresentationGeometry::pixelRatioY() const
{
    return windowHeight > 0 && outputHeight > 0
               ? static_cast<float>(outputHeight) / static_cast<float>(windowHeight)
               : 1.0f;
}

namespace {

// Guards the mappings' divisions by the destination and logical sizes.
bool mapsLogical(const PresentationGeometry& g)
{
    return g.mode != LogicalPresentation::Disabled && g.logical.width > 0 && g.logical.height > 0 &&
           g.destination.w > 0.0f && g.destination.h > 0.0f;
}

} // namespace

FPoint PresentationGeometry::windowToRender(FPoint window) const
{
    FPoint pixels{window.x * pixelRatioX(), window.y * pixelRatioY()};
    if (!mapsLogical(*this)) return pixels;
    // With a 640 wide picture at x = 240, 1440 wide, pixel 960 maps to (960 − 240) × 640 / 1440 =
    // 320. Points on the bars are not clamped: pixel 0 gives about -107.
    return {(pixels.x - destination.x) * static_cast<float>(logical.width) / destination.w,
            (pixels.y - destination.y) * static_cast<float>(logical.height) / destination.h};
}

FPoint PresentationGeometry::renderToWindow(FPoint render) const
{
    FPoint pixels = render;
    if (mapsLogical(*this)) {
        pixels.x = destination.x + render.x * destination.w / static_cast<float>(logical.width);
        pixels.y = destination.y + render.y * destination.h / static_cast<float>(logical.height);
    }
    return {pixels.x / pixelRatioX(), pixels.y / pixelRatioY()};
}

FPoint PresentationGeometry::windowDeltaToRender(FPoint delta) const
{
    FPoint pixels{delta.x * pixelRatioX(), delta.y * pixelRatioY()};
    if (!mapsLogical(*this)) return pixels;
    // The destination's corner is left out, since a distance has no position: 9 pixels in that
    // same layout are 4 units.
    return {pixels.x * static_cast<float>(logical.width) / destination.w,
            pixels.y * static_cast<float>(logical.height) / destination.h};
}

} // namespace qm::platform
