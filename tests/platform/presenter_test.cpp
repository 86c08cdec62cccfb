/*
 * Pins the arithmetic that places a logical picture in an output and converts points between
 * window, logical and frame coordinates. The margins give a logical size,
 * PresentationGeometry::compute combines it with a mode, a window size in points and an output
 * size in pixels, and the resulting destination is what the point conversions rest on. Most tests
 * are tables of plain numbers, and no window or renderer is created. A last table ties each
 * scaling setting to its presentation and its scale mode.
 */
#include "platform/sdl/presentation.h"

#include <gtest/gtest.h>

#include <array>

namespace qm::platform {
namespace {

constexpr LogicalPresentation kOff = LogicalPresentation::Disabled;
constexpr LogicalPresentation kInteger = LogicalPresentation::IntegerScale;
constexpr LogicalPresentation kLetterbox = LogicalPresentation::Letterbox;
constexpr LogicalPresentation kStretch = LogicalPresentation::Stretch;

struct GeometryCase {
    const char* name;
    LogicalPresentation mode;
    // Added on both sides of the picture: 80 makes the logical width 640 + 2 × 80 = 800.
    float marginX;
    int outputWidth; // the window is 1000 × 700 points
    int outputHeight;
    // In output pixels, unlike the window points below; at density 2 the two differ by a factor of
    // two.
    FRect destination;
    // Window points of the logical points (0, 0), (320, 240) and (639, 479).
    std::array<FPoint, 3> window;
};

// In the plain letterbox case the height limits the scale to 700 / 480, so the width is 933.33,
// cut to 933, and the bar is 67 / 2, cut to 33. Logical x = 320 then lands at 33 + 320 × 933 / 640
// = 499.5. With presentation off, a logical unit is one output pixel, so at density 2 x = 320 lies
// at window point 160.
const GeometryCase kGeometryCases[] = {
    {"integer", kInteger, 0, 1000, 700, {180, 110, 640, 480}, {{{180, 110}, {500, 350}, {819, 589}}}},
    {"letterbox", kLetterbox, 0, 1000, 700, {33, 0, 933, 700},
     {{{33, 0}, {499.5f, 350}, {964.5421875f, 698.5416667f}}}},
    {"stretch", kStretch, 0, 1000, 700, {0, 0, 1000, 700}, {{{0, 0}, {500, 350}, {998.4375f, 698.5416667f}}}},
    {"off", kOff, 0, 1000, 700, {0, 0, 1000, 700}, {{{0, 0}, {320, 240}, {639, 479}}}},
    {"integer wide", kInteger, 80, 1000, 700, {100, 110, 800, 480}, {{{100, 110}, {420, 350}, {739, 589}}}},
    {"letterbox wide", kLetterbox, 80, 1000, 700, {0, 50, 1000, 600},
     {{{0, 50}, {400, 350}, {798.75f, 648.75f}}}},
    {"stretch wide", kStretch, 80, 1000, 700, {0, 0, 1000, 700},
     {{{0, 0}, {400, 350}, {798.75f, 698.5416667f}}}},
    {"off wide", kOff, 80, 1000, 700, {0, 0, 1000, 700}, {{{0, 0}, {320, 240}, {639, 479}}}},
    {"integer density 2", kInteger, 0, 2000, 1400, {360, 220, 1280, 960},
     {{{180, 110}, {500, 350}, {819, 589}}}},
    {"letterbox density 2", kLetterbox, 0, 2000, 1400, {67, 0, 1866, 1400},
     {{{33.5f, 0}, {500, 350}, {965.0421875f, 698.5416667f}}}},
    {"off density 2", kOff, 0, 2000, 1400, {0, 0, 2000, 1400}, {{{0, 0}, {160, 120}, {319.5f, 239.5f}}}},
};

TEST(PresentationGeometry, DestinationAndRoundTripPerMode)
{
    const std::array<FPoint, 3> logicalPoints = {{{0, 0}, {320, 240}, {639, 479}}};
    for (const GeometryCase& c : kGeometryCases) {
        SCOPED_TRACE(c.name);
        const LogicalSize logical = logicalSizeForMargins(c.marginX, 0.0f);
        const auto g = PresentationGeometry::compute(c.mode, logical, 1000, 700, c.outputWidth, c.outputHeight);
        // Compared exactly, as the expected rectangles hold whole numbers; the points below need a
        // tolerance for fractions.
        EXPECT_EQ(g.destination, c.destination);
        for (size_t i = 0; i < logicalPoints.size(); ++i) {
            const FPoint window = g.renderToWindow(logicalPoints[i]);
            EXPECT_NEAR(window.x, c.window[i].x, 1e-3) << i;
            EXPECT_NEAR(window.y, c.window[i].y, 1e-3) << i;
            // Going back from the computed point, not the tabled one, tests that the two
            // conversions undo each other.
            const FPoint back = g.windowToRender(window);
            EXPECT_NEAR(back.x, logicalPoints[i].x, 1e-3) << i;
            EXPECT_NEAR(back.y, logicalPoints[i].y, 1e-3) << i;
        }
    }
}

TEST(PresentationGeometry, DestinationEdgeCases)
{
    struct Case {
        const char* name;
        LogicalPresentation mode;
        LogicalSize logical;
        int outputWidth;
        int outputHeight;
        FRect expected;
    };
    // Integer scaling never drops below 1, so 640 × 480 in 600 × 400 overhangs by 20 and 40 on
    // each side. For 800 × 480 in 1700 × 2000 the width allows 2.125, cut to 2, which gives 1600 ×
    // 960 at (50, 520). The near aspect differs from 4:3 by less than 0.0001 and counts as equal.
    // The odd bar of 361 / 2 is cut to 180.
    const Case cases[] = {
        // Equal aspects fill the output even in letterbox.
        {"same aspect", kLetterbox, {640, 480}, 1280, 960, {0, 0, 1280, 960}},
        {"near aspect", kLetterbox, {640, 480}, 20000, 15001, {0, 0, 20000, 15001}},
        // An output smaller than the picture keeps it whole and centred.
        {"integer too small", kInteger, {640, 480}, 600, 400, {-20, -40, 640, 480}},
        {"integer triple", kInteger, {640, 480}, 1920, 1440, {0, 0, 1920, 1440}},
        {"integer by width", kInteger, {800, 480}, 1700, 2000, {50, 520, 1600, 960}},
        {"letterbox odd bar", kLetterbox, {640, 480}, 1001, 480, {180, 0, 640, 480}},
        {"no output", kLetterbox, {640, 480}, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logicalDestination(c.mode, c.logical, c.outputWidth, c.outputHeight), c.expected) << c.name;
}

TEST(PresentationGeometry, RelativeMotionIsScaledNotMoved)
{
    const auto g = PresentationGeometry::compute(kInteger, {640, 480}, 1000, 700, 2000, 1400);
    EXPECT_EQ(g.windowDeltaToRender({10, -4}), (FPoint{10, -4})); // 2 pixels a point, 2 pixels a logical pixel
    const auto letterbox = PresentationGeometry::compute(kLetterbox, {800, 480}, 1000, 700, 1000, 700);
    // The scale is 1000 / 800 = 1.25, so 10 and 5 become 8 and 4. The 50 pixel bar above the
    // picture must not enter, since a movement has no position.
    EXPECT_EQ(letterbox.windowDeltaToRender({10, 5}), (FPoint{8, 4}));
}

TEST(PresentationGeometry, LogicalSizeTruncatesTheFloatSums)
{
    EXPECT_EQ(logicalSizeForMargins(0, 0), (LogicalSize{640, 480}));
    EXPECT_EQ(logicalSizeForMargins(106, 0), (LogicalSize{852, 480}));
    // Twice the margins gives 640.6 and 480.9, and both lose their fraction; rounding would give
    // 641 and 481.
    EXPECT_EQ(logicalSizeForMargins(0.3f, 0.45f), (LogicalSize{640, 480}));
    EXPECT_EQ(logicalSizeForMargins(80.5f, 20.25f), (LogicalSize{801, 520}));
}

TEST(PresentationGeometry, FramePointsSitCentredAcrossAndAtTheBottom)
{
    // Across, one margin of 80 is added. Down, both margins of 20 lie above the frame, so 200
    // becomes 240.
    EXPECT_EQ(frameToLogical({100, 200}, 80, 20), (FPoint{180, 240}));
    EXPECT_EQ(logicalToFrame({180, 240}, 80, 20), (FPoint{100, 200}));
}

TEST(PresentationGeometry, ScalingRulesPerSetting)
{
    struct Case {
        ScalingMode mode;
        LogicalPresentation presentation;
        ScaleMode scaleMode;
    };
    // Of these settings just Stretch distorts the picture; StretchBlur is expected to keep the
    // aspect, with the same rule as Smooth and Adaptive.
    const Case cases[] = {
        {ScalingMode::Integer, kInteger, ScaleMode::Nearest},
        {ScalingMode::Sharp, kLetterbox, ScaleMode::PixelArt},
        {ScalingMode::Smooth, kLetterbox, ScaleMode::Linear},
        {ScalingMode::Stretch, kStretch, ScaleMode::Linear},
        {ScalingMode::Adaptive, kLetterbox, ScaleMode::Linear},
        {ScalingMode::StretchBlur, kLetterbox, ScaleMode::Linear},
    };
    for (const Case& c : cases) {
        const ScalingRule rule = scalingRule(c.mode);
        EXPECT_EQ(rule.presentation, c.presentation) << int(c.mode);
        EXPECT_EQ(rule.pictureScaleMode, c.scaleMode) << int(c.mode);
    }
}

} // namespace
} // namespace qm::platform
