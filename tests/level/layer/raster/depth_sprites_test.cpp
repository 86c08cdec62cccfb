/*
 * The tests here place single frames of depth sprites into a small key buffer that starts at
 * infinity, so any other value marks a pixel that was written. They cover how a frame is picked,
 * how position and scroll combine, which frames are refused, and how names and failed loads are
 * handled. The sprites are built in memory through the same frame parser, except in the cache
 * test, which asks for a sprite without a store.
 */
#include "level/layer/raster/depth_sprites.h"

#include "fixtures/depth_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace qm::layer {
namespace {

constexpr float kSpriteTestFar = std::numeric_limits<float>::infinity();

// Four 2 × 2 frames; frame i holds the values 1000 i + 1 .. 1000 i + 4.
DepthSprite fourDepthFrames()
{
    std::vector<fixtures::DepthFrame> frames;
    for (uint16_t i = 0; i < 4; ++i)
        frames.push_back({2, 2, {static_cast<uint16_t>(1000 * i + 1), static_cast<uint16_t>(1000 * i + 2),
                                 static_cast<uint16_t>(1000 * i + 3), static_cast<uint16_t>(1000 * i + 4)}});
    DepthSprite sprite;
    sprite.bytes = fixtures::depthSpriteFile(frames);
    // The frames are parsed from the sprite's own bytes, so the bytes have to be in place first.
    sprite.frames = spr1::parseFrames(sprite.bytes).value();
    sprite.loaded = true;
    return sprite;
}

TEST(DepthSprites, NegativeFrameCountsFromTheEnd)
{
    const DepthSprite sprite = fourDepthFrames();
    std::vector<float> keys(4 * 4, kSpriteTestFar);
    // A span of 65536 cancels the division, so a key is simply 70000 - value + 0.5. Frame -1 of
    // four is frame 3, whose first value 3001 gives 66999.5.
    const DepthMode mode = DepthMode::camera(70000.0f, 65536.0f, 0.5f);
    ASSERT_TRUE(placeDepthSprite({keys, 4, 4, 4}, mode, sprite, -1, 1, 1, 0.0f, 0.0f));
    EXPECT_EQ(keys[1 * 4 + 1], 70000.0f - 3001.0f + 0.5f);
    EXPECT_EQ(keys[2 * 4 + 2], 70000.0f - 3004.0f + 0.5f);
    EXPECT_EQ(keys[0], kSpriteTestFar);
}

TEST(DepthSprites, PlacesClipAndFixedViewRows)
{
    const DepthSprite sprite = fourDepthFrames();
    std::vector<float> keys(3 * 3, kSpriteTestFar);
    const DepthMode mode = DepthMode::fixedView({200.0f, 29000.0f, 0.0f});
    // pos (9, 20) under a scroll of (10.9, 19.2) lands at (-1, 1): the first column falls off the left.
    ASSERT_TRUE(placeDepthSprite({keys, 3, 3, 3}, mode, sprite, 0, 9, 20, 10.9f, 19.2f));
    // The row passed to the formula is the sprite's position plus the frame row, 20 + 0, and not
    // the target row 1. The value 2 is the second of frame 0.
    EXPECT_EQ(keys[1 * 3 + 0], fixedViewKey(mode, 20.0f, 2.0f));  // column 1 of the frame at x = 0
    EXPECT_EQ(keys[2 * 3 + 0], fixedViewKey(mode, 21.0f, 4.0f));
    // The frame is two pixels wide and covers x = -1 and 0, so x = 1 stays untouched.
    EXPECT_EQ(keys[1 * 3 + 1], kSpriteTestFar);
    EXPECT_EQ(keys[0], kSpriteTestFar);
}

TEST(DepthSprites, SkippedFrames)
{
    struct Row {
        const char* name;
        DepthMode mode;
        bool raw;
        size_t cut;  // bytes taken off the frame's data
        float scrollX;
        bool places;
    };
    // The first row is the control that does place. Each later row changes one thing from it, so a
    // refusal can be traced to that change.
    const Row rows[] = {
        {"whole raw frame", DepthMode::camera(9.0f, 1.0f, 0.0f), true, 0, 0.0f, true},
        {"depth mode none", DepthMode::none(), true, 0, 0.0f, false},
        {"run-coded frame", DepthMode::camera(9.0f, 1.0f, 0.0f), false, 0, 0.0f, false},
        {"one byte short", DepthMode::camera(9.0f, 1.0f, 0.0f), true, 1, 0.0f, false},
        {"scroll beyond 32 bits", DepthMode::camera(9.0f, 1.0f, 0.0f), true, 0, 4294967296.0f, false},
        {"scroll not a number", DepthMode::camera(9.0f, 1.0f, 0.0f), true, 0, NAN, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DepthSprite sprite = fourDepthFrames();
        for (SpriteFrame& frame : sprite.frames) {
            frame.raw = row.raw;
            // Four 16-bit values take 8 bytes, so a cut of 1 leaves the last value incomplete and
            // the whole frame is refused.
            frame.data = frame.data.first(frame.data.size() - row.cut);
        }
        std::vector<float> keys(4, kSpriteTestFar);
        EXPECT_EQ(placeDepthSprite({keys, 2, 2, 2}, row.mode, sprite, 0, 0, 0, row.scrollX, 0.0f), row.places);
        EXPECT_EQ(keys[0] != kSpriteTestFar, row.places);
    }
}

TEST(DepthSprites, FarPlacesDropEveryPixel)
{
    const DepthSprite sprite = fourDepthFrames();
    std::vector<float> keys(4, kSpriteTestFar);
    const DepthMode mode = DepthMode::camera(9.0f, 1.0f, 0.0f);
    // True here means that the frame was usable, not that a pixel was written. The column is about
    // 2147483647 + 2147483000, which does not fit in 32 bits and would wrap round to a small
    // number. The lowest int is written as a subtraction because 2147483648 is no int literal.
    EXPECT_TRUE(placeDepthSprite({keys, 2, 2, 2}, mode, sprite, 0, 2147483647, -2147483647 - 1, -2147483000.0f, 0.0f));
    for (float key : keys) EXPECT_EQ(key, kSpriteTestFar);
}

TEST(DepthSprites, NameRules)
{
    EXPECT_TRUE(usableDepthSpriteName("door"));
    EXPECT_FALSE(usableDepthSpriteName("(null)"));
    EXPECT_FALSE(usableDepthSpriteName(""));
    EXPECT_TRUE(usableDepthSpriteName(std::string(108, 'a')));
    // A name may have 108 characters at most; 109 is the first length refused.
    EXPECT_FALSE(usableDepthSpriteName(std::string(109, 'a')));
}

TEST(DepthSprites, AFailedLoadIsKeptAndNotRetried)
{
    DepthSpriteCache cache;
    const DepthSprite* first = depthSprite(cache, nullptr, "L01", "door");
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->loaded);
    // The same pointer and an unchanged entry count show that the second request was answered from
    // the kept entry.
    EXPECT_EQ(depthSprite(cache, nullptr, "L01", "door"), first);
    EXPECT_EQ(cache.entries.size(), 1u);
    EXPECT_EQ(depthSprite(cache, nullptr, "L01", std::string(300, 'a')), nullptr);  // no path: not kept
    EXPECT_EQ(cache.entries.size(), 1u);
}

} // namespace
} // namespace qm::layer
