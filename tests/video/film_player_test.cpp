// The cutscene player over films the fixture writer makes: placement, the
// decoded sound track, frames decoded up to the play time, and the end.
#include "video/film_player.h"

#include "fixtures/film_writer.h"
#include "loaders/textures/renderer_fixture.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace qm::video {
namespace {

// Writes small films to a temporary folder, opens them with FilmPlayer on the shared renderer and
// checks what the player reports as time moves on. Opening yields a player, or null for a file
// that is no film, and already decodes the whole sound track. Pictures come only with advance(),
// which takes the play time in seconds and decodes up to it. The fixture paints each frame in a
// colour derived from its index, so a test can tell which frame is shown.
class Films : public testing::RendererTest {
protected:
    std::string film(const std::string& name, const fixtures::FilmSpec& spec)
    {
        const std::string path = folder.file(name);
        EXPECT_TRUE(fixtures::writeFilm(path, spec).ok()) << name;
        return path;
    }

    std::unique_ptr<FilmPlayer> open(const std::string& path, FilmPlacement placement = {})
    {
        // captionNames is handed over on each call, so a test that needs it fills it before
        // opening.
        return FilmPlayer::open(&renderer(), path, placement, captionNames);
    }

    testing::TempDir folder;
    std::vector<std::string> captionNames;
};

// Every pixel of the frame shown within 8 of the colour in each channel.
::testing::AssertionResult showsColour(const FilmPlayer& player, fixtures::FilmColour colour)
{
    const std::span<const uint8_t> pixels = player.pixels();
    // Steps through four bytes a pixel and leaves the fourth uncompared. An empty picture would
    // pass, so the tests check framesShown() as well.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const int want[3] = {colour.r, colour.g, colour.b};
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(pixels[i + size_t(c)]) - want[c]) > 8)
                return ::testing::AssertionFailure() << "pixel " << i / 4 << " channel " << c << " is "
                                                     << int(pixels[i + size_t(c)]) << ", not " << want[c];
    }
    return ::testing::AssertionSuccess();
}

TEST_F(Films, PlacementCentresNarrowFilmsOnly)
{
    const std::string narrow = film("narrow.avi", {.seconds = 1});
    const std::string wide = film("wide.avi", {.width = 1280, .height = 720, .seconds = 1, .sound = false});
    // On a screen 640 wide, kCentreX puts a film of 320 at (640 - 320) / 2 = 160. A film of 1,280
    // would get a negative place and starts at 0 instead, and an explicit 7 is kept.
    const struct {
        const std::string& path;
        FilmPlacement placement;
        int32_t x;
        uint32_t width, height;
    } cases[] = {
        {narrow, {kCentreX, 40, false}, 160, 320, 240},
        {narrow, {7, 60, true}, 7, 320, 240},
        {wide, {kCentreX, 0, false}, 0, 1280, 720},
    };
    for (const auto& row : cases) {
        const std::unique_ptr<FilmPlayer> player = open(row.path, row.placement);
        ASSERT_NE(player, nullptr) << row.path;
        EXPECT_EQ(player->x(), row.x);
        EXPECT_EQ(player->y(), row.placement.y);
        EXPECT_EQ(player->doubleHeight(), row.placement.doubleHeight);
        EXPECT_EQ(player->width(), row.width);
        // The film's own height is reported even with doubleHeight set: 240 in both narrow rows.
        EXPECT_EQ(player->height(), row.height);
        EXPECT_EQ(player->picture(), nullptr); // nothing decoded yet
    }
}

TEST_F(Films, TheSoundTrackIsDecodedWholeAtOpen)
{
    const std::unique_ptr<FilmPlayer> player = open(film("intro.avi", {}));
    ASSERT_NE(player, nullptr);
    const sound::DecodedSound& track = player->track();
    EXPECT_EQ(track.channels, 2u);
    EXPECT_EQ(track.rate, 44'100u);
    // The default film lasts 3 seconds, so 132,300 frames of sound are expected, give or take one.
    EXPECT_NEAR(double(track.frames()), 3.0 * 44'100, 1.0);
    // soundSamples() counts the values of both channels, twice the number of sound frames.
    EXPECT_EQ(player->soundSamples(), track.samples.size());
    // The mono tone (peak 9,000) is on both sides, each 3 dB down.
    int16_t loudest = 0;
    bool sidesEqual = true;
    for (size_t i = 0; i + 1 < track.samples.size(); i += 2) {
        loudest = std::max(loudest, track.samples[i]);
        sidesEqual = sidesEqual && track.samples[i] == track.samples[i + 1];
    }
    // 9,000 × 0.7071 is about 6,364; the margin of 60 allows for the coding and resampling of the
    // tone.
    EXPECT_NEAR(loudest, 9000 * std::sqrt(0.5), 60);
    EXPECT_TRUE(sidesEqual);

    const std::unique_ptr<FilmPlayer> silent = open(film("silent.avi", {.sound = false}));
    ASSERT_NE(silent, nullptr);
    EXPECT_TRUE(silent->track().samples.empty());
    EXPECT_EQ(silent->soundSamples(), 0u);
    silent->advance(0.5);
    // Frame n is due at n / 15 seconds, so at 0.5 the frames 0 to 7 have come, eight in all. A
    // film without sound keeps the same clock.
    EXPECT_EQ(silent->framesShown(), 8u);
}

TEST_F(Films, FramesAreDecodedUpToThePlayTime)
{
    const std::unique_ptr<FilmPlayer> player = open(film("intro.avi", {}));
    ASSERT_NE(player, nullptr);
    // The count is the whole part of seconds × 15, plus one: 0.05 gives 0.75 and so 1 frame,
    // 0.0667 just passes the second frame's time, and 2.0 gives 31. The repeated 1.5 must decode
    // nothing further.
    const struct {
        double seconds;
        uint64_t frames;
    } steps[] = {{0.0, 1}, {0.05, 1}, {0.0667, 2}, {1.5, 23}, {1.5, 23}, {2.0, 31}};
    for (const auto& step : steps) {
        player->advance(step.seconds);
        EXPECT_EQ(player->framesShown(), step.frames) << step.seconds;
        // Counts start at one and the colours at index zero, hence the minus one.
        EXPECT_TRUE(showsColour(*player, fixtures::filmFrameColour(uint32_t(step.frames - 1)))) << step.seconds;
        EXPECT_FALSE(player->finished());
        EXPECT_NE(player->picture(), nullptr);
    }
    // Not a number compares false with every time, so it must neither decode on nor end the film.
    player->advance(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(player->framesShown(), 31u);

    // Jumping far past the end decodes all 45 frames, 3 × 15, and leaves the last one, index 44,
    // on show.
    player->advance(10.0);
    EXPECT_TRUE(player->finished());
    EXPECT_EQ(player->framesShown(), 45u);
    EXPECT_TRUE(showsColour(*player, fixtures::filmFrameColour(44)));
}

TEST_F(Films, FramesWithoutTimestampsComeOnePerFifteenthOfASecond)
{
    const std::unique_ptr<FilmPlayer> player =
        open(film("bare.m4v", {.seconds = 2, .sound = false, .timestamps = false}));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->track().samples.empty());
    player->advance(0.0);
    EXPECT_EQ(player->framesShown(), 1u);
    // With no timestamps in the file the player counts frames instead: at 1.0 second frame 15 is
    // due, the sixteenth.
    player->advance(1.0);
    EXPECT_EQ(player->framesShown(), 16u);
    EXPECT_TRUE(showsColour(*player, fixtures::filmFrameColour(15)));
    player->advance(100.0);
    EXPECT_TRUE(player->finished());
    EXPECT_EQ(player->framesShown(), 30u);
}

TEST_F(Films, WhatIsNoFilmDoesNotOpen)
{
    const std::string intro = film("intro.avi", {.seconds = 1});
    testing::writeFileText(folder.file("text.avi"), "RIFF, but not much of it");
    // A list in FFmpeg's concat format that names the real film beside it; null shows that such
    // lists are not followed.
    testing::writeFileText(folder.file("list.txt"), "ffconcat version 1.0\nfile intro.avi\n");
    // Besides the two text files: a missing file, a folder, and a path made too long by 600
    // letters.
    const std::string names[] = {folder.file("text.avi"), folder.file("list.txt"), folder.file("missing.avi"),
                                 folder.path(), intro + std::string(600, 'x')};
    for (const std::string& path : names) EXPECT_EQ(open(path), nullptr) << path.substr(0, 80);
    // Counted around one more failed opening, which must leave no texture behind.
    const size_t textures = renderer().liveTextures();
    EXPECT_EQ(open(folder.file("text.avi")), nullptr);
    EXPECT_EQ(renderer().liveTextures(), textures);
}

TEST_F(Films, AFilmCutShortPlaysWhatItHasAndEnds)
{
    Result<std::vector<uint8_t>> bytes = fixtures::filmBytes(folder.file("scratch"), {});
    ASSERT_TRUE(bytes.ok());
    // Half the bytes keep the start of the film. How many frames survive depends on where the cut
    // falls, so the test asks for some but fewer than the full 45.
    bytes->resize(bytes->size() / 2);
    const std::string path = folder.file("cut.avi");
    ASSERT_TRUE(files::writeWhole(path, *bytes).ok());
    const std::unique_ptr<FilmPlayer> player = open(path);
    ASSERT_NE(player, nullptr);
    player->advance(10.0);
    EXPECT_TRUE(player->finished());
    EXPECT_GT(player->framesShown(), 0u);
    EXPECT_LT(player->framesShown(), 45u);
}

TEST_F(Films, ListedWhenThePathHoldsAMarkedName)
{
    const std::string path = film("introkon.avi", {.seconds = 1});
    // The entry in capitals does not match, as the last check shows; the plain name is the one
    // that marks the film as listed.
    captionNames = {"video/INTROKON.AVI", "introkon.avi"};
    const std::unique_ptr<FilmPlayer> player = open(path);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->listed());
    const std::string names[] = {"logo.avi"};
    EXPECT_FALSE(pathNamesOneOf(path, names));
    // The comparison heeds case, so the same name in capitals is not found in the path.
    const std::string capitals[] = {"INTROKON.AVI"};
    EXPECT_FALSE(pathNamesOneOf(path, capitals));
}

} // namespace
} // namespace qm::video
