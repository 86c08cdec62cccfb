// The small rules of a pass: gamma table, capture names, the draw decision
// and the automatic detail.
#include "app/loop/auto_detail.h"
#include "app/loop/capture_paths.h"
#include "app/loop/draw_decision.h"
#include "app/loop/gamma.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qm::app {
namespace {

// Each entry is 255 × (i / 255)^(100 / gamma), rounded to the nearest whole number. At 100 the
// exponent is 1 and the table changes nothing, while 0 and 255 map to themselves at every gamma
// tried here.
TEST(Gamma, TableRoundsHalvesAwayAndKeepsTheEnds)
{
    const GammaTable identity = buildGammaTable(100.0f);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(identity[i], i);

    const GammaTable bright = buildGammaTable(200.0f); // e = 0.5: 255 × sqrt(i / 255)
    EXPECT_EQ(bright[0], 0);
    EXPECT_EQ(bright[1], 16);  // 15.97
    EXPECT_EQ(bright[64], 128); // 127.75
    EXPECT_EQ(bright[255], 255);

    // Below 10 % the exponent stops at 10.
    EXPECT_EQ(buildGammaTable(5.0f), buildGammaTable(10.0f));
    const GammaTable dark = buildGammaTable(10.0f);
    EXPECT_EQ(dark[0], 0);
    EXPECT_EQ(dark[254], 245); // 255 × (254/255)^10 = 245.2
    EXPECT_EQ(dark[255], 255);
}

TEST(Gamma, TableIsBuiltOnlyWhenTheGammaChanges)
{
    GammaState gamma;
    EXPECT_FALSE(gamma.active());
    // A gamma of 100.4 still counts as neutral, so active() allows a small distance from 100
    // rather than comparing exactly.
    gamma.gamma = 100.4f;
    EXPECT_FALSE(gamma.active());
    gamma.gamma = 200.0f;
    EXPECT_TRUE(gamma.active());
    EXPECT_TRUE(gamma.prepareTable());
    // The result tells whether the table was built in this call. With the gamma unchanged the
    // stored table is kept, and only the new value 150 below brings another build.
    EXPECT_FALSE(gamma.prepareTable());
    EXPECT_FALSE(gamma.prepareTable());
    gamma.gamma = 150.0f;
    EXPECT_TRUE(gamma.prepareTable());
    EXPECT_EQ(gamma.table, buildGammaTable(150.0f));
}

TEST(Gamma, AlphaIsLeftAlone)
{
    const GammaTable table = buildGammaTable(200.0f);
    // The first and last bytes of this pixel are both 64, but only the first becomes 128. Alpha
    // run through the table would show up at once.
    std::vector<uint8_t> rgba = {64, 1, 255, 64};
    applyGamma(table, rgba);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{128, 16, 255, 64}));
}

TEST(CapturePaths, NumbersAndLimits)
{
    // The number is padded with zeros to five digits for recordings and three for frames. These
    // are minimum widths: 123456 and 1199 keep all their digits.
    EXPECT_EQ(*recordingPath("rec", 7), "rec/00007.png");
    EXPECT_EQ(*recordingPath("rec", 123456), "rec/123456.png");
    EXPECT_EQ(*framePath("out", 0), "out/000.png");
    EXPECT_EQ(*framePath("out", 1199), "out/1199.png");

    // Exactly 600 bytes fit; one more is refused, not cut short.
    const std::string fits(600 - 10, 'd');
    // The folder has 590 bytes and "/00001.png" adds 10, which makes exactly 600.
    EXPECT_EQ(recordingPath(fits, 1)->size(), 600u);
    EXPECT_EQ(recordingPath(fits + "d", 1).error(), Error::NoSpaceLeft);
}

// Only the address is used: it stands for the world in the key, so keys from sceneKey agree on it.
const int kWorld = 0;

// Two keys made for the same tick are equal, so a test can change one field and know that this
// field alone caused a redraw.
StaticFrameKey sceneKey(uint64_t tick)
{
    StaticFrameKey key;
    key.world = &kWorld;
    key.tickCount = tick;
    key.zoom = 1.0f;
    key.detailLevel = 1;
    key.valid = true;
    return key;
}

TEST(DrawDecision, StaticSceneIsDrawnOnceUntilItChanges)
{
    StaticFrameKey key;
    DrawInputs inputs;
    inputs.current = sceneKey(5);
    EXPECT_EQ(decideDraw(inputs, key), DrawChoice::Draw);
    // The first call stored the current key in the variable passed to it. That is why the same
    // inputs now give Unchanged, and why one key must be carried from call to call.
    EXPECT_EQ(decideDraw(inputs, key), DrawChoice::Unchanged);
    inputs.current.pointer = {1.0f, 0.0f};
    EXPECT_EQ(decideDraw(inputs, key), DrawChoice::Draw);
    EXPECT_EQ(decideDraw(inputs, key), DrawChoice::Unchanged);
    inputs.current.tickCount = 6;
    EXPECT_EQ(decideDraw(inputs, key), DrawChoice::Draw);
}

TEST(DrawDecision, ReasonsToDraw)
{
    struct Case {
        const char* name;
        void (*set)(DrawInputs&);
        DrawChoice choice;
    };
    const Case cases[] = {
        {"hidden beats everything", [](DrawInputs& i) { i.hidden = true; i.unpaced = true; }, DrawChoice::Hidden},
        {"unpaced", [](DrawInputs& i) { i.unpaced = true; }, DrawChoice::Draw},
        {"event", [](DrawInputs& i) { i.anyEvent = true; }, DrawChoice::Draw},
        {"frame shot", [](DrawInputs& i) { i.frameShotPending = true; }, DrawChoice::Draw},
        {"overlay", [](DrawInputs& i) { i.perfOverlay = true; }, DrawChoice::Draw},
        {"busy scene", [](DrawInputs& i) { i.busyScene = true; }, DrawChoice::Draw},
        {"plain and unchanged", [](DrawInputs&) {}, DrawChoice::Unchanged},
    };
    for (const Case& c : cases) {
        // The kept key already equals the current one, so without a flag the answer is Unchanged,
        // as the last row shows. A Draw can then come only from the flag that the row sets.
        StaticFrameKey key = sceneKey(5);
        DrawInputs inputs;
        inputs.current = sceneKey(5);
        c.set(inputs);
        EXPECT_EQ(decideDraw(inputs, key), c.choice) << c.name;
    }
}

TEST(DrawDecision, BusySceneForgetsTheKey)
{
    StaticFrameKey key = sceneKey(5);
    DrawInputs busy;
    busy.busyScene = true;
    EXPECT_EQ(decideDraw(busy, key), DrawChoice::Draw);
    EXPECT_FALSE(key.valid);
    DrawInputs plain;
    // This is the key the test started with and would give Unchanged if it were still valid. The
    // busy pass cleared it, so the plain scene has to be drawn again.
    plain.current = sceneKey(5);
    EXPECT_EQ(decideDraw(plain, key), DrawChoice::Draw);
}

// The indices follow the report order of the perf sections, where 0 is update and 7 is present.
perf::WindowAverages windowOf(float updateMs, float presentMs)
{
    perf::WindowAverages averages;
    averages.sections[0] = updateMs;
    averages.sections[7] = presentMs;
    return averages;
}

TEST(AutoDetail, TwoSlowWindowsInARowLowerTheDetail)
{
    log::Capture capture;
    log::setLevel(2);
    DetailState detail;
    detail.level = 3;
    detail.autoDetail = true;
    // One slow window is not enough, so the request keeps its starting value of 4.
    noteCompletedWindow(detail, windowOf(31.0f, 50.0f), 1);
    EXPECT_EQ(detail.requested, 4u);
    noteCompletedWindow(detail, windowOf(20.0f, 50.0f), 2); // present does not count
    // The 20 ms window before this one broke the run, so this slow window counts as the first
    // again.
    noteCompletedWindow(detail, windowOf(31.0f, 0.0f), 3);
    EXPECT_EQ(detail.requested, 4u);
    // This is the second slow window in a row, so level 3 becomes a request for 2 and the run
    // starts over at 0. The log line shows this window's time, 32.34 ms, with one decimal.
    noteCompletedWindow(detail, windowOf(32.34f, 0.0f), 4);
    EXPECT_EQ(detail.requested, 2u);
    EXPECT_EQ(detail.slowWindows, 0u);
    EXPECT_EQ(detail.lastPerfWindow, 4u);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "info: frame 32.3 ms \xE2\x80\x94 detail 3 \xE2\x86\x92 2");
}

TEST(AutoDetail, OnlyWhenAutomaticAndAboveTheLowestLevel)
{
    struct Case {
        uint32_t level;
        uint32_t fixed;
        bool automatic;
    };
    // Each row blocks the change in its own way: the level is already 1, a fixed detail is set, or
    // the automatic is off.
    for (const Case& c : {Case{1, 0, true}, Case{3, 2, true}, Case{3, 0, false}}) {
        DetailState detail;
        detail.level = c.level;
        detail.fixedDetail = c.fixed;
        detail.autoDetail = c.automatic;
        // Four slow windows are twice the run that lowers the detail in the test above, so only
        // the row's own setting can hold it back.
        for (uint32_t w = 1; w <= 4; ++w) noteCompletedWindow(detail, windowOf(40.0f, 0.0f), w);
        EXPECT_EQ(detail.requested, 4u) << c.level << " " << c.fixed;
    }
}

} // namespace
} // namespace qm::app
