// Film sound of the common shapes reaches 44,100 Hz stereo by straight steps.
#include "video/pcm_widen.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::video {
namespace {

// One sound and the whole output expected for it, from all the append calls and the closing finish
// together.
struct WidenCase {
    const char* name;
    uint32_t rate;
    uint32_t channels;
    std::vector<int16_t> input;  // interleaved
    std::vector<int16_t> expected;
};

TEST(PcmWidening, StepsBetweenSamplesAndHoldsTheLast)
{
    // In the mono row, 1000 and 3000 gain the midpoint 2000 and the last sample repeats; times
    // about 0.7071 that gives 707, 1414, 2121 and 2121, each written to both sides.
    const WidenCase cases[] = {
        {"stereo at the output rate stays as it is", 44'100, 2, {100, -100, 200, -200}, {100, -100, 200, -200}},
        {"mono at half the rate: halfway steps, 3 dB down on both sides", 22'050, 1, {1000, 3000},
         {707, 707, 1414, 1414, 2121, 2121, 2121, 2121}},
        {"stereo at a quarter of the rate: four steps a frame", 11'025, 2, {0, 400, 400, 0},
         {0, 400, 100, 300, 200, 200, 300, 100, 400, 0, 400, 0, 400, 0, 400, 0}},
        {"the loudest samples keep their sign", 22'050, 2, {-32768, 32767, 32767, -32768},
         {-32768, 32767, 0, 0, 32767, -32768, 32767, -32768}},
    };
    for (const WidenCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::optional<PcmWidener> widener = PcmWidener::forShape(row.rate, row.channels);
        ASSERT_TRUE(widener.has_value());
        std::vector<int16_t> out;
        const size_t frames = row.input.size() / row.channels;
        // Mono reads the same samples for both sides; stereo starts one value later, and the
        // stride of the channel count keeps it on the right channel.
        const int16_t* right = row.channels == 1 ? row.input.data() : row.input.data() + 1;
        // Fed one frame at a time: what a frame holds back reaches the next call.
        for (size_t i = 0; i < frames; ++i)
            ASSERT_TRUE(widener->append(row.input.data() + i * row.channels, right + i * row.channels, 1,
                                        row.channels, out, 1'000));
        // The last frame has no successor to step towards, so its output appears only here.
        ASSERT_TRUE(widener->finish(out, 1'000));
        EXPECT_EQ(out, row.expected);
    }
}

TEST(PcmWidening, LeavesOtherShapesToTheResamplerAndStopsAtTheLimit)
{
    // Neither 48,000 nor 8,000 divides 44,100 evenly. The rate of 22,050 is accepted elsewhere, so
    // the last two are refused for their channel count.
    EXPECT_FALSE(PcmWidener::forShape(48'000, 2));
    EXPECT_FALSE(PcmWidener::forShape(8'000, 1));
    EXPECT_FALSE(PcmWidener::forShape(22'050, 3));
    EXPECT_FALSE(PcmWidener::forShape(22'050, 0));

    std::optional<PcmWidener> widener = PcmWidener::forShape(22'050, 1);
    ASSERT_TRUE(widener.has_value());
    const std::vector<int16_t> input(600, 5);
    std::vector<int16_t> out;
    // 599 frames after the held one make 2,396 samples: past a limit of 2,000.
    EXPECT_FALSE(widener->append(input.data(), input.data(), input.size(), 1, out, 2'000));
    // A refused append must leave both the output and the widener untouched. Had it kept a held
    // frame, the next call would make 2,400 samples, not 2,396.
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(widener->append(input.data(), input.data(), input.size(), 1, out, 4'000));
    EXPECT_EQ(out.size(), 2'396u);
    // The held frame adds two stereo frames, four samples, which takes 2,396 to 2,400. A limit of
    // 2,398 refuses them whole and keeps the frame for the next try; reaching the limit exactly is
    // allowed.
    EXPECT_FALSE(widener->finish(out, 2'398));
    EXPECT_TRUE(widener->finish(out, 2'400));
    EXPECT_EQ(out.size(), 2'400u);
}

} // namespace
} // namespace qm::video
