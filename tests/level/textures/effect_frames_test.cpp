// The layer's effect frames: the present pictures of a sprite, in frame
// order, kept in the play state by lower-cased name.
#include "fake_sources.h"
#include "level/model_fakes.h"
#include "level/textures/effect_frames.h"
#include "level/models/model_cache.h"
#include "level/play/play_state.h"
#include "level/textures/texture_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// Runs effectFrames over in-memory sprites and pictures and checks which frames come back and when
// the sources are asked again. A sprite's description names its frames, each looked up under
// effects/, the sprite's name and the frame's name. The result tells two kinds of nothing apart:
// null for a sprite that cannot be found, and an empty list for a known sprite with no picture to
// show. The play state must be given its texture cache before the call if pictures are to be
// loaded.
TEST(EffectFrames, PresentFramesAreKeptByName)
{
    testing::MemoryModels sprites;
    testing::FakeTextures textures;
    sprites.descriptions = {
        {"glow", "[add]\nglow1.3df\nglow2.3df\nglow3.3df\n"},
        {std::string(64, 's'), "one.3df\n"},
        {std::string(65, 's'), "one.3df\n"},
        {"far", std::string(152, 'f') + "\nnear.3df\n"},
        {"lost", "a.3df\n"},
    };
    textures.pictures.emplace("effects/glow/glow1.3df", testing::solidPicture(1, 1, 0xFFFFFFFF));
    // Pictures are as wide as their frame number and glow2 is left out, so widths {1, 3} show both
    // which frames were kept and their order.
    textures.pictures.emplace("effects/glow/glow3.3df", testing::solidPicture(3, 1, 0xFFFFFFFF));
    textures.pictures.emplace("effects/" + std::string(64, 's') + "/one.3df", testing::solidPicture(2, 1, 0xFFFFFFFF));
    textures.pictures.emplace("effects/far/near.3df", testing::solidPicture(4, 1, 0xFFFFFFFF));
    ModelCache models(sprites.source());
    TextureCache cache(textures.source());

    struct Row {
        const char* name;
        std::string sprite;
        bool found;
        std::vector<uint32_t> widths;
    };
    const Row rows[] = {
        {"middle frame missing", "glow", true, {1, 3}},
        {"case differs", "GLOW", true, {1, 3}},
        {"64-byte name", std::string(64, 's'), true, {2}},
        {"65-byte name", std::string(65, 's'), false, {}},
        {"frame path past 160 bytes", "far", true, {4}},
        {"every frame missing", "lost", true, {}},
        {"unknown sprite", "none", false, {}},
        {"empty name", "", false, {}},
    };
    level::PlayState play;
    play.textureCache = &cache;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<RgbaImage>* frames = level::effectFrames(play, models, row.sprite);
        ASSERT_EQ(frames != nullptr, row.found);
        // A null result has no frames to compare and no stored list to ask for again.
        if (frames == nullptr) continue;
        std::vector<uint32_t> widths;
        for (const RgbaImage& frame : *frames) widths.push_back(frame.width);
        EXPECT_EQ(widths, row.widths);
        // Clearing the record here makes it cover the second call alone, which must return the
        // same list without asking for a picture. For the sprite with every frame missing this
        // shows that the empty result is kept too.
        textures.asked.clear();
        EXPECT_EQ(level::effectFrames(play, models, row.sprite), frames);
        EXPECT_TRUE(textures.asked.empty());
    }
    // Equal pointers mean one stored list serves both spellings, not two lists with equal
    // contents.
    EXPECT_EQ(level::effectFrames(play, models, "glow"), level::effectFrames(play, models, "Glow"));
}

TEST(EffectFrames, WithoutATextureSourceTheListIsEmpty)
{
    testing::MemoryModels sprites;
    sprites.descriptions = {{"glow", "glow1.3df\n"}};
    ModelCache models(sprites.source());
    level::PlayState play;
    const std::vector<RgbaImage>* frames = level::effectFrames(play, models, "glow");
    // The sprite is described, so the result is an empty list and not null even though the play
    // state was given no texture cache.
    ASSERT_NE(frames, nullptr);
    EXPECT_TRUE(frames->empty());
}

} // namespace
} // namespace qm
