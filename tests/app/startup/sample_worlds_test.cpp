// Worlds of the sample game and the sample project made as the run will make
// them: over the providers of the opened game, with the classic layer. The
// classic L01 makes its class files' objects in archive order and reads the
// warden's variables file; the project's L01 makes its level with its
// children, the party, the test kit and the hero at its entry area; a party
// that is no list, or names a block of another kind, is a warning.
#include "app/startup/game.h"

#include "core/objects/object_vars.h"
#include "core/camera/projection.h"
#include "core/world/world.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "fixtures/project_writer.h"
#include "fixtures/sample_game.h"
#include "fixtures/sample_project.h"
#include "level/sim/world_layers.h"
#include "platform/log.h"
#include "script/values/names.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"
#include "png_file.h"
#include "sample_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <string>
#include <vector>

namespace qm::app {
namespace {

class SampleWorlds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testing::copySampleGame(game_.path()).ok()); }

    // The World borrows the content, which must outlive it.
    static Result<World*> create(GameContent& content, const std::string& folder, std::string_view level)
    {
        core::ProjectGameEnvLoader loader(content.env, content.rules);
        QM_TRY_ASSIGN(content.folders,
                      openGameFolder({systemIo(), content.rules, folder, "", std::nullopt, false, &loader}));
        QM_TRY_ASSIGN(content.gameData,
                      makeGameDataHooks(systemIo(), content.folders, content.env.modules, content.rules));
        WorldMaker maker;
        maker.rules = &content.rules;
        maker.builder = content.gameData.builder.get();
        maker.layers = level::worldLayers();
        return world::create(maker, level, {});
    }

    static std::vector<std::string> names(const World& world)
    {
        std::vector<std::string> out;
        for (const Object* object : world.runtime.objects)
            if (object->host) out.emplace_back(object->name);
        return out;
    }

    static const Object* find(const World& world, std::string_view name)
    {
        for (const Object* object : world.runtime.objects)
            if (object->name == name) return object;
        return nullptr;
    }

    static Value var(const Object& object, std::string_view name)
    {
        const std::optional<names::NameId> id = names::find(name);
        const VarSlot* slot = id ? object.varById(*id) : nullptr;
        return slot ? slot->value : Value::nil();
    }

    testing::ScopedEnv gameEnv_{"QUILLMOOR_GAME", nullptr};
    testing::TempDir game_;
    GameContent content_;
};

struct WorldDeleter {
    void operator()(World* world) const { world::destroy(world); }
};
using OwnedWorld = std::unique_ptr<World, WorldDeleter>;

TEST_F(SampleWorlds, TheClassicLevelMakesItsClassFilesInArchiveOrderAndReadsTheirVariables)
{
    const Result<World*> made = create(content_, game_.path(), "L01");
    ASSERT_TRUE(made.ok()) << errorName(made.error());
    const OwnedWorld world(*made);
    const std::vector<std::string> objects = names(*world);
    // The level's files make no object; the start scripts come after the
    // level's own classes, the actor among them as the classic Campaign row
    // names no party.
    EXPECT_EQ(objects,
              (std::vector<std::string>{"L01", "torch", "lamp", "warden", "lantern", "pillar", "traveller", "to_l03",
                                        "to_l02", "hunter", "cartridges", "carbine", "jerkin", "salve", "iron_key",
                                        "coin", "ration", "scout"}));
    ASSERT_NE(world->currentLevel, nullptr);
    EXPECT_EQ(world->currentLevel->name, "L01");

    const Object* warden = find(*world, "warden");
    ASSERT_NE(warden, nullptr);
    struct Case {
        std::string_view name;
        Value value;
    };
    const Case cases[] = {
        {"gold", Value::ofInt(0)},      // "-5": no sign is read
        {"keys", Value::ofInt(12)},     // "12abc"
        {"arrows", Value::ofInt(5)},    // "4294967301": its low 32 bits
        {"turn_speed", Value::ofFloat(25)},  // rotSpeed "2.5e1x"
        {"alert", Value::ofInt(1)},     // set by "init" after the file was read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value value = var(*warden, c.name);
        ASSERT_EQ(value.tag, c.value.tag);
        EXPECT_TRUE(value.isInt() ? value.asInt() == c.value.asInt() : value.asFloat() == c.value.asFloat());
    }
}

TEST_F(SampleWorlds, TheProjectLevelMakesItsChildrenPartyAndTestKit)
{
    const Result<World*> made = create(content_, game_.file("project"), "L01");
    ASSERT_TRUE(made.ok()) << errorName(made.error());
    const OwnedWorld world(*made);
    ASSERT_NE(world->currentLevel, nullptr);
    EXPECT_EQ(world->currentLevel->name, "L01");
    for (const std::string_view name : {"warden", "sentry", "lantern", "anna", "boris", "qm_tk_medkit", "spare_bolts",
                                        "drill_knife", "flask"})
        EXPECT_NE(find(*world, name), nullptr) << name;

    // The hero stands at the first point of the level's entry area "start"
    // (200, 300), the warden on the grid's tile and the sentry at its grid point.
    const Object* hero = find(*world, world->selectedHero);
    ASSERT_NE(hero, nullptr) << world->selectedHero;
    for (const std::string_view name : {hero->name, std::string_view("warden"), std::string_view("sentry")})
        EXPECT_EQ(find(*world, name)->host->actor.placed, 1) << name;
    const objectVars::Position at = objectVars::position(*hero);
    const objectVars::Position entry = projection::screenToFloor(*world, false, 200, 300);
    EXPECT_EQ(at.x, entry.x);
    EXPECT_EQ(at.y, entry.y);

    struct Kit {
        std::string_view name;
        bool kept;
    };
    for (const Kit& kit : {Kit{"qm_tk_medkit", true}, Kit{"spare_bolts", false}, Kit{"drill_knife", false},
                           Kit{"flask", true}}) {
        SCOPED_TRACE(kit.name);
        const Object* object = find(*world, kit.name);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->enabled == 1, kit.kept);
        EXPECT_EQ(object->host->deleted == 0, kit.kept);
    }
}

TEST_F(SampleWorlds, APartyThatIsNoListOrNamesNoHeroIsAWarning)
{
    struct Case {
        std::string_view party;
        std::string_view warning;
        std::vector<std::string_view> heroes;  // made
        std::vector<std::string_view> absent;
    };
    const Case cases[] = {
        {"\"anna\"", "game party: not a list", {}, {"anna", "boris"}},
        {"[heroes::anna, items::key]", "game party: no fighter items::key", {"anna"}, {"boris", "key"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.party);
        const std::string folder = game_.file("variant" + std::to_string(&c - cases));
        ASSERT_TRUE(fixtures::writeProjectFolder(folder, fixtures::sampleProjectManifest(),
                                                 fixtures::sampleProjectFilesWithParty(c.party))
                        .ok());
        GameContent content;
        log::Capture capture;
        const Result<World*> made = create(content, folder, "L01");
        ASSERT_TRUE(made.ok()) << errorName(made.error());
        const OwnedWorld world(*made);
        EXPECT_NE(capture.text().find(c.warning), std::string::npos) << capture.text();
        for (const std::string_view name : c.heroes) EXPECT_NE(find(*world, name), nullptr) << name;
        for (const std::string_view name : c.absent) EXPECT_EQ(find(*world, name), nullptr) << name;
    }
}

// A headless run of the project's L01 in a picture of 1,280 x 960 whose
// entry area "exit_L01" lies near its lower right: with no --scroll, the
// start view puts the selected hero (the Campaign's leader, placed at the
// entry) 320 pixels from the frame's left and 230 from its top. The hero's
// picture point comes from a World made apart from the run; the shot is the
// background as seen from there, but for the objects drawn over it.
TEST_F(SampleWorlds, TheHeadlessStartViewPutsTheSelectedHeroAtItsPlace)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (xvfb-run)";
    constexpr uint32_t kWide = 1280, kHigh = 960;
    widenL01Picture(game_.path(), kWide, kHigh);
    ASSERT_FALSE(HasFatalFailure());
    const fixtures::PackageFile level = fixtures::sampleProjectLevelFiles().front();
    std::string text(level.bytes.begin(), level.bytes.end());
    const std::string_view entry = "entry = \"start\"";
    ASSERT_NE(text.find(entry), std::string::npos);
    text.replace(text.find(entry), entry.size(), "entry = \"exit_L01\"");
    testing::writeFileText(game_.file("project/" + level.name), text);

    PicturePoint at{};
    {
        const Result<World*> made = create(content_, game_.file("project"), "L01");
        ASSERT_TRUE(made.ok()) << errorName(made.error());
        const OwnedWorld world(*made);
        const Object* hero = find(*world, world->selectedHero);
        ASSERT_NE(hero, nullptr) << world->selectedHero;
        ASSERT_EQ(hero->host->actor.placed, 1);
        at = projection::projectRaisedPoint(*world, objectVars::position(*hero));
    }
    const float scrollX = at.x - 320.0f, scrollY = at.y - 230.0f;
    ASSERT_GT(scrollX, 1.0f);
    ASSERT_GT(scrollY, 1.0f);
    ASSERT_LT(scrollX, kWide - 641.0f);
    ASSERT_LT(scrollY, kHigh - 481.0f);

    testing::ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
    testing::ScopedEnv mute{"QUILLMOOR_MUTE", "1"};
    testing::TempDir out;
    log::Capture capture;
    const std::string shot = out.file("start.png");
    ASSERT_TRUE(runViewer(game_.file("project"), {"--start", "location:L01", "--shot", shot}).ok()) << capture.text();
    const testing::Png png = testing::readPng(shot);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    const RgbaImage background = levelPicture(game_.path(), "background\\L01.bkg");
    ASSERT_EQ(background.width, kWide);

    // The share of the frame's pixels that are the background's seen from (sx, sy).
    const auto seenFrom = [&](uint32_t sx, uint32_t sy) {
        size_t same = 0;
        for (uint32_t y = 0; y < 480; ++y)
            for (uint32_t x = 0; x < 640; ++x) {
                const uint8_t* got = png.at(static_cast<int>(x), static_cast<int>(y));
                const uint8_t* want = background.pixels.data() + (static_cast<size_t>(y + sy) * kWide + x + sx) * 4;
                same += got[0] == want[0] && got[1] == want[1] && got[2] == want[2];
            }
        return static_cast<double>(same) / (640.0 * 480.0);
    };
    // The view may stand on either whole pixel around the hero's fractional point.
    double best = 0.0;
    for (uint32_t dy = 0; dy < 2; ++dy)
        for (uint32_t dx = 0; dx < 2; ++dx)
            best = std::max(best, seenFrom(static_cast<uint32_t>(scrollX) + dx, static_cast<uint32_t>(scrollY) + dy));
    EXPECT_GT(best, 0.9);
    EXPECT_LT(seenFrom(0, 0), 0.1) << "the view moved off the picture's corner";
}

} // namespace
} // namespace qm::app
