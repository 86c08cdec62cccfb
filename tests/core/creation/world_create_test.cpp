// World creation over classic content: the objects of the level's class
// files, the order of the creation scripts, objects that scripts make on the
// way, the variables files, the start scripts and the Campaign party.
#include "creation_world.h"

#include "core/creation/level_objects.h"
#include "core/objects/party_carry.h"
#include "fixtures/classic_writer.h"
#include "rules/rows/row_types.h"

#include "core/var_text.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::CreationWorld;

// Each lifecycle function notes itself; `extra` goes into "init".
std::string recordingClass(std::string_view extra = {})
{
    std::string text;
    // These four functions only note their own name, while "init" is added apart because it alone
    // takes the caller's extra statements.
    for (const std::string_view function : {"initCamera", "restore", "post_init", "postinit"})
        text += "function " + std::string(function) + "() { rec(\"" + std::string(function) + "\"); }\r\n";
    // The note comes before `extra`, so an "init" that spawns objects is listed ahead of whatever
    // those objects note.
    text += "function init() { rec(\"init\"); " + std::string(extra) + " }\r\n";
    return text;
}

// The level's class files, the classic base classes beside them.
void addClassic(CreationWorld& harness, std::vector<std::pair<std::string, std::string>> files)
{
    // Base classes go into `scripts` but not into `entries`: a class can find them by name, yet
    // the level does not list them as objects to make.
    for (const fixtures::ClassScript& base : fixtures::baseClassScripts()) harness.level.scripts[base.name] = base.text;
    // `files` is the function's own copy, so each text can be moved out of it. The entries keep
    // the order in which the caller wrote them, and the expected object order in the tests rests
    // on that.
    for (auto& [name, text] : files) {
        harness.level.entries.push_back(name);
        harness.level.scripts[name] = std::move(text);
    }
}


TEST(ClassicCreation, ScriptsRunInTheirFixedOrder)
{
    CreationWorld harness;
    // The source has a game component and a level block that never closes. If it were parsed, the
    // log would hold a warning, so the empty log further down shows that it was left alone.
    harness.sources({{"game.qms", "component Score for game { }\nlevel hall {\n"}});
    // smoke's "init" spawns one animation and one item, because the two kinds are treated
    // differently after they are made on the way.
    addClassic(harness, {{"town.lev", recordingClass()},
                         {"smoke.ba", recordingClass("spawn(\"spark.ba\"); spawn(\"ring.itm\");")},
                         {"coin.itm", recordingClass()},
                         {"monk.act", recordingClass()}});
    // The two spawned classes have a text but no entry, so spark and ring can only come from
    // smoke's "init".
    harness.level.scripts["spark.ba"] = recordingClass();
    harness.level.scripts["ring.itm"] = recordingClass();
    const Result<World*> made = harness.create();
    ASSERT_TRUE(made) << errorName(made.error()) << "\n" << harness.log;
    const World& world = **made;
    // Listed objects come first in entry order. The spawned ones are appended behind them in the
    // order of the spawn calls, even though smoke made them before coin and monk ran their "init".
    EXPECT_EQ(CreationWorld::names(world), "town smoke coin monk spark ring");
    EXPECT_EQ(world.currentLevel, world.runtime.objects.front());
    EXPECT_EQ(world.levelName, "town");
    // Objects that "init" made get no "init" of their own, but their
    // "restore" (animations) or "post_init" (the others).
    EXPECT_EQ(harness.noted(),
              "smoke init; coin init; monk init; monk postinit; town initCamera; town init; town restore; "
              "smoke restore; spark restore; town post_init; coin post_init; monk post_init; ring post_init");
    // The engine's rules are off: the project's sources are not even parsed.
    EXPECT_EQ(world.gameObject, nullptr);
    EXPECT_EQ(world.runtime.checker, nullptr);
    EXPECT_EQ(harness.log, "");
    // One creation asks the builder for one provider, however many objects and spawns it has.
    EXPECT_EQ(harness.level.made, 1u);
}

TEST(ClassicCreation, VariablesFilesWriteDeclaredIntsAndFloats)
{
    // The two names sit on either side of the length limit: 128 bytes is still written, 129 is
    // not, as the last two cases show.
    const std::string longName(128, 'n');
    const std::string tooLong(129, 'm');
    CreationWorld harness;
    addClassic(harness, {{"monk.act", "int debt;\r\nint gold;\r\nint wrapped;\r\nfloat pace;\r\nstring motto;\r\nint " +
                                          longName + ";\r\nint " + tooLong + ";\r\n"}});
    // Every kind of value is covered: a negative number, digits with letters behind them, a number
    // beyond 32 bits, a float with an exponent, a string, a variable the class does not declare,
    // and the two long names.
    harness.level.variables["monk"] = "debt=-5\ngold=12abc\nwrapped=4294967301\npace=2.5e1x\nmotto=calm\nghost=3\n" +
                                      longName + "=7\n" + tooLong + "=7\n";
    const Result<World*> made = harness.create();
    ASSERT_TRUE(made) << errorName(made.error()) << "\n" << harness.log;
    // The level lists no .lev file here, so the monk is the first object of the World.
    const Object& monk = *(*made)->runtime.objects.front();
    struct Case {
        std::string_view variable;
        std::string_view expected;
    };
    // A negative value leaves 0. "12abc" is read up to the first letter and gives 12. 4294967301
    // is 2^32 + 5 and wraps to 5. "2.5e1x" reads as 2.5 times 10, so 25. The string stays empty
    // because only ints and floats are written, and the undeclared "ghost" does not disturb the
    // lines after it.
    const Case cases[] = {
        {"debt", "0"}, {"gold", "12"}, {"wrapped", "5"}, {"pace", "25"}, {"motto", "\"\""},
        {longName, "7"}, {tooLong, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(testing::varText(monk, c.variable), c.expected) << c.variable;
}

TEST(ClassicCreation, ObjectNamesThatAreNoSafePathReadNoVariables)
{
    CreationWorld harness;
    addClassic(harness, {{"../up.itm", "int gold;\r\n"}});
    harness.level.scripts["../up.itm"] = "int gold;\r\n";
    // A variables file does exist under the unsafe name, so a provider that was asked for it would
    // have something to give.
    harness.level.variables["../up"] = "gold=3\n";
    const Result<World*> made = harness.create();
    ASSERT_TRUE(made) << errorName(made.error()) << "\n" << harness.log;
    // The check looks at the requests and not at the value of gold: the name must not reach the
    // provider at all. Creation itself still succeeds with such an entry in the level.
    for (const std::string& asked : harness.level.asked) EXPECT_NE(asked, "../up") << "asked for its variables";
}

TEST(ClassicCreation, StartScriptsAndTheCampaignParty)
{
    struct Case {
        std::string_view name;
        std::string_view party;
        std::string_view objects;
        std::string_view warnings;
    };
    // Without a party all four start scripts that have a text become objects. With one, scout and
    // rock stay out and bob is made instead. ghost.hro has no script, which costs a warning but
    // does not end the creation.
    const Case cases[] = {
        {"WithoutAPartyActorsAreMade", "", "town knife apple scout rock", ""},
        {"APartyLeavesActorStartsOut", "bob.hro, ghost.hro", "town knife apple bob",
         "warning: campaign party ghost.hro: no such hero script\n"},
    };
    for (const Case& c : cases) {
        CreationWorld harness;
        addClassic(harness, {{"town.lev", "int gold;\r\n"}});
        // broken.itm is listed as a start script but gets no text, so both cases must log
        // ScriptNotFound for it and carry on with the rest.
        for (const char* start : {"knife.wpn", "apple.itm", "scout.act", "rock.obs", "broken.itm"}) {
            harness.level.startScripts.push_back(start);
            if (std::string_view(start) != "broken.itm") harness.level.scripts[start] = "int gold;\r\n";
        }
        // bob's script is present in both cases, so only the party text decides whether he is
        // made.
        harness.level.scripts["bob.hro"] = "int gold;\r\n";
        rows::CampaignRow campaign;
        campaign.leader = "bob";
        campaign.party = c.party;
        rows::RowTables tables = rules::classicTables();
        // The table takes the row as a byte pointer with a count of one. `campaign` lives to the
        // end of the loop body, so the row is still there while create() runs.
        tables.lists[static_cast<size_t>(rows::LookupSlot::Campaign)] = {reinterpret_cast<const std::byte*>(&campaign), 1};
        ASSERT_TRUE(harness.rules.publishLookup(tables));
        const Result<World*> made = harness.create();
        ASSERT_TRUE(made) << c.name << " " << errorName(made.error()) << "\n" << harness.log;
        EXPECT_EQ(CreationWorld::names(**made), c.objects) << c.name;
        // The whole log is compared, which also fixes the order: the warnings of the start scripts
        // come before those of the party.
        EXPECT_EQ(harness.log, std::string("warning: gamestart broken.itm: ScriptNotFound\n") + std::string(c.warnings))
            << c.name;
        // scout exists only in the case without a party, so the flags are checked only there. An
        // actor from a start script is made as a hero and as a fighter.
        if (const Object* scout = (*made)->runtime.findObject("scout")) {
            EXPECT_EQ(scout->host->kind, HostKind::Actor);
            EXPECT_EQ(scout->host->heroFlags, 1);
            EXPECT_EQ(scout->host->fighter, 1);
        }
        // The leader is selected in both cases, even in the first, where the party is empty and no
        // object called bob exists.
        EXPECT_EQ((*made)->selectedHero, "bob") << c.name;
    }
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// How a creation is made to fail, and where.
enum class Failing : uint8_t { Nothing, RecordAllocation, NativesAllocation, LevelObjectsAllocation, Init, NoBuilder,
                               BuilderError, BattleLevel };

TEST(CreationFailure, AFailedCreationLeavesNothingAllocatedAndReleasesItsProviderOnce)
{
    struct Case {
        std::string_view name;
        Failing failing;
        Error error;
        // Counts the providers the builder handed out. Zero means that the creation ended before
        // or inside the builder.
        uint32_t made;
        bool geometryRead;  // the creation got as far as the geometry
        std::string_view warning;
    };
    // The rows follow the steps of a creation. The record is allocated before the builder is
    // asked, so a failure there has made = 0. The natives come after the provider but before the
    // geometry, hence 1 and false. The level's objects and their "init" come after the geometry,
    // hence 1 and true.
    const Case cases[] = {
        {"Succeeds", Failing::Nothing, Error::None, 1, true, ""},
        {"RecordAllocation", Failing::RecordAllocation, Error::OutOfMemory, 0, false, ""},
        {"NativesAllocation", Failing::NativesAllocation, Error::OutOfMemory, 1, false, ""},
        {"LevelObjectsAllocation", Failing::LevelObjectsAllocation, Error::OutOfMemory, 1, true, ""},
        {"FailingInit", Failing::Init, Error::StackOverflow, 1, true, ""},
        {"NoBuilder", Failing::NoBuilder, Error::NoSource, 0, false, ""},
        {"BuilderError", Failing::BuilderError, Error::NotFound, 0, false, ""},
        // A battle level is made like any other.
        {"BattleLevel", Failing::BattleLevel, Error::None, 1, true, ""},
    };
    for (const Case& c : cases) {
        CreationWorld harness;
        // An "init" that calls itself without end is stopped by the script's stack limit, so the
        // creation fails with StackOverflow at a point where objects already exist.
        addClassic(harness, {{"town.lev", c.failing == Failing::BattleLevel ? "#inherit combatlevel\r\n" : "int gold;\r\n"},
                             {"monk.act", c.failing == Failing::Init ? "function init() { init(); }\r\n" : "int gold;\r\n"}});
        bool geometryRead = false;
        harness.level.onCall = [&](std::string_view what) {
            // The flag stays set once "geometry" was seen, since the callback runs again for later
            // calls to the level.
            geometryRead = geometryRead || what == "geometry";
            // `allocations` counts the requests so far, so adding one makes the very next request
            // fail. Arming it when the entries are read puts the failure just behind that step.
            if (what == "entries" && c.failing == Failing::LevelObjectsAllocation)
                harness.memory.failAt = harness.memory.allocations + 1;
        };
        // The hook runs once the World has been prepared, so the next allocation after that point
        // is the one refused. Setting a fixed number instead would break whenever an earlier step
        // asks for more or less memory.
        if (c.failing == Failing::NativesAllocation)
            harness.onPrepared = [&](World&) { harness.memory.failAt = harness.memory.allocations + 1; };
        // The first request of all is the one for the World record, which is why this failure
        // leaves the builder unasked.
        if (c.failing == Failing::RecordAllocation) harness.memory.failAt = 1;
        if (c.failing == Failing::BuilderError) harness.builder.failure = Error::NotFound;
        WorldMaker maker = harness.maker();
        // The builder is taken out of the finished maker, so the rest of the setup stays the same
        // as in the other cases.
        if (c.failing == Failing::NoBuilder) maker.builder = nullptr;
        const Result<World*> made = harness.create(maker, "town");
        EXPECT_EQ(made.ok() ? Error::None : made.error(), c.error) << c.name << "\n" << harness.log;
        EXPECT_EQ(harness.level.made, c.made) << c.name;
        EXPECT_EQ(geometryRead, c.geometryRead) << c.name;
        // An empty `warning` only demands that the log does not speak of a battle level. Other
        // lines may be there, such as those of a failing script.
        if (c.warning.empty()) EXPECT_EQ(harness.log.find("battle level"), std::string::npos) << c.name;
        else EXPECT_EQ(harness.log, c.warning) << c.name;
        // A World that was made still holds its memory and its provider, so the checks below apply
        // to failed creations only.
        if (made) continue;
        // The harness is still alive here, so the memory must have been given back by the failed
        // creation itself and not by the harness's own cleanup.
        EXPECT_EQ(harness.memory.outstanding, 0u) << c.name;
        // This covers both sides: a provider that was made is released exactly once, and where
        // none was made nothing is released.
        EXPECT_EQ(harness.level.released, c.made) << c.name;
        // Keeps the check for outstanding memory from passing on nothing: even the creation
        // without a builder asked for memory before it failed.
        EXPECT_GT(harness.memory.allocations, 0u) << c.name;
    }
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// Object functions and component events note different names, so the notes tell which of the two
// ran. lamp has no component and smoke has only two events, which shows that absent handlers are
// passed over without a gap in the order.
constexpr std::string_view kRecordingProject = R"(component Rec for level {
    fn OnCamera() { rec("OnCamera"); }
    fn OnCreate() { rec("OnCreate"); }
    fn OnRestore() { rec("OnRestore"); }
    fn OnStart() { rec("OnStart"); }
}
component Smoke for anim {
    fn OnCreate() { rec("OnCreate"); }
    fn OnRestore() { rec("OnRestore"); }
}
level hall {
    attach Rec();
    fn initCamera() { rec("initCamera"); }
    fn init() { rec("init"); }
    fn restore() { rec("restore"); }
    fn post_init() { rec("post_init"); }
    anim smoke { attach Smoke(); fn init() { rec("init"); } fn restore() { rec("restore"); } }
    item lamp { fn init() { rec("init"); } fn post_init() { rec("post_init"); } }
}
)";

TEST(ProjectCreationOrder, ScriptCallsAndEventsInTheirFixedOrder)
{
    // `true` turns the engine's rules on, so the project's sources are parsed and the level can
    // come from a block in them.
    CreationWorld harness(true);
    harness.sources({{"hall.qms", std::string(kRecordingProject)}});
    harness.level.levelBlockKey = "level ::hall";
    const Result<World*> made = harness.create("hall");
    ASSERT_TRUE(made) << errorName(made.error()) << "\n" << harness.log;
    EXPECT_EQ(CreationWorld::names(**made), "hall smoke lamp");
    // Each script function is followed at once by its event on the same object: init by OnCreate,
    // initCamera by OnCamera, restore by OnRestore, post_init by OnStart. As with classic files,
    // the other objects run "init" before the level does.
    EXPECT_EQ(harness.noted(),
              "smoke init; smoke OnCreate; lamp init; hall initCamera; hall OnCamera; hall init; hall OnCreate; "
              "hall restore; hall OnRestore; smoke restore; smoke OnRestore; hall post_init; hall OnStart; "
              "lamp post_init")
        << harness.log;
}

TEST(ProjectCreationOrder, LevelBlockKeysThatFindNothing)
{
    struct Case {
        std::string_view name;
        std::string_view key;
        Error error;
    };
    // The scene named in the last row does exist in the source. It fails like an unknown block
    // because a scene holds no objects to build a level from.
    const Case cases[] = {
        {"Found", "level ::hall", Error::None},
        {"NoSuchBlock", "level ::cellar", Error::NoLevelBlock},
        {"AKindWithoutObjects", "scene ::intro", Error::NoLevelBlock},
    };
    for (const Case& c : cases) {
        CreationWorld harness(true);
        harness.sources({{"hall.qms", "level hall { }\nscene intro { }\n"}});
        harness.level.levelBlockKey = c.key;
        const Result<World*> made = harness.create("hall");
        EXPECT_EQ(made.ok() ? Error::None : made.error(), c.error) << c.name << "\n" << harness.log;
        if (!made) {
            EXPECT_EQ(harness.memory.outstanding, 0u) << c.name;
        }
    }
}

TEST(ProjectCreationOrder, WithoutAModuleThatParsesNothingIsChecked)
{
    CreationWorld harness(true);
    // The only module has an unclosed block, so nothing of the project can be used and the level
    // has to come from its classic files.
    harness.sources({{"bad.qms", "level hall {\n"}});
    addClassic(harness, {{"town.lev", "int gold;\r\n"}});
    const Result<World*> made = harness.create();
    ASSERT_TRUE(made) << errorName(made.error()) << "\n" << harness.log;
    EXPECT_EQ((*made)->runtime.checker, nullptr);
    EXPECT_EQ((*made)->gameObject, nullptr);
    // A source that does not parse is reported but does not stop the creation. Only the start of
    // the warning is looked for, so the wording behind the file name is free to change.
    EXPECT_NE(harness.log.find("warning: bad.qms:"), std::string::npos) << harness.log;
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// Notes the models asked for and the actors that pick an idle animation.
class DisplayRecorder final : public ModelPreload, public ActorAnimation {
public:
    std::vector<std::string> models;
    std::vector<std::string> idles;

    Status preload(std::string_view loweredName) override
    {
        // The name arrives as a view, so it is copied into a string of its own that lasts until
        // the test compares it.
        models.emplace_back(loweredName);
        return success();
    }
    void playAnim(Object&, std::string_view, bool, bool) override {}
    void pickIdle(Object& actor) override { idles.emplace_back(actor.name); }
    void useWalkAnim(Object&) override {}
    void stopWalk(Object&) override {}
    Status runActions(Object&) override { return success(); }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    // Every animation counts as found under the name asked for, so no lookup in this recorder can
    // keep an actor from idling.
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view, int32_t) override {}
};

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    // The space goes in front of each item except the first, so {"guard", "cook"} gives "guard
    // cook" with nothing at the end.
    for (const std::string& item : items) out += (out.empty() ? "" : " ") + item;
    return out;
}

TEST(ProjectCreationOrder, ActorsPlacedIdlingAndModelsPreloaded)
{
    // A mesh name of 113 bytes is too long to be preloaded, but the actor that carries it is made
    // all the same.
    const std::string longMesh(113, 'm');
    CreationWorld harness(true);
    harness.sources({{"hall.qms", "level hall {\n"
                                  "    actor guard { mesh = \"Guard.3DF\"; x = 5; }\n"
                                  "    actor cook { y = 0.5; mesh = \"" + longMesh + "\"; }\n"
                                  "    item cup { mesh = \"Cup.3df\"; }\n"
                                  "}\n"}});
    harness.level.levelBlockKey = "level ::hall";
    DisplayRecorder recorder;
    // The animation service belongs to the World and must be set while it is being prepared,
    // before its actors pick an idle. The model preload belongs to the maker and is set there
    // instead.
    harness.onPrepared = [&](World& world) { world.services.animation = &recorder; };
    WorldMaker maker = harness.maker();
    maker.models = &recorder;
    const Result<World*> made = harness.create(maker, "hall");
    ASSERT_TRUE(made) << errorName(made.error()) << "\n" << harness.log;
    // The names are lowered and follow the order of the objects: "Guard.3DF" becomes "guard.3df",
    // and cook's long name is left out.
    EXPECT_EQ(joined(recorder.models), "guard.3df cup.3df");
    // cup is an item and picks no idle animation, while cook does so even without a preloaded
    // model.
    EXPECT_EQ(joined(recorder.idles), "guard cook");
    // guard's x = 5 marks him as placed, while cook, who is given only y = 0.5, stays unplaced.
    EXPECT_EQ((*made)->runtime.findObject("guard")->host->actor.placed, 1);
    EXPECT_EQ((*made)->runtime.findObject("cook")->host->actor.placed, 0);
}

TEST(ProjectCreationOrder, TheGameObjectOnlyWithAComponent)
{
    struct Case {
        std::string_view name;
        std::string_view source;
        bool gameObject;
        std::string_view warning;
    };
    // A component for another kind makes no game object. In the third row the list has one element
    // and is indexed with 3, so its only component is dropped and no game object remains. In the
    // last row "OnHti" is close enough to "OnHit" for a hint with the line of the function.
    const Case cases[] = {
        {"WithAComponent", "component Score for game { var int points = 3; }\nlevel hall { }\n", true, ""},
        {"WithoutOne", "component Score for level { var int points = 3; }\nlevel hall { }\n", false, ""},
        {"AFaultingComponentIsLeftOut", "component Bad for game { var int x = [1][3]; }\nlevel hall { }\n", false,
         "warning: hall.qms:1: index 3 of a list of 1\n"},
        {"ANearMissIsWarnedAtItsLine", "level hall { }\ncomponent Biter for fighter {\n    fn OnHti() { }\n}\n", false,
         "warning: hall.qms:3: OnHti: no event of fighter (OnHit?)\n"},
    };
    for (const Case& c : cases) {
        CreationWorld harness(true);
        harness.sources({{"hall.qms", std::string(c.source)}});
        harness.level.levelBlockKey = "level ::hall";
        const Result<World*> made = harness.create("hall");
        ASSERT_TRUE(made) << c.name << " " << errorName(made.error()) << "\n" << harness.log;
        const Object* game = (*made)->gameObject;
        EXPECT_EQ(game != nullptr, c.gameObject) << c.name;
        if (game) {
            EXPECT_EQ(game->name, "game");
            EXPECT_EQ(game->components.size(), 1u);
        }
        // The log is compared as a whole, so the first two cases also prove that a sound source
        // gives no warning.
        EXPECT_EQ(harness.log, c.warning) << c.name;
    }
}

TEST(ClassicCreation, BattleScaleOfALevelThatHasAnIscombatVariable)
{
    struct Case {
        std::string_view name;
        std::string_view level;
        bool grid;
        std::string_view actorScale;
        std::string_view speedScale;
    };
    // The variables are declared without values, so "0" means untouched. A grid of 700 by 350
    // gives 2 and 14, and actor_scale may be an int or a float. Take away the grid or the iscombat
    // variable and neither scale is written.
    const Case cases[] = {
        {"Scaled", "int iscombat;\r\nint actor_scale;\r\nfloat speed_scale;\r\n", true, "2", "14"},
        {"FloatsBoth", "int iscombat;\r\nfloat actor_scale;\r\nfloat speed_scale;\r\n", true, "2", "14"},
        {"WithoutAGrid", "int iscombat;\r\nint actor_scale;\r\nfloat speed_scale;\r\n", false, "0", "0"},
        {"NotABattleLevel", "int actor_scale;\r\nfloat speed_scale;\r\n", true, "0", "0"},
    };
    for (const Case& c : cases) {
        CreationWorld harness;
        addClassic(harness, {{"arena.lev", std::string(c.level)}});
        if (c.grid) {
            LevelGrid grid;
            grid.xSize = 700.0f;
            grid.ySize = 350.0f;
            harness.level.geometry.grid = grid;
        }
        const Result<World*> made = harness.create("arena");
        ASSERT_TRUE(made) << c.name << " " << errorName(made.error()) << "\n" << harness.log;
        const Object& level = *(*made)->currentLevel;
        EXPECT_EQ(testing::varText(level, "actor_scale"), c.actorScale) << c.name;
        EXPECT_EQ(testing::varText(level, "speed_scale"), c.speedScale) << c.name;
    }
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST(ClassicCreation, CarriedHeroesAreMadeBeforeTheScriptsRun)
{
    CreationWorld harness;
    addClassic(harness, {{"town.lev", recordingClass()}, {"monk.act", recordingClass()}});
    PartyCarry carry;
    carry.levelName = "camp";
    CarriedObject hero;
    hero.name = "bob";
    hero.className = "bob_class.hro";
    // The class text travels with the carried object. The level has no bob_class.hro, so bob can
    // only be built from this source.
    hero.generatedSource = recordingClass();
    hero.kind = HostKind::Actor;
    hero.heroFlag = 1;
    CarriedObject monk = hero;  // the level has one already
    monk.name = "monk";
    // heroFlag keeps its default here, which together with the item kind sets the purse apart from
    // the two heroes.
    CarriedObject belonging;  // no hero: left to the population
    belonging.name = "purse";
    belonging.className = "purse.itm";
    belonging.generatedSource = "int coins;\r\n";
    belonging.kind = HostKind::Item;
    carry.objects = {hero, monk, belonging};
    WorldOptions options;
    // The options only point to `carry`, so it has to stay alive until create() has returned.
    options.carry = &carry;
    // The hero is looked up without regard to case, and the World then holds the object's own
    // spelling, "bob".
    options.selectedHero = "BOB";
    const Result<World*> made = harness.create("town", options);
    ASSERT_TRUE(made) << errorName(made.error()) << "\n" << harness.log;
    const World& world = **made;
    // There is one monk, since the carried one meets an object of that name. bob and the purse
    // come after the level's own objects.
    EXPECT_EQ(CreationWorld::names(world), "town monk bob purse");
    EXPECT_EQ(world.selectedHero, "bob");
    // Carried objects get no "post_init".
    EXPECT_EQ(harness.noted(),
              "monk init; monk postinit; bob init; bob postinit; town initCamera; town init; town restore; "
              "town post_init");
    EXPECT_EQ(world.runtime.findObject("bob")->host->carried, 1);
}

} // namespace
} // namespace qm
