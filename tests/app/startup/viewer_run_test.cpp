// The viewer over a game folder under a real (hidden) window: the picture of
// --image over the checkerboard in a --shot, the error status line of a
// picture that does not decode, and an input script stepping through
// pictures and archives with wrap-around.
#include "app/startup/game.h"
#include "ui/viewer/screen.h"
#include "fixtures/archive_writer.h"
#include "fixtures/sprite_writer.h"
#include "loaders/graphics/rgba_image_decode.h"
#include "platform/log.h"

#include "png_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qm::app {
namespace {

// Runs the viewer on a game folder of generated sprites and reads back the PNG frames it writes.
// The fixture writes three archives, and run() takes a command line through the option parser into
// runGame. The scripts save frames between key presses or mouse moves, and the pixel helpers then
// look in them for a sprite, the checkerboard or the status text's colour. Without a DISPLAY
// variable the tests are skipped.
constexpr int kPictures = 5;

std::vector<uint8_t> sprite(uint16_t side, uint32_t seed) { return fixtures::sampleSquareSprite(side, seed); }

using qm::testing::Png;
using qm::testing::readPng;

class ViewerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test meets the missing
        // archives.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (xvfb-run)";
        std::vector<fixtures::ArchiveFile> level;
        // The sides are 40, 56, 72, 88 and 104 pixels and each seed differs, so a frame showing
        // the wrong picture does not pass for the right one.
        for (int i = 0; i < kPictures; ++i) {
            pictures.push_back(sprite(static_cast<uint16_t>(40 + 16 * i), 7 + i));
            level.push_back({"p" + std::to_string(i) + ".spr", pictures.back()});
        }
        // This entry must not count as a picture: --image 7 has to show 7 mod 5 = 2, whereas six
        // entries would give 1.
        level.push_back(fixtures::archiveFile("notes.txt", "not a picture"));
        ASSERT_TRUE(fixtures::writeArchive(game.file("dat/L01/sprite.dat"), level).ok());
        // The .spr name gets the entry listed as a picture, while its bytes fail to decode.
        const std::vector<fixtures::ArchiveFile> broken = {fixtures::archiveFile("broken.spr", "no sprite here")};
        ASSERT_TRUE(fixtures::writeArchive(game.file("dat/M02/sprite.dat"), broken).ok());
        common = sprite(100, 99);
        const std::vector<fixtures::ArchiveFile> commonFiles = {{"mouse.spr", common}};
        ASSERT_TRUE(fixtures::writeArchive(game.file("dat/common/sprite.dat"), commonFiles).ok());
    }

    // Options that do not parse return their error before the game starts. The argument pointers
    // refer into args, which is held by value and so lives until runGame returns.
    Status run(std::vector<std::string> args, const Settings& settings = {})
    {
        std::vector<const char*> argv = {"quillmoor", game.path().c_str()};
        for (const std::string& a : args) argv.push_back(a.c_str());
        const Result<Options> options = Options::parse(argv);
        if (!options) return options.error();
        const SettingsLocation location;
        return runGame(Startup{systemIo(), *options, settings, location, game.path(), argv.size() - 1});
    }

    // The opaque pixels of the sprite, centred on the screen, are in the PNG.
    static void expectPicture(const Png& png, const std::vector<uint8_t>& spriteBytes, const std::string& what,
                              platform::FPoint scroll = {})
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on to its next check.
        ASSERT_EQ(png.width, 640) << what;
        ASSERT_EQ(png.height, 480) << what;
        const Result<std::vector<RgbaImage>> frames = picture::decodeFrames("x.spr", spriteBytes);
        // Exactly one frame is required because only the first is compared.
        ASSERT_TRUE(frames.ok() && frames->size() == 1) << what;
        const RgbaImage& image = frames->front();
        const platform::FPoint at = viewer::framePosition(static_cast<int>(image.width),
                                                          static_cast<int>(image.height), scroll);
        size_t opaque = 0;
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                const uint8_t* want = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
                const int px = static_cast<int>(at.x) + static_cast<int>(x);
                const int py = static_cast<int>(at.y) + static_cast<int>(y);
                // Pixels that are not fully opaque would be mixed with the checkerboard, and those
                // of a picture larger than the screen may fall outside the frame. Neither can be
                // compared with the sprite's own colour.
                if (want[3] != 255 || px < 0 || py < 0 || px >= 640 || py >= 480) continue;
                ++opaque;
                const uint8_t* got = png.at(px, py);
                ASSERT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(want, want + 3))
                    << what << " at " << x << "," << y;
            }
        // Without this, a picture whose pixels were all skipped would pass unnoticed.
        EXPECT_GT(opaque, 0u) << what;
    }

    // The checkerboard's grey shows at a corner the picture never reaches.
    static void expectCheckerboard(const Png& png)
    {
        // The two points lie 16 pixels apart in one row and must show the two different shades.
        // The largest of the numbered pictures is 104 pixels wide, so when centred it ends at x =
        // 372, well short of both.
        const uint8_t* corner = png.at(636, 476);
        EXPECT_EQ(corner[0], 64);
        const uint8_t* next = png.at(620, 476);
        EXPECT_EQ(next[0], 48);
    }

    // The status line's light text colour appears in its row.
    static bool hasStatusText(const Png& png)
    {
        // The colour must match exactly, and only in these eight rows. A centred picture 104
        // pixels high starts at y = 188, so it cannot supply the colour by chance.
        for (int y = 12; y < 20; ++y)
            for (int x = 4; x < 400; ++x) {
                const uint8_t* p = png.at(x, y);
                if (p[0] == 255 && p[1] == 230 && p[2] == 160) return true;
            }
        return false;
    }

    // These members are constructed before SetUp and the test body, so the audio settings are in
    // force before any run starts SDL, and they last as long as the fixture.
    qm::testing::ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
    qm::testing::ScopedEnv mute{"QUILLMOOR_MUTE", "1"};
    qm::testing::TempDir game;
    qm::testing::TempDir out;
    // The encoded sprite bytes are kept, and expectPicture decodes them again for its comparison.
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<uint8_t> common;
};

TEST_F(ViewerRun, ShotShowsTheImageOfImageNModuloThePictureCount)
{
    log::Capture capture;
    for (const auto& [image, shown] : {std::pair{"3", 3}, std::pair{"7", 2}}) {
        const std::string shot = out.file(std::string("shot") + image + ".png");
        ASSERT_TRUE(run({"L01/sprite.dat", "--shot", shot, "--image", image}).ok()) << capture.text();
        const Png png = readPng(shot);
        expectPicture(png, pictures[shown], std::string("--image ") + image);
        expectCheckerboard(png);
        EXPECT_FALSE(hasStatusText(png)); // the header lines wait for F1
    }
}

// The header lines follow the hud debug layer: off at start unless the
// settings' debug overlays turn it on, flipped by each F1.
TEST_F(ViewerRun, APictureThatDoesNotDecodeLeavesTheErrorLine)
{
    for (const bool debug : {false, true}) {
        log::Capture capture;
        Settings settings;
        settings.debug = debug;
        // Three shots with an F1 between them record the starting state, the flipped one and the
        // one flipped back; q then ends the run.
        const std::string script = "s " + out.file("plain.png") + "; p F1; s " + out.file("header.png") +
                                   "; p F1; s " + out.file("hidden.png") + "; q";
        // The backslash is deliberate: the archive was written with a forward slash, and either
        // separator must find it. The run also has to succeed although its only picture does not
        // decode.
        ASSERT_TRUE(run({"M02\\sprite.dat", "--input", script}, settings).ok()) << capture.text();
        for (const auto& [name, header] : {std::pair{"plain.png", false}, std::pair{"header.png", true},
                                           std::pair{"hidden.png", false}}) {
            const Png png = readPng(out.file(name));
            ASSERT_EQ(png.width, 640) << name;
            expectCheckerboard(png);
            // The table holds the expectations for debug off. With debug on the header starts
            // visible, so all three are inverted: shown, hidden, shown.
            EXPECT_EQ(hasStatusText(png), header != debug) << name << " debug " << debug;
            // No picture: the middle of the screen is the checkerboard.
            EXPECT_EQ(png.at(324, 228)[0], 64) << name;
        }
    }
}

TEST_F(ViewerRun, AnArchivePathPastTheStatusLineShowsItsTail)
{
    log::Capture capture;
    // The lengths add up to 120 + 1 + 120 + 1 + 47 + 11 = 300. The path is split into folders
    // because common file systems limit a single name to 255 bytes.
    const std::string archive = std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(47, 'c') +
                                "/sprite.dat";
    ASSERT_EQ(archive.size(), 300u);
    const std::vector<fixtures::ArchiveFile> files = {{"deep.spr", pictures[1]}};
    ASSERT_TRUE(fixtures::writeArchive(game.file("dat/" + archive), files).ok());
    const std::string script = "p F1; s " + out.file("deep.png") + "; q";
    ASSERT_TRUE(run({archive, "--input", script}).ok()) << capture.text();
    const Png png = readPng(out.file("deep.png"));
    expectCheckerboard(png);
    EXPECT_TRUE(hasStatusText(png));
}

TEST_F(ViewerRun, AnArchiveOutsideTheListIsNotFound)
{
    // The argument has to match an entry of the archive list and is not simply opened as a path.
    // The first name differs only in case, the second climbs out and back to an archive that
    // exists, and the third names no file at all.
    for (const char* archive : {"l01/sprite.dat", "../dat/L01/sprite.dat", "L01/missing.dat"}) {
        log::Capture capture;
        EXPECT_EQ(run({archive, "--shot", out.file("none.png")}).error(), Error::ArchiveNotFound) << archive;
        // This game has no common/other.dat: the entity scan and two interface
        // groups say so first.
        const std::vector<std::string> expected{"warning: entities: FileNotFound", "warning: inventory: FileNotFound",
                                                "warning: safe: FileNotFound",
                                                std::string("error: archive not found: ") + archive};
        EXPECT_EQ(capture.lines(), expected);
    }
}

TEST_F(ViewerRun, AFolderWithoutViewableArchivesEndsWithNoArchives)
{
    // The fixture's own game has viewable archives and run() is tied to it, so this test builds a
    // separate folder and its own arguments.
    qm::testing::TempDir empty;
    ASSERT_TRUE(fixtures::writeArchive(empty.file("dat/common/texts.dat"), std::vector{fixtures::archiveFile("a.txt", "x")}).ok());
    const char* argv[] = {"quillmoor", empty.path().c_str()};
    const Result<Options> options = Options::parse(argv);
    ASSERT_TRUE(options.ok());
    const Settings settings;
    const SettingsLocation location;
    EXPECT_EQ(runGame(Startup{systemIo(), *options, settings, location, empty.path(), 1}).error(), Error::NoArchives);
}

TEST_F(ViewerRun, AnInputScriptStepsThroughPicturesAndArchivesWithWrapAround)
{
    log::Capture capture;
    // The archives step in the order L01, M02, common. Down shows picture 1, then two Ups pass 0
    // and wrap to 4. The first ] reaches M02, where F1 shows the header until the second F1 hides
    // it; the next reaches common, and one more wraps to L01. That lands on picture 0, not on the
    // 4 where L01 was left. Finally [ wraps back to common.
    const std::string script = "s " + out.file("p0.png") + "; p Down; s " + out.file("p1.png") + "; p Up; p Up; s " +
                               out.file("p4.png") + "; p ]; p F1; s " + out.file("m02.png") + "; p F1; p ]; s " +
                               out.file("common.png") + "; p ]; s " + out.file("wrapped.png") + "; p [; s " +
                               out.file("back.png") + "; q";
    ASSERT_TRUE(run({"L01/sprite.dat", "--input", script}).ok()) << capture.text();
    expectPicture(readPng(out.file("p0.png")), pictures[0], "first");
    expectPicture(readPng(out.file("p1.png")), pictures[1], "next");
    expectPicture(readPng(out.file("p4.png")), pictures[4], "previous past the first");
    const Png broken = readPng(out.file("m02.png"));
    EXPECT_EQ(broken.at(324, 228)[0], 64);
    EXPECT_TRUE(hasStatusText(broken));
    expectPicture(readPng(out.file("common.png")), common, "next archive");
    expectPicture(readPng(out.file("wrapped.png")), pictures[0], "next past the last archive");
    expectPicture(readPng(out.file("back.png")), common, "previous past the first archive");
}

TEST_F(ViewerRun, TheLeftButtonAndTheScrollKeysMoveAPictureLargerThanTheScreen)
{
    // At 700 pixels the picture overhangs the 640 by 480 screen on both axes, so expectPicture
    // compares only the part that is visible.
    const std::vector<uint8_t> large = sprite(700, 5);
    const std::vector<fixtures::ArchiveFile> files = {{"large.spr", large}};
    ASSERT_TRUE(fixtures::writeArchive(game.file("dat/L03/sprite.dat"), files).ok());
    log::Capture capture;
    // The button goes down at 300,200 and the pointer moves to 250,170, so the scroll becomes
    // start minus end, 50,30. Releasing at the same point adds nothing. The D key then adds 10 to
    // the horizontal scroll, giving 60,30, and Home returns it to zero.
    const std::string script = "s " + out.file("start.png") + "; d 300,200; m 250,170; u 250,170; s " +
                               out.file("dragged.png") + "; p D; s " + out.file("keyed.png") + "; p Home; s " +
                               out.file("home.png") + "; q";
    ASSERT_TRUE(run({"L03/sprite.dat", "--input", script}).ok()) << capture.text();
    expectPicture(readPng(out.file("start.png")), large, "start");
    expectPicture(readPng(out.file("dragged.png")), large, "dragged", {50.0f, 30.0f});
    expectPicture(readPng(out.file("keyed.png")), large, "scrolled right", {60.0f, 30.0f});
    expectPicture(readPng(out.file("home.png")), large, "home");
}

} // namespace
} // namespace qm::app
