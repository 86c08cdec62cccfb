// The play view's zoom: when the zoom target is used, its scale, the part of
// it copied back, and the pointer moved into the zoomed picture.
#include "ui/screens/play_view.h"

#include <gtest/gtest.h>

#include <array>

namespace qm::ui {
namespace {

// The level's zoom is the product of the two settings, and the choice of target looks only at that
// product: 2.0 × 0.5 gives 1.0 and stays direct, although neither factor is 1. A small band above
// 1 also counts as no zoom, with its edge somewhere between 1.0005 and 1.002.
TEST(PlayViewZoom, TheLevelZoomTakesTheBackgroundScale)
{
    struct Case {
        float zoom;
        float backgroundScale;
        float level;
        bool throughTarget;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, false},  {1.0005f, 1.0f, 1.0005f, false}, {1.002f, 1.0f, 1.002f, true},
        {2.0f, 1.0f, 2.0f, true},   {1.0f, 1.5f, 1.5f, true},      {2.0f, 0.5f, 1.0f, false},
    };
    for (const Case& c : cases) {
        view::ViewSettings settings;
        settings.zoom = c.zoom;
        settings.backgroundScale = c.backgroundScale;
        EXPECT_FLOAT_EQ(levelZoom(settings), c.level) << c.zoom << " × " << c.backgroundScale;
        EXPECT_EQ(zoomed(levelZoom(settings)), c.throughTarget) << c.zoom << " × " << c.backgroundScale;
    }
}

// At render scale 1 the target stays at 1 whatever the zoom. From 2 up the scale follows render
// scale × zoom in whole steps, no higher than 4: 2 × 3.0 = 6 gives 4. A plain ceiling would fail
// the last row, since 2 × 1.004 = 2.008 must give 2, while 3 × 1.2 = 3.6 gives 4.
TEST(PlayViewZoom, TheTargetScaleFollowsTheZoomFromRenderScaleTwo)
{
    struct Case {
        uint32_t renderScale;
        float zoom;
        uint32_t scale;
    };
    const Case cases[] = {
        {1, 2.0f, 1}, {1, 4.0f, 1}, {2, 1.0f, 2}, {2, 1.5f, 3}, {2, 2.0f, 4},
        {2, 3.0f, 4}, {3, 1.2f, 4}, {4, 2.0f, 4}, {2, 1.004f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zoomTargetScale(c.renderScale, c.zoom), c.scale) << c.renderScale << " at " << c.zoom;
}

// The source is the whole target, margins on both sides included, divided by the zoom and centred.
// In the last row the width is 640 + 2 × 80 = 800, so 400 is copied from x = (800 - 400) / 2 =
// 200.
TEST(PlayViewZoom, TheCompositeKeepsTheFrameCentre)
{
    struct Case {
        float zoom;
        uint32_t scale;
        float marginX;
        float marginY;
        platform::FRect source;
    };
    const Case cases[] = {
        {2.0f, 1, 0.0f, 0.0f, {160.0f, 120.0f, 320.0f, 240.0f}},
        {2.0f, 2, 0.0f, 0.0f, {320.0f, 240.0f, 640.0f, 480.0f}},
        {4.0f, 1, 0.0f, 0.0f, {240.0f, 180.0f, 160.0f, 120.0f}},
        {2.0f, 1, 80.0f, 20.0f, {200.0f, 130.0f, 400.0f, 260.0f}},
    };
    for (const Case& c : cases) {
        // Halves and quarters of whole pixels: exact in floats.
        const platform::FRect got = compositeSource(c.zoom, c.scale, c.marginX, c.marginY);
        EXPECT_EQ((std::array{got.x, got.y, got.w, got.h}),
                  (std::array{c.source.x, c.source.y, c.source.w, c.source.h}))
            << c.zoom << " at scale " << c.scale;
    }
}

// With no margins the frame centre (320, 240) stays put and other points move towards it by the
// zoom: at 2.0, x = 0 becomes 320 - 320 / 2 = 160.
TEST(PlayViewZoom, ThePointerMovesIntoTheWholeTarget)
{
    struct Case {
        platform::FPoint pointer;
        float zoom;
        float marginX;
        float marginY;
        platform::FPoint moved;
    };
    const Case cases[] = {
        {{100.0f, 50.0f}, 1.0f, 0.0f, 0.0f, {100.0f, 50.0f}},
        {{100.0f, 50.0f}, 1.0f, 80.0f, 20.0f, {180.0f, 90.0f}},
        {{320.0f, 240.0f}, 2.0f, 0.0f, 0.0f, {320.0f, 240.0f}},
        {{0.0f, 0.0f}, 2.0f, 0.0f, 0.0f, {160.0f, 120.0f}},
    };
    for (const Case& c : cases) {
        const platform::FPoint moved = levelPointer(c.pointer, c.zoom, c.marginX, c.marginY);
        EXPECT_FLOAT_EQ(moved.x, c.moved.x);
        EXPECT_FLOAT_EQ(moved.y, c.moved.y);
    }
}

} // namespace
} // namespace qm::ui
