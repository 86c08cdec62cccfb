/*
 * Checks how frame times are gathered into windows of thirty intervals and printed as a report.
 * The sections of a frame are added first, and framePresented then closes the frame with the
 * current counter. Once a window is full, its figures enter the report and its averages are
 * published. Tests pass counters by hand, mostly at a million ticks per second, so 1000 ticks are
 * 1 ms.
 */
#include "app/loop/perf.h"

#include "platform/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qm {
namespace {

using perf::PerfSection;
using perf::PerfStats;

// Ticks of one frame; the drawing span holds the renderer's sections and the rest.
struct FrameTicks {
    // Distance between two presents. It is given on its own and need not equal the sum of the
    // sections.
    uint64_t interval = 0;
    uint64_t update = 0;
    uint64_t begin = 0;
    uint64_t shadow = 0;
    uint64_t models = 0;
    uint64_t mix = 0;
    uint64_t upload = 0;
    // Must cover begin, shadow, models, mix and upload, because the rest is what remains after
    // taking those five away.
    uint64_t drawingSpan = 0;
    uint64_t present = 0;
};

// Plays the frame loop's part: the first present only starts the clock, each
// later frame adds its times and then presents one interval later.
void runFrames(PerfStats& stats, int presented, const FrameTicks& t, uint64_t counter = 5000)
{
    // The first round adds no sections, so N presents give N - 1 measured frames on fresh
    // statistics. On a second call its present closes an interval that began with the last present
    // of the call before.
    for (int frame = 0; frame < presented; ++frame) {
        if (frame > 0) {
            counter += t.interval;
            stats.addSection(PerfSection::Update, t.update);
            stats.addSection(PerfSection::Begin, t.begin);
            stats.addSection(PerfSection::Shadow, t.shadow);
            stats.addSection(PerfSection::Models, t.models);
            stats.addSection(PerfSection::Mix, t.mix);
            stats.addSection(PerfSection::Upload, t.upload);
            stats.addDrawingSpan(t.drawingSpan);
            stats.addSection(PerfSection::Present, t.present);
        }
        stats.framePresented(counter);
    }
}

// At 1,000,000 ticks per second: 16.5 ms frames made of these sections.
constexpr FrameTicks kExampleFrame{
    .interval = 16500,
    .update = 1200,
    .begin = 300,
    .shadow = 2000,
    .models = 4100,
    .mix = 1000,
    .upload = 800,
    .drawingSpan = 300 + 2000 + 4100 + 1000 + 800 + 3100,
    .present = 4000,
};

std::string framesWord(const std::string& report)
{
    // The line for too few frames has no comma. In that case find gives npos and substr returns
    // the whole text, so both kinds of report can be compared.
    const size_t comma = report.find(',');
    return report.substr(0, comma);
}

TEST(PerfStats, OnlyCompletedWindowsOfThirtyIntervalsCount)
{
    struct Case {
        int presented;
        std::string expected;
    };
    // With 60 presents there are only 59 intervals, so the second window is one short and 30
    // frames are reported. The 61st present completes it.
    const Case cases[] = {
        {0, "perf: too few frames"}, {1, "perf: too few frames"}, {30, "perf: too few frames"},
        {31, "perf: frames 30"},     {60, "perf: frames 30"},     {61, "perf: frames 60"},
        {91, "perf: frames 90"},
    };
    for (const Case& c : cases) {
        PerfStats stats(1'000'000);
        runFrames(stats, c.presented, kExampleFrame);
        EXPECT_EQ(framesWord(stats.report()), c.expected) << c.presented;
    }
}

TEST(PerfStats, ReportLineForSixtyFramesOfSixteenAndAHalfMilliseconds)
{
    PerfStats stats(1'000'000);
    runFrames(stats, 61, kExampleFrame);
    // One frame is 16500 ticks, so the rate is 1,000,000 / 16500 = 60.6. The drawing span of 11300
    // less the five renderer sections of 8200 leaves 3100 ticks, printed as a rest of 3.10.
    EXPECT_EQ(stats.report(),
              "perf: frames 60, fps 60.6, frame 16.50 ms, update 1.20, begin 0.30, shadow 2.00, models 4.10, "
              "mix 1.00, upload 0.80, rest 3.10, present 4.00");
}

TEST(PerfStats, FramesOfAnUnfinishedWindowAreLeftOut)
{
    PerfStats stats(1'000'000);
    runFrames(stats, 31, kExampleFrame);
    FrameTicks slow = kExampleFrame;
    slow.interval = 900'000;
    slow.update = 500'000;
    // These 20 presents add 20 very long intervals, too few for a second window. If they leaked
    // into the report, both the frame time and the update time would jump.
    runFrames(stats, 20, slow, 10'000'000);
    const std::string report = stats.report();
    EXPECT_NE(report.find("frames 30, fps 60.6, frame 16.50 ms, update 1.20,"), std::string::npos) << report;
}

TEST(PerfStats, SectionNeverMeasuredPrintsZero)
{
    PerfStats stats(1'000'000);
    // Fields not named here are zero. With no drawing span either, the rest is 0.00 as well.
    runFrames(stats, 31, FrameTicks{.interval = 20000, .update = 5000, .present = 1000});
    EXPECT_EQ(stats.report(),
              "perf: frames 30, fps 50.0, frame 20.00 ms, update 5.00, begin 0.00, shadow 0.00, models 0.00, "
              "mix 0.00, upload 0.00, rest 0.00, present 1.00");
}

TEST(PerfStats, RestIsTheDrawingSpanLessTheRendererSectionsNeverBelowZero)
{
    struct Case {
        uint64_t drawingSpan;
        const char* rest;
    };
    // The renderer sections add up to 7000 ticks. A span of 9000 leaves 2000, or 2.00 ms, while
    // 3000 would leave less than nothing and is held at 0.
    for (const Case c : {Case{9000, "rest 2.00"}, Case{7000, "rest 0.00"}, Case{3000, "rest 0.00"}}) {
        PerfStats stats(1'000'000);
        runFrames(stats, 31,
                  FrameTicks{.interval = 10000, .begin = 1000, .shadow = 1000, .models = 3000, .mix = 1000,
                             .upload = 1000, .drawingSpan = c.drawingSpan});
        EXPECT_NE(stats.report().find(c.rest), std::string::npos) << stats.report();
    }
}

TEST(PerfStats, WindowAveragesArePublishedWhenAWindowCompletes)
{
    PerfStats stats(1'000'000);
    int completed = 0;
    uint64_t counter = 100;
    // Starts the clock; without this present the first interval would have no beginning and each
    // window would complete one round later.
    stats.framePresented(counter);
    for (int interval = 1; interval <= 60; ++interval) {
        stats.addSection(PerfSection::Update, interval <= 30 ? 2000 : 4000);
        stats.addDrawingSpan(interval <= 30 ? 5000 : 1000);
        stats.addSection(PerfSection::Models, 1000);
        counter += interval <= 30 ? 10000 : 25000;
        if (stats.framePresented(counter)) {
            ++completed;
            // framePresented answers true only for the present that fills a window, here at
            // intervals 30 and 60.
            EXPECT_EQ(interval % 30, 0);
        }
        if (interval == 30) {
            EXPECT_FLOAT_EQ(stats.windowAverages().frame, 10.0f);
            EXPECT_FLOAT_EQ(stats.windowAverages().sections[0], 2.0f);
            // Index 6 is the rest: a span of 5000 less 1000 for the models leaves 4000 ticks, or 4
            // ms.
            EXPECT_FLOAT_EQ(stats.windowAverages().sections[6], 4.0f);
        }
    }
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(stats.windowNumber(), 2u);
    // The averages belong to the latest window alone. Over both windows the mean would be 17.5 ms,
    // not 25.
    EXPECT_FLOAT_EQ(stats.windowAverages().frame, 25.0f);
    EXPECT_FLOAT_EQ(stats.windowAverages().sections[0], 4.0f);
    EXPECT_FLOAT_EQ(stats.windowAverages().sections[3], 1.0f);
    EXPECT_FLOAT_EQ(stats.windowAverages().sections[6], 0.0f);
}

// With no ticks per second the times are not finite numbers and print as the placeholder, while
// the rate comes out as 0.0. The report keeps its shape in either case.
TEST(PerfStats, ZeroFrequencyGivesNumbersThatCannotBeFormatted)
{
    PerfStats stats(0);
    runFrames(stats, 31, kExampleFrame);
    EXPECT_EQ(stats.report(),
              "perf: frames 30, fps 0.0, frame (float) ms, update (float), begin (float), shadow (float), "
              "models (float), mix (float), upload (float), rest (float), present (float)");
}

TEST(PerfStats, NumbersFormatWithFixedDecimalsOrAsFloatPlaceholder)
{
    struct Case {
        float value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {60.606f, 1, "60.6"},
        {0.0f, 2, "0.00"},
        {3.0999999f, 2, "3.10"},
        {std::numeric_limits<float>::max(), 2, "340282346638528859811704183484516925440.00"},
        {std::numeric_limits<float>::quiet_NaN(), 2, "(float)"},
        {std::numeric_limits<float>::infinity(), 1, "(float)"},
        {-std::numeric_limits<float>::infinity(), 2, "(float)"},
    };
    for (const Case& c : cases) {
        // The starting letter proves that appendFixed adds to the text and does not replace it.
        std::string out = "x";
        perf::appendFixed(out, c.value, c.decimals);
        EXPECT_EQ(out, std::string("x") + c.expected);
    }
}

TEST(PerfStats, ReportIsPrintedWhateverTheLogLevel)
{
    log::Capture capture;
    log::setLevel(0);
    PerfStats stats(1'000'000);
    // Ten presents give 9 intervals, which is too few for a window.
    runFrames(stats, 10, kExampleFrame);
    perf::printReport(stats);
    // The same statistics go on, so these 40 presents bring the total to 49 intervals and one full
    // window.
    runFrames(stats, 40, kExampleFrame, 1'000'000);
    perf::printReport(stats);
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "perf: too few frames");
    EXPECT_EQ(framesWord(lines[1]), "perf: frames 30");
}

TEST(PerfStats, SectionNamesInReportOrder)
{
    const char* names[] = {"update", "begin", "shadow", "models", "mix", "upload", "rest", "present"};
    // The section values serve as indices into the averages too, so a change in their order also
    // moves the numbers 0, 3, 6 and 7 used by tests.
    for (size_t i = 0; i < perf::kSectionCount; ++i) {
        EXPECT_EQ(perf::sectionName(static_cast<PerfSection>(i)), names[i]);
    }
}

} // namespace
} // namespace qm
