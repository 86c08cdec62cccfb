// The sample game's level L01 made by the world host over the classic
// provider: its class files in archive order (the level's geometry files make
// no objects), the mods folder's class, the start scripts, and the warden's
// variables file.
#include "classic/data/classic_data.h"
#include "core/creation/world_host.h"
#include "fixtures/sample_game.h"
#include "level/sim/world_layers.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include "core/var_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qm {
namespace {

// Copies the sample game to a temporary folder, wires a WorldHost to the classic data builder over
// that copy, and restarts the host on level L01. SetUp prepares the rules, the builder and the
// layers, which restart() then uses to make the world. The tests compare the objects and variables
// that result, and play an animation through the world's service. The host holds plain pointers to
// fixture members, so TearDown releases the world while they still exist.
class SampleGameLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy comes first, because the two folders opened next lie inside it.
        ASSERT_TRUE(testing::copySampleGame(root.path()).ok());
        dat = open("dat");
        mods = open("mods");
        host.maker.rules = &rules;
        builder = std::make_unique<classic::ClassicDataBuilder>(
            classic::ClassicDataSources{systemIo(), dirHandleOf(dat), quirks, classic::ModsFolders{dirHandleOf(mods), std::nullopt}},
            nullptr);
        host.maker.builder = builder.get();
        host.maker.layers = level::worldLayers();
    }
    void TearDown() override { world::deinit(host); }

    // Failure is recorded with EXPECT, as ASSERT cannot be used in a function that returns a
    // value. The caller then gets an empty Dir.
    files::Dir open(const std::string& path)
    {
        Result<files::Dir> dir = files::Dir::open(nullptr, root.file(path));
        EXPECT_TRUE(dir.ok()) << path;
        return dir ? std::move(*dir) : files::Dir();
    }


    // Members are destroyed in reverse order, so the folder handles close before the temporary
    // folder goes.
    testing::TempDir root;
    files::Dir dat, mods;
    DialogQuirks quirks = DialogQuirks::builtIn();
    rules::RulesState rules;
    std::unique_ptr<classic::ClassicDataBuilder> builder;
    WorldHost host;
};

TEST_F(SampleGameLevel, RestartMakesTheLevelsObjectsInArchiveOrder)
{
    // Collects the log during the restart so that a failure message can show it.
    log::Capture capture;
    const Result<World*> made = world::restart(host, "L01", WorldOptions{}, nullptr);
    ASSERT_TRUE(made) << errorName(made.error()) << "\n" << capture.text();
    const World& world = **made;
    EXPECT_EQ(host.current, &world);
    std::string names;
    for (const Object* object : world.runtime.objects) names += (names.empty() ? "" : " ") + std::string(object->name);
    // The order is part of the check: a change in how the class files are walked would fail here
    // even with the same objects.
    EXPECT_EQ(names, "L01 torch lamp warden lantern pillar traveller to_l03 to_l02 hunter cartridges carbine jerkin "
                     "salve iron_key coin moth ration scout");
    ASSERT_NE(world.currentLevel, nullptr);
    EXPECT_EQ(world.currentLevel->name, "L01");

    const Object* warden = world.runtime.findObject("warden");
    ASSERT_NE(warden, nullptr);
    struct Case {
        std::string_view variable;
        std::string_view expected;
    };
    const Case cases[] = {{"gold", "0"}, {"keys", "12"}, {"arrows", "5"}, {"turn_speed", "25"}};
    for (const Case& c : cases) EXPECT_EQ(testing::varText(*warden, c.variable), c.expected) << c.variable;
}

TEST_F(SampleGameLevel, TheLevelsAnimationServicePlaysThroughTheHost)
{
    log::Capture capture;
    const Result<World*> made = world::restart(host, "L01", WorldOptions{}, nullptr);
    ASSERT_TRUE(made) << errorName(made.error()) << "\n" << capture.text();
    World& world = **made;
    Object* warden = world.runtime.findObject("warden");
    ASSERT_NE(warden, nullptr);
    ASSERT_NE(warden->host, nullptr);
    world.services.animation->playAnim(*warden, "wave", false, true);
    // The service must write into the warden's own host, including the request to wait for the
    // animation.
    EXPECT_EQ(warden->host->actor.animationName, "wave");
    EXPECT_EQ(warden->host->actor.waitForAnimation, 1);
    EXPECT_EQ(warden->host->actor.blendCounter, 10u);
}

} // namespace
} // namespace qm
