// Entering a level: a kept play state taken back with its scroll and music,
// a new one loaded with the hero placed in view, and the per-level state an
// entry resets.
#include "level/play/level_enter.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/camera/projection.h"
#include "level/level_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

class LevelEnter : public testing::LevelRig {
protected:
    level::PlaySlot slot;
    std::vector<std::string> entries{"L01/SPRITE.DAT", "L02/sprite.dat", "l01/sprite.dat", "other"};
    uint64_t viewerIndex = 99;
    platform::FPoint scroll{7.0f, 7.0f};
    float zoom = 2.0f;
    level::ViewCamera camera{3.0f, 0.5f, {1, 2, 3, 4, 0.5f, 1.0f, true}, {1, 2, 3, 4, 0.5f, true}};
    uint64_t lastSeenTick = 0;
    uint64_t idleChatter = 55;
    int frameDrawing = 0;

    level::EnterContext context()
    {
        level::EnterContext made;
        made.world = &world;
        made.slot = &slot;
        made.viewerEntries = entries;
        made.viewerIndex = &viewerIndex;
        made.scroll = &scroll;
        made.zoom = &zoom;
        made.camera = &camera;
        made.lastSeenTick = &lastSeenTick;
        made.idleChatter = &idleChatter;
        made.playMode = true;
        made.frameDrawing = &frameDrawing;
        made.sources = sources();
        return made;
    }

    // The selected hero, standing where it lands inside the view's reach.
    Object* hero(std::string_view name, bool placed, HostKind kind = HostKind::Actor)
    {
        Class* cls = harness.makeClass(name, {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}});
        Object* made = harness.make(name, kind, cls);
        made->host->actor.placed = placed ? 1 : 0;
        const WorldPoint floor = projection::unproject(world.camera, 700.0f, 600.0f, 0.0f);
        objectVars::setPosition(*made, floor.x, floor.y, floor.z);
        world.selectedHero = name;
        return made;
    }

    // A play state of the level, kept as a switch leaves it: sounds stopped and cleared, scroll saved.
    level::PlayState* keep(platform::FPoint saved)
    {
        auto loaded = level::loadContents(sources(), world);
        EXPECT_TRUE(loaded.ok());
        if (!loaded) return nullptr;
        level::PlayState* state = loaded->get();
        level::stopSounds(*state->audio);
        state->audio.reset();
        state->savedScroll = 1;
        state->savedScrollX = saved.x;
        state->savedScrollY = saved.y;
        state->entered = 0;
        state->clock.lastTick = 1234;
        slot.kept.emplace("L01", std::move(*loaded));
        return state;
    }
};

TEST_F(LevelEnter, AKeptPlayStateComesBackWithItsScrollClampedAndItsMusicRestarted)
{
    struct Case {
        platform::FPoint saved;
        platform::FPoint scroll;
    };
    // The background is 1,280 × 960: the scroll goes up to (640, 480).
    const Case cases[] = {
        {{100, 200}, {100, 200}}, {{5000, -20}, {640, 0}}, {{-1, 481}, {0, 480}}, {{640, 480}, {640, 480}},
    };
    storeLevelMusic();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.saved.x << ", " << c.saved.y);
        slot = {};
        audio.voices.clear();
        audio.played.clear();
        level::PlayState* kept = keep(c.saved);
        ASSERT_NE(kept, nullptr);
        audio.played.clear();
        const uint64_t opened = io.opened.size();
        world.tickCounter = 4321;
        level::EnterContext parts = context();
        ASSERT_TRUE(level::enter(parts, true).ok());
        EXPECT_EQ(slot.state.get(), kept);
        EXPECT_TRUE(slot.inPlay);
        EXPECT_TRUE(slot.kept.empty());
        EXPECT_EQ(io.opened.size(), opened);  // nothing loaded again
        EXPECT_EQ(scroll.x, c.scroll.x);
        EXPECT_EQ(scroll.y, c.scroll.y);
        EXPECT_EQ(kept->savedScroll, 0);
        ASSERT_TRUE(kept->audio.has_value());
        EXPECT_EQ(audio.played, std::vector<std::string>{"L01"});
        EXPECT_EQ(kept->audio->musicVoice, audio.voices.at(0));
        EXPECT_EQ(kept->entered, 1);
        EXPECT_EQ(kept->clock.lastTick, 0u);
        EXPECT_EQ(kept->frameDrawing, &frameDrawing);
        EXPECT_EQ(lastSeenTick, 4321u);
    }
}

TEST_F(LevelEnter, WithoutReuseAKeptStateStaysKeptAndANewOneLoads)
{
    level::PlayState* kept = keep({10, 10});
    level::EnterContext parts = context();
    ASSERT_TRUE(level::enter(parts, false).ok());
    EXPECT_NE(slot.state.get(), kept);
    EXPECT_EQ(slot.kept.size(), 1u);
}

TEST_F(LevelEnter, ANewPlayStateResetsTheViewAndPlacesTheHero)
{
    Object* kate = hero("kate", true);
    const PicturePoint point = projection::projectRaisedPoint(world, objectVars::position(*kate));
    ASSERT_GT(point.x - 320.0f, 0.0f);
    ASSERT_LT(point.x - 320.0f, 640.0f);
    ASSERT_GT(point.y - 230.0f, 0.0f);
    ASSERT_LT(point.y - 230.0f, 480.0f);

    level::EnterContext parts = context();
    ASSERT_TRUE(level::enter(parts, true).ok());
    ASSERT_NE(slot.state, nullptr);
    EXPECT_TRUE(slot.inPlay);
    EXPECT_FLOAT_EQ(point.x - scroll.x, 320.0f);
    EXPECT_FLOAT_EQ(point.y - scroll.y, 230.0f);
    EXPECT_EQ(viewerIndex, 2u);  // the last entry equal ignoring case
    EXPECT_EQ(world.playMode, 1);
    EXPECT_EQ(zoom, 1.0f);
    EXPECT_EQ(camera.zoomTarget, 1.0f);
    EXPECT_EQ(camera.zoomSpeed, 0.0f);
    EXPECT_FALSE(camera.move.active);
    EXPECT_EQ(camera.move.progress, 0.0f);
    EXPECT_FALSE(camera.pan.active);
    EXPECT_EQ(idleChatter, 0u);
    EXPECT_EQ(slot.state->frameDrawing, &frameDrawing);
}

TEST_F(LevelEnter, EveryEntryHandsOnTheDialogFontAndTheSpriteStoreFlag)
{
    BitmapFont font;
    GlyphWidths widths{};
    widths['A'] = 9;
    struct Case {
        const char* what;
        bool kept;
        bool withFont;
        bool spriteStore;
    };
    // A World entered before with the other answers: each entry sets them anew.
    const Case cases[] = {
        {"new, font and store", false, true, true},
        {"new, neither", false, false, false},
        {"kept, font only", true, true, false},
        {"kept, store only", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slot = {};
        if (c.kept) {
            ASSERT_NE(keep({0, 0}), nullptr);
        }
        world.dialogWidths = c.withFont ? nullptr : &widths;
        world.spriteStore = c.spriteStore ? 0 : 1;
        level::EnterContext parts = context();
        if (c.withFont) parts.dialogFont = {&font, &widths};
        parts.spriteStore = c.spriteStore;
        ASSERT_TRUE(level::enter(parts, true).ok());
        ASSERT_NE(slot.state, nullptr);
        EXPECT_EQ(slot.state->dialogFont.font, c.withFont ? &font : nullptr);
        EXPECT_EQ(slot.state->dialogFont.widths, c.withFont ? &widths : nullptr);
        EXPECT_EQ(world.dialogWidths, c.withFont ? &widths : nullptr);
        EXPECT_EQ(world.spriteStore, c.spriteStore ? 1 : 0);
    }
}

TEST_F(LevelEnter, TheScrollStaysAtTheOriginWithoutAPlacedActorHero)
{
    struct Case {
        const char* what;
        bool makeHero;
        bool placed;
        HostKind kind;
    };
    const Case cases[] = {
        {"no hero", false, false, HostKind::Actor},
        {"not placed", true, false, HostKind::Actor},
        {"not an actor", true, true, HostKind::Item},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.selectedHero = "nobody";
        if (c.makeHero) hero(c.what, c.placed, c.kind);
        slot = {};
        scroll = {7.0f, 7.0f};
        level::EnterContext parts = context();
        ASSERT_TRUE(level::enter(parts, true).ok());
        EXPECT_EQ(scroll.x, 0.0f);
        EXPECT_EQ(scroll.y, 0.0f);
    }
}

TEST_F(LevelEnter, ASmallBackgroundNeverScrolls)
{
    level::PlayState state;
    state.background.sizes = {{320, 240}};
    state.savedScroll = 1;
    state.savedScrollX = 100;
    state.savedScrollY = 50;
    const platform::FPoint saved = level::startScroll(state, world);
    EXPECT_EQ(saved.x, 0.0f);
    EXPECT_EQ(saved.y, 0.0f);
}

TEST_F(LevelEnter, AFailedLoadLeavesTheSlotEmpty)
{
    world.levelName = "L02";
    level::EnterContext parts = context();
    const Status entered = level::enter(parts, true);
    ASSERT_FALSE(entered.ok());
    EXPECT_EQ(entered.error(), Error::FileNotFound);
    EXPECT_EQ(slot.state, nullptr);
    EXPECT_FALSE(slot.inPlay);
    EXPECT_EQ(viewerIndex, 99u);
}

} // namespace
} // namespace qm
