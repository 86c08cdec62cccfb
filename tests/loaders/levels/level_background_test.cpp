// A level's background record: which picture exists, the lights, the camera
// file and the depth picture, each read through the asset store.
#include "loaders/levels/level_background.h"

#include "fixtures/courtyard.h"
#include "fixtures/sprite_writer.h"
#include "loaders/level_store.h"
#include "loaders/store/level_files.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

namespace qm {
namespace {

using testing::LevelStore;
using testing::levelName;

// Reads background records from game folders and checks which picture is named, which optional
// parts are filled and which errors come through. LevelStore writes the level's archives, and its
// store() builds the AssetStore that levelFiles::readBackground and readBackgroundSize search. The
// tests call level() before store(), and write loose files after store() has set up the folder
// mount. jpegOf makes an evenly grey JPEG of a chosen size for the tests that depend on a
// picture's dimensions.
std::vector<uint8_t> jpegOf(int width, int height)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3, 128);
    std::vector<uint8_t> out;
    // stb may hand over the file in several pieces, so each call appends to the vector passed as
    // context. The lambda captures nothing, which lets it convert to the plain function pointer
    // stb takes.
    const auto append = [](void* context, void* data, int size) {
        auto* sink = static_cast<std::vector<uint8_t>*>(context);
        sink->insert(sink->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    stbi_write_jpg_to_func(append, &out, width, height, 3, rgb.data(), 90);
    return out;
}

// Adds a loose file for the level under the folder mount.
void loose(LevelStore& game, const std::string& name, const std::vector<uint8_t>& bytes)
{
    // The part after "loose/" is the path the store is asked for. The std::string only carries the
    // bytes: built from a range, it keeps zero bytes, which JPEG data can contain.
    game.folder.text("loose/levels/L01/" + name, std::string(bytes.begin(), bytes.end()));
}

TEST(LevelBackground, TheSampleLevelReadsWhole)
{
    LevelStore game;
    game.level("L01", fixtures::sampleLevel());
    const Result<LevelBackground> background = levelFiles::readBackground(game.store(), levelName("L01"));
    ASSERT_TRUE(background.ok()) << errorName(background.error());
    EXPECT_EQ(background->imagePath, "levels/L01/background.bkg");
    ASSERT_TRUE(background->lights.has_value());
    EXPECT_EQ(background->lights->omni.size(), 2u);
    ASSERT_TRUE(background->depth.has_value());
    EXPECT_EQ(background->depth->width, 640u);
    EXPECT_EQ(background->depth->height, 480u);
    EXPECT_EQ(background->depth->depths, fixtures::courtyard::depths());
    // The sample's camera file has a tl of 35, so it gives the camera and the depth fit must stay
    // absent.
    EXPECT_FALSE(background->depthFit.has_value());
    ASSERT_TRUE(background->camera.has_value());
    EXPECT_EQ(background->camera->tl, 35.0f);
    // This second store() call replaces the AssetStore made by the first, so the size is answered
    // from a fresh store.
    EXPECT_EQ(levelFiles::readBackgroundSize(game.store(), levelName("L01")), (BackgroundSize{640, 480}));

    // The drawn depth is mostly long runs: a noisy one takes every kind of run.
    fixtures::LevelFiles noisy = fixtures::sampleLevel();
    // Only the depth picture changes. It is encoded from known values and must decode to exactly
    // those values.
    const std::vector<uint16_t> noise = fixtures::sampleDepths(640, 480, 7);
    noisy.depth = fixtures::zbfFile(640, 480, fixtures::encodeDepthStream(noise));
    LevelStore noisyGame;
    noisyGame.level("L01", noisy);
    const Result<LevelBackground> noisyBackground = levelFiles::readBackground(noisyGame.store(), levelName("L01"));
    ASSERT_TRUE(noisyBackground.ok() && noisyBackground->depth.has_value());
    EXPECT_EQ(noisyBackground->depth->depths, noise);
}

TEST(LevelBackground, ALevelWithNoFilesHasEveryFieldAbsent)
{
    LevelStore game;
    // Nothing was written for L01, yet the read succeeds: a missing file leaves its field absent
    // and is no error. For the picture, absence is an empty path.
    const Result<LevelBackground> background = levelFiles::readBackground(game.store(), levelName("L01"));
    ASSERT_TRUE(background.ok());
    EXPECT_EQ(background->imagePath, "");
    EXPECT_FALSE(background->lights || background->depth || background->depthFit || background->camera);
    EXPECT_EQ(levelFiles::readBackgroundSize(game.store(), levelName("L01")), std::nullopt);
}

TEST(LevelBackground, BkgIsPreferredToJpg)
{
    LevelStore game;
    // The bkg lies in an archive and the jpg in the folder mount, which is searched first. The bkg
    // must still win, so the file type outranks the mount order. The sizes differ, 32 by 16
    // against 8 by 4, to show that both functions choose the same picture.
    game.level("L01", {.background = fixtures::sampleBkg(32, 16, 16)});
    AssetStore& store = game.store(systemIo(), true);
    loose(game, "background.jpg", jpegOf(8, 4));
    EXPECT_EQ(levelFiles::readBackground(store, levelName("L01"))->imagePath, "levels/L01/background.bkg");
    EXPECT_EQ(levelFiles::readBackgroundSize(store, levelName("L01")), (BackgroundSize{32, 16}));
}

TEST(LevelBackground, JpgAloneGivesItsPathAndSize)
{
    LevelStore game;
    // level() is not called, so the loose jpg is the only picture.
    AssetStore& store = game.store(systemIo(), true);
    loose(game, "background.jpg", jpegOf(24, 10));
    EXPECT_EQ(levelFiles::readBackground(store, levelName("L01"))->imagePath, "levels/L01/background.jpg");
    EXPECT_EQ(levelFiles::readBackgroundSize(store, levelName("L01")), (BackgroundSize{24, 10}));
}

TEST(LevelBackground, SizeQuestionsThatAnswerNone)
{
    // A bkg that exists settles the question: when its size cannot be read the answer is none,
    // with no fallback to the valid 8 by 8 jpg beside it.
    const struct {
        const char* what;
        std::vector<uint8_t> bkg;
        std::vector<uint8_t> jpg;
    } cases[] = {
        {"bkg shorter than its head, even with a jpg", std::vector<uint8_t>(19, 1), jpegOf(8, 8)},
        {"jpg that stb cannot read", {}, std::vector<uint8_t>(64, 0x55)},
    };
    for (const auto& c : cases) {
        LevelStore game;
        AssetStore& store = game.store(systemIo(), true);
        // An empty vector here means that the file is not written at all. An empty file is a
        // different case, covered by the next test.
        if (!c.bkg.empty()) loose(game, "background.bkg", c.bkg);
        if (!c.jpg.empty()) loose(game, "background.jpg", c.jpg);
        EXPECT_EQ(levelFiles::readBackgroundSize(store, levelName("L01")), std::nullopt) << c.what;
    }
}

TEST(LevelBackground, AnEmptyLooseFileHiddenByItsMountDoesNotCount)
{
    LevelStore game;
    AssetStore& store = game.store(systemIo(), true);
    // The folder mount is created with emptyHides set, so this empty bkg counts as missing and the
    // search goes on to the jpg. The 19-byte bkg of the test above does count as present.
    loose(game, "background.bkg", {});
    loose(game, "background.jpg", jpegOf(8, 4));
    EXPECT_EQ(levelFiles::readBackground(store, levelName("L01"))->imagePath, "levels/L01/background.jpg");
    EXPECT_EQ(levelFiles::readBackgroundSize(store, levelName("L01")), (BackgroundSize{8, 4}));
}

TEST(LevelBackground, CameraFileWithoutLensGivesTheDepthFit)
{
    LevelStore game;
    // The camera file is the level's only file and has no tl line. gscale comes from the text,
    // while g0 keeps its default.
    game.level("L01", {.camera = "gscale 150\n"});
    const Result<LevelBackground> background = levelFiles::readBackground(game.store(), levelName("L01"));
    ASSERT_TRUE(background->depthFit.has_value());
    EXPECT_EQ(background->depthFit->gscale, 150.0f);
    EXPECT_EQ(background->depthFit->g0, 57088.0f);
    EXPECT_FALSE(background->camera.has_value());
}

TEST(LevelBackground, DamagedFilesFailTheRead)
{
    // Each level holds just the one damaged file. Damage is not treated like absence: the error
    // from that file becomes the error of the whole read.
    const struct {
        const char* what;
        fixtures::LevelFiles files;
        Error error;
    } cases[] = {
        {"lights with too large a count", {.lights = "omniNo=500\n"}, Error::BadSyntax},
        {"depth picture the decoder refuses", {.depth = std::vector<uint8_t>(16, 0x41)}, Error::BadMagic},
    };
    for (const auto& c : cases) {
        LevelStore game;
        game.level("L01", c.files);
        EXPECT_EQ(levelFiles::readBackground(game.store(), levelName("L01")).error(), c.error) << c.what;
    }
}

TEST(LevelBackground, ReadErrorsOtherThanMissingFilesPassThrough)
{
    // The archive's directory reads; the entry behind it does not. Declared
    // first: the store's archives close their files through it.
    testing::FailingReadsIo io(32 + 128);
    LevelStore game;
    // The io refuses any read that ends past byte 160, so the archive's directory has to fit below
    // that limit. Keep the level to this one file; a longer directory could fail first and the
    // entry would never be tried.
    game.level("L01", {.lights = fixtures::sampleLevel().lights});
    const Result<LevelBackground> background = levelFiles::readBackground(game.store(io), levelName("L01"));
    EXPECT_EQ(background.error(), Error::InputOutput);
}

TEST(LevelBackground, LongLevelNamesAreNoSpaceLeft)
{
    LevelStore game;
    AssetStore& store = game.store();
    // With 234 letters, "levels/" + name + "/background.bkg" is 7 + 234 + 15 = 256 characters,
    // which still fits; one letter more makes 257. Both names pass the check in levelName, so the
    // refusal comes from the length of the full path.
    const std::string fits(234, 'a');
    const std::string tooLong(235, 'a');
    EXPECT_TRUE(levelFiles::readBackground(store, levelName(fits)).ok());
    EXPECT_EQ(levelFiles::readBackground(store, levelName(tooLong)).error(), Error::NoSpaceLeft);
    // The size function returns an optional, so a path that is too long looks the same as a
    // missing picture.
    EXPECT_EQ(levelFiles::readBackgroundSize(store, levelName(tooLong)), std::nullopt);
    EXPECT_EQ(*levelFiles::backgroundPath(levelName("L01"), "jpg"), "levels/L01/background.jpg");
}

} // namespace
} // namespace qm
