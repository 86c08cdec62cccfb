// The geometry of showing the logical picture in the window: where it lands
// for each presentation mode and how points map between window and picture.
// Plain arithmetic without SDL, so that it is the same in every caller.
#pragma once

#include "platform/scaling_mode.h"
#include "platform/sdl/draw_types.h"

#include <cstdint>

namespace qm::platform {

// The interface frame that every screen is laid out in.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// How the logical picture fills the output.
enum class LogicalPresentation : uint8_t {
    Disabled,     // no logical picture: render coordinates are output pixels
    Stretch,      // the whole output, aspect ignored
    Letterbox,    // the largest rectangle of the picture's aspect, centred
    IntegerScale, // the largest whole multiple that fits (at least 1), centred
};

// What a scaling setting means for the renderer: the logical presentation and
// the scale mode of the texture that holds the picture.
struct ScalingRule {
    LogicalPresentation presentation;
    ScaleMode pictureScaleMode;
};
ScalingRule scalingRule(ScalingMode mode);

struct LogicalSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

// The logical picture for the presentation margins: (640 + 2·mx) × (480 + 2·my),
// each sum computed in float and truncated.
LogicalSize logicalSizeForMargins(float marginX, float marginY);

// The 640 × 480 frame sits at (mx, 2·my) in the logical picture: centred
// across, at the bottom.
FPoint frameToLogical(FPoint frame, float marginX, float marginY);
FPoint logicalToFrame(FPoint logical, float marginX, float marginY);

// Where the logical picture lands in an output of the given size in pixels.
// Disabled covers the whole output.
FRect logicalDestination(LogicalPresentation mode, LogicalSize logical, int outputWidth, int outputHeight);

// A snapshot of the window and the presentation, with the mappings between
// window coordinates (points, as events carry them) and render coordinates
// (logical picture coordinates, or output pixels when presentation is off).
struct PresentationGeometry {
    LogicalPresentation mode = LogicalPresentation::Disabled;
    LogicalSize logical;
    int windowWidth = 0;  // points
    int windowHeight = 0;
    int outputWidth = 0;  // pixels
    int outputHeight = 0;
    FRect destination;    // output pixels

    static PresentationGeometry compute(LogicalPresentation mode, LogicalSize logical, int windowWidth,
                                        int windowHeight, int outputWidth, int outputHeight);

    // Output pixels per window point (1 where the window size is unknown).
    float pixelRatioX() const;
    float pixelRatioY() const;

    FPoint windowToRender(FPoint window) const;
    FPoint renderToWindow(FPoint render) const;
    // A distance, such as a pointer's relative motion: scaled, not moved.
    FPoint windowDeltaToRender(FPoint delta) const;
};

} // namespace qm::platform
