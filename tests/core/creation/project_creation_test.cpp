// World creation over the sample project laid over the sample game: the level
// block's object and its children, the game block's party and test kit, the
// hero at the level's entry, and modules that are left out.
#include "classic/data/project_data.h"
#include "core/objects/object_vars.h"
#include "core/camera/placement.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "level/sim/world_layers.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/checker/checker.h"
#include "script/runtime/hook_families.h"
#include "support/sample_project_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace {

// The sample project's environment loaded as the start-up loads it, with
// `party` as the game block's party and `extra` sources beside its own.
class SampleProject : public testing::SampleProjectEnv {
public:
    // `extra` sources reach the rules as they are, parsed or not.
    explicit SampleProject(std::optional<std::string_view> party = std::nullopt,
                           std::vector<std::pair<std::string, std::string>> extra = {})
        : SampleProjectEnv(party), extra_(std::move(extra))
    {
        // The base class has already loaded the project when this body runs. A constructor cannot
        // use the ASSERT macros, so a failed load is only recorded here and the test goes on.
        EXPECT_EQ(loadError, Error::None) << errorName(loadError);
        // The project's own scripts are copied first and the extra ones appended, so an extra
        // source comes last in module order. The test with zz_more.qms relies on this.
        std::vector<rules::Source> scripts(rules.scripts().begin(), rules.scripts().end());
        for (const auto& [name, text] : extra_) scripts.push_back({name, text});
        rules.setScripts(std::move(scripts));
        builder = std::make_unique<classic::ProjectDataBuilder>(dataSources());
    }
    // This runs before the builder and the base's rules are torn down, so the World ends while
    // what it was made from still exists. When creation failed, the pointer passed is still null.
    ~SampleProject() { world::destroy(world); }

    // The World of the level; the log of its creation in `log`.
    Result<World*> create(std::string_view level = "L01", const WorldOptions& options = {})
    {
        // The maker lasts only for this call, but the rules and builder it points to belong to the
        // fixture and outlive the World.
        WorldMaker maker;
        maker.rules = &rules;
        maker.builder = builder.get();
        maker.layers = level::worldLayers();
        // The capture has to exist before creation starts and be read while it is still in scope.
        // The log is stored on failure too, since the tests print it when creation goes wrong.
        log::Capture capture;
        Result<World*> made = world::create(maker, level, options);
        log = capture.text();
        // A failed creation leaves the pointer as it was. Each test makes one World per fixture,
        // and that is the one the destructor ends.
        if (made) world = *made;
        return made;
    }

    std::unique_ptr<classic::ProjectDataBuilder> builder;
    World* world = nullptr;
    std::string log;

private:
    std::vector<std::pair<std::string, std::string>> extra_;
};

// Joins the names in the order of the runtime's object list and marks disabled objects, so one
// string comparison checks presence, creation order and enabled state together: a disabled
// drill_knife reads "drill_knife(off)".
std::string objectNames(const World& world)
{
    std::string out;
    for (const Object* object : world.runtime.objects) {
        out += (out.empty() ? "" : " ") + std::string(object->name);
        if (!object->enabled) out += "(off)";
    }
    return out;
}

TEST(ProjectCreation, TheLevelBlockItsChildrenThePartyAndTheTestKit)
{
    SampleProject project;
    WorldOptions options;
    // The name is given in capitals and expected back as "anna", so selecting a hero must not
    // depend on case.
    options.selectedHero = "ANNA";
    const Result<World*> made = project.create("L01", options);
    ASSERT_TRUE(made) << errorName(made.error()) << "\n" << project.log;
    const World& world = **made;
    EXPECT_EQ(world.selectedHero, "anna");
    ASSERT_NE(world.currentLevel, nullptr);
    EXPECT_EQ(world.currentLevel->name, "L01");
    // The level's own object leads the object list, ahead of its children, the kit and the heroes.
    EXPECT_EQ(world.currentLevel, world.runtime.objects.front());
    EXPECT_NE(world.archetypeResolver, nullptr);
    // Anna's belongings go but for the test kit's own; Boris keeps his flask.
    EXPECT_EQ(objectNames(world),
              "L01 warden sentry lantern qm_tk_medkit spare_bolts(off) drill_knife(off) flask anna boris");
    for (const std::string_view hero : {"anna", "boris"}) {
        const Object* object = world.runtime.findObject(hero);
        ASSERT_NE(object, nullptr) << hero;
        EXPECT_EQ(object->host->kind, HostKind::Actor) << hero;
        EXPECT_EQ(object->host->heroFlags, 1) << hero;
        EXPECT_EQ(object->host->fighter, 1) << hero;
    }
    // Belongings taken from the hero stay in the object list, disabled and with the lowest bit of
    // `deleted` set. Only that bit is tested, so others may be set as well.
    EXPECT_EQ(world.runtime.findObject("spare_bolts")->host->deleted & 1, 1);
    // The selected hero stands on the first point of the area the level's "entry" names.
    const auto start = std::find_if(world.geometry.areas.begin(), world.geometry.areas.end(),
                                    [](const LevelArea& area) { return text::equalsIgnoreCase(area.name, "start"); });
    ASSERT_NE(start, world.geometry.areas.end());
    const Object* hero = world.runtime.findObject(world.selectedHero);
    ASSERT_NE(hero, nullptr) << world.selectedHero;
    // Boris serves as a measuring rod: he is put on the first point of "start" and the hero must
    // have the same coordinates. The test thus needs no map coordinates of its own. He is moved
    // only after the checks on the created objects.
    Object* other = world.runtime.findObject("boris");
    ASSERT_NE(other, nullptr);
    world::placeAtPathPoint(**made, *other, "start", 0, 0);
    const objectVars::Position at = objectVars::position(*hero);
    const objectVars::Position expected = objectVars::position(*other);
    EXPECT_EQ(at.x, expected.x);
    EXPECT_EQ(at.y, expected.y);
    // Two actors both left at the origin would also agree, so the shared position must be a real
    // one.
    EXPECT_NE(at.x, 0.0f);
    EXPECT_EQ(hero->host->actor.placed, 1);
    EXPECT_EQ(project.log.find("game party"), std::string::npos) << project.log;
}

// A faulty party costs only a warning: the World is still made, and the entries that do name
// fighters are kept. In the second case anna joins and items::key is passed over.
TEST(ProjectCreation, APartyThatIsNoListOrNamesNoFighterIsWarnedAbout)
{
    struct Case {
        std::string_view name;
        std::string_view party;
        std::string_view warning;
        std::string_view heroes;  // the party heroes that exist
    };
    const Case cases[] = {
        {"NotAList", "heroes::anna", "warning: game party: not a list\n", ""},
        {"NoFighter", "[heroes::anna, items::key]", "warning: game party: no fighter items::key\n", "anna"},
    };
    for (const Case& c : cases) {
        // The party is fixed at construction, so each case needs a fixture of its own, and its
        // World ends before the next case starts.
        SampleProject project(c.party);
        const Result<World*> made = project.create();
        ASSERT_TRUE(made) << c.name << " " << errorName(made.error()) << "\n" << project.log;
        EXPECT_NE(project.log.find(c.warning), std::string::npos) << c.name << "\n" << project.log;
        // Party heroes are picked out by heroFlags, the value the first test expects on anna and
        // boris. Objects without a host are skipped. With no party the string stays empty, which
        // is what NotAList expects.
        std::string heroes;
        for (const Object* object : (*made)->runtime.objects)
            if (object->host && object->host->heroFlags == 1)
                heroes += (heroes.empty() ? "" : " ") + std::string(object->name);
        EXPECT_EQ(heroes, c.heroes) << c.name;
    }
}

// The broken source opens two braces and closes one. A sound source follows it, to show that a
// parse failure does not stop the modules after it.
TEST(ProjectCreation, AModuleThatDoesNotParseIsLeftOutAndTheFoundationParsedOnce)
{
    SampleProject project(std::nullopt, {{"zz_broken.qms", "level L01 { item rope { }\n"}, {"zz_more.qms", "item spare_rope { }\n"}});
    const Result<World*> made = project.create();
    ASSERT_TRUE(made) << errorName(made.error()) << "\n" << project.log;
    EXPECT_NE(project.log.find("warning: zz_broken.qms:"), std::string::npos) << project.log;
    // The rope sits in a block for L01, the level being made, so it would turn up here if any part
    // of the broken module were used.
    EXPECT_EQ((*made)->runtime.findObject("rope"), nullptr);
    // The runtime holds its checker through the base type, and the module list is reached only
    // through Checker.
    const auto* checker = dynamic_cast<const Checker*>((*made)->runtime.checker.get());
    ASSERT_NE(checker, nullptr);
    const auto foundations = std::count_if(checker->modules.begin(), checker->modules.end(),
                                           [](const Module* module) { return module->foundation; });
    EXPECT_EQ(foundations, 1);
    EXPECT_TRUE(checker->modules.front()->foundation);
    // Being last shows that the sound source was taken in and that the order of sources survived
    // the gap left by the broken one.
    EXPECT_EQ(checker->modules.back()->sourceName, "zz_more.qms");
}

// The error comes back in the Result and no World is stored, so the fixture has none to end.
TEST(ProjectCreation, ALevelTheProjectLacksHasNoWorld)
{
    SampleProject project;
    EXPECT_EQ(project.create("nowhere").error(), Error::NoSuchLevel);
}

} // namespace
} // namespace qm
