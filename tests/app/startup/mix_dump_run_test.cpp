// The built program's mixed-sound dump over the sample game: whole passes of
// 1/30 s, the level's music in them as loud as the track itself, and a played
// run that finds every sound it asks for.
#include "app/config/settings_text.h"
#include "fixtures/sample_game.h"
#include "loaders/sound/sound_decode.h"
#include "loaders/store/archive.h"
#include "loaders/store/io.h"
#include "platform/files.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qm {
namespace {

constexpr size_t kPassBytes = 11'760;  // 1,470 stereo frames of 32-bit floats
constexpr size_t kPassFrames = 1'470;

// The program over the dummy audio driver, its error stream kept.
testing::ProcessResult runWithDump(const std::string& home, const std::vector<std::string>& args)
{
    return testing::runProgram(home, args, {.dummyAudio = true});
}

std::vector<float> readDump(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// The level's track as the loaders decode it from the sample game's voices.
sound::DecodedSound levelTrack(const std::string& game)
{
    auto dat = files::Dir::open(nullptr, game + "/dat");
    if (!dat) return {};
    const Result<Archive> voices = Archive::open(systemIo(), dirHandleOf(*dat), "common/voice.dat");
    const ArchiveEntry* entry = voices ? voices->find("L01.mp3") : nullptr;
    if (entry == nullptr) return {};
    const Result<std::vector<uint8_t>> bytes = voices->readEntry(*entry);
    if (!bytes) return {};
    Result<sound::DecodedSound> decoded = sound::decode(*bytes);
    return decoded ? std::move(decoded).value() : sound::DecodedSound{};
}

double decibels(double value, double reference) { return 20.0 * std::log10(value / reference); }

class MixDumpRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (xvfb-run)";
        ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
        // A run paused while its window has no focus would dump nothing: the
        // hidden display gives the window its focus only when it gets to it.
        Settings settings = kDefaultSettings;
        settings.pauseBackground = false;
        const std::string folder = home.path() + "/.local/share/Quillmoor";
        ASSERT_TRUE(files::makePath(folder).ok());
        const Result<std::string> text = settings::formatText(settings);
        ASSERT_TRUE(text.ok());
        testing::writeFileText(folder + "/quillmoor.cfg", *text);
    }

    testing::TempDir home;
    testing::TempDir game;
    testing::TempDir out;
};

TEST_F(MixDumpRun, TheLevelsMusicFillsWholePassesAtItsOwnLoudness)
{
    const std::string dump = out.path() + "/m.raw";
    const testing::ProcessResult run = runWithDump(home.path(), {game.path(), "--start", "location:L01", "--mix-dump", dump,
                                                  "--quit-after", "1"});
    ASSERT_EQ(run.exitStatus, 0) << run.errorStream;
    const std::vector<float> mixed = readDump(dump);
    ASSERT_EQ(mixed.size() * sizeof(float) % kPassBytes, 0u);
    const size_t passes = mixed.size() * sizeof(float) / kPassBytes;
    ASSERT_GE(passes, 1u);

    const sound::DecodedSound track = levelTrack(game.path());
    ASSERT_EQ(track.channels, 2u);
    ASSERT_GT(track.frames(), 0u);
    // The track starts with the level, at the first pass; from the second
    // pass on (when the run had the time for one) each side is compared with
    // the same stretch of the track, looped as the mixer loops it.
    const size_t first = passes > 1 ? 1 : 0;
    const double step = static_cast<double>(track.rate) / 44'100.0;
    for (uint32_t side = 0; side < 2; ++side) {
        double mixedPower = 0.0;
        double trackPower = 0.0;
        size_t frames = 0;
        for (size_t frame = first * kPassFrames; frame < passes * kPassFrames; ++frame, ++frames) {
            const double value = mixed[frame * 2 + side];
            mixedPower += value * value;
            const auto source = static_cast<uint64_t>(static_cast<double>(frame) * step) % track.frames();
            const double original = track.samples[source * 2 + side] / 32768.0;
            trackPower += original * original;
        }
        const double mixedRms = std::sqrt(mixedPower / static_cast<double>(frames));
        const double trackRms = std::sqrt(trackPower / static_cast<double>(frames));
        ASSERT_GT(trackRms, 0.0);
        EXPECT_LE(std::fabs(decibels(mixedRms, trackRms)), 1.0) << "side " << side << ": " << mixedRms << " against "
                                                                << trackRms;
    }
}

TEST_F(MixDumpRun, APlayedRunFindsEverySoundItAsksFor)
{
    const std::string dump = out.path() + "/m.raw";
    const testing::ProcessResult run = runWithDump(home.path(), {game.path(), "--start", "location:L01", "--mix-dump", dump,
                                                  "--play", "--quit-after", "1"});
    ASSERT_EQ(run.exitStatus, 0) << run.errorStream;
    EXPECT_EQ(run.errorStream.find("warning"), std::string::npos) << run.errorStream;
}

} // namespace
} // namespace qm
