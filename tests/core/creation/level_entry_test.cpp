// A project level's entry: actors placed from the placement list and from
// the "tile" and "at" fields of the level block's nested blocks, the hero
// put at the level's entry, the entry-placement flag, and the shown and
// entered events with the videos they queue.
#include "core/block_world.h"
#include "core/classes/component_attach.h"
#include "core/objects/host.h"
#include "core/creation/level_entry.h"
#include "core/camera/projection.h"
#include "core/classes/world_objects.h"
#include "fixtures/memory_game_data.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qm {
namespace {

using testing::BlockWorld;

// Queues a video, as a scene's command does.
void queueVideo(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    // The context is the World that EntryWorld hands over when it registers this native, so the
    // request lands in the queue of the world under test. Each call adds one request, which lets a
    // test count script calls by the length of the queue.
    static_cast<World*>(context)->sound.videos.push_back(VideoRequest{"clip"});
    result.value = Value::ofInt(0);
}

// A field left empty leaves its part out of the source: the default value gives a level with no
// entry, no third fighter and no Placement method.
struct LevelText {
    std::string_view entry = "";      // the level block's "entry" field, written whole
    std::string_view nested = "";     // further nested blocks
    std::string_view placement = "";  // the body of the level's Placement, when it answers
};

std::string levelSource(const LevelText& text)
{
    std::string source = "use foundation;\nlevel hall {\n    var int shown = 0;\n    var int entered = 0;\n";
    source += text.entry;
    source += "    fighter wolf { }\n    fighter bear { }\n";
    source += text.nested;
    // The two handlers add different amounts to one counter, so its sum tells which of them ran:
    // 100 from after_select_gui and 1 from OnShown make 101 when each ran once.
    source += "    fn after_select_gui() { shown = shown + 100; test::QueueVideo(); }\n"
              "    fn OnShown() { shown = shown + 1; test::QueueVideo(); }\n"
              "    fn OnEnter() { entered = entered + 1; }\n";
    // An empty body writes no Placement method at all, which is a different case from a Placement
    // that returns an empty list.
    if (!text.placement.empty()) source += "    fn Placement() { " + std::string(text.placement) + " }\n";
    // Watch starts with an empty string and overwrites it on the event, so a test can tell three
    // outcomes apart: not heard, heard without a level ("nil") and heard with a level (its name).
    source += "}\n"
              "component Watch for game {\n"
              "    var string arrived = \"\";\n"
              "    fn OnLevelEnter(level) { arrived = \"nil\"; if (level != nil) { arrived = level.name; } }\n"
              "}\n";
    return source;
}

// The level "hall" of a project made as World creation makes it: its
// object current, its nested blocks' objects, an area "gate" of two points.
class EntryWorld {
public:
    explicit EntryWorld(const LevelText& text)
        : blocks({{"hall.qms", levelSource(text)}}, {true, "hall", [](World& world) {
                      // The level's handlers call this native, so it has to be known to the
                      // runtime; the empty check log expected below confirms that the source was
                      // accepted with it.
                      const NativeDescriptor descriptor{"int()", "test::QueueVideo"};
                      EXPECT_TRUE(world.runtime.registerNative("QueueVideo", &world, &queueVideo, descriptor));
                  }})
    {
        EXPECT_EQ(blocks.checkLog, "");
        // This key ties the provider's level to the block "level hall" of the source. A test that
        // changes it afterwards makes the level block resolve differently, or not at all.
        data.levelBlockKey = "level hall";
        world.provider = &provider;
        world.currentLevel = blocks.made("level hall");
        if (world.currentLevel) {
            EXPECT_TRUE(world::createChildren(world, blocks.block("level hall"), "hall", false));
        }
        // A point holds a picture position and then an angle: withGate sends the first two numbers
        // through screenToFloor and writes the third as the angle, 1 for the first point and 2 for
        // the second.
        world.geometry.areas.push_back(LevelArea{.name = "gate", .points = {{320, 240, 1.0f}, {40, 60, 2.0f}}});
    }

    void addGrid()
    {
        // Tile [1, 2] lands at x = 100 + 1 * 32 = 132 and y = 200 + 2 * 16 = 232, at height 5. The
        // cell vector holds width times height entries, 8 * 8 = 64, so these numbers have to
        // change together.
        world.geometry.grid = LevelGrid{.cells = std::vector<uint8_t>(64, 0), .centerX = 100, .centerY = 200,
                                        .centerZ = 5, .xSize = 32, .ySize = 16, .width = 8, .height = 8};
    }

    Object& object(std::string_view name) { return *world.runtime.findObject(name); }

    // The value of the first field of the level's nested block of that name.
    Expr& nestedField(std::string_view name)
    {
        // Returns the checked tree's own expression, not a copy, so a change made through the
        // reference is what applyPlacements later reads. The block found must have at least one
        // field, since the first is taken without a test.
        for (const Block& nested : blocks.block("level hall").block->children)
            if (nested.name == name) return *nested.assignments[0].value;
        // A wrong name fails the test, and the static expression gives the reference something to
        // refer to that outlives the call.
        ADD_FAILURE() << name;
        static Expr none;
        return none;
    }

    // Where each actor stands: "name@x,y,z a=angle" for placed actors.
    std::string placed()
    {
        // The text follows the order of the runtime's object list, not the order in which actors
        // were placed, and each entry ends in a space. Expected strings have to keep both.
        std::string out;
        for (Object* object : world.runtime.objects) {
            if (!object->host || object->host->kind != HostKind::Actor || !object->host->actor.placed) continue;
            out += std::string(object->name) + "@" + BlockWorld::var(*object, "x") + "," + BlockWorld::var(*object, "y") +
                   "," + BlockWorld::var(*object, "z") + " a=" + BlockWorld::var(*object, "angle") + " ";
        }
        return out;
    }

    // The expected placements with each "gate0" and "gate1" written out as where
    // the area's points stand on the floor, with their angles.
    std::string withGate(std::string_view placed) const
    {
        std::string out(placed);
        const LevelArea& gate = world.geometry.areas.front();
        for (size_t index = 0; index < gate.points.size(); ++index) {
            const std::string token = "gate" + std::to_string(index);
            const levelText::Vec3& point = gate.points[index];
            // The expected position is computed with the world's own projection, so the cases need
            // no floor coordinates written out by hand.
            const WorldPoint floor = projection::screenToFloor(world, false, point[0], point[1]);
            std::string where;
            StringWriter writer(where);
            // Each number is followed by a comma, the final one is popped, and the last comma left
            // then becomes the angle's label: "x,y,z,1," turns into "x,y,z,1" and then "x,y,z
            // a=1".
            for (const float number : {floor.x, floor.y, floor.z, point[2]}) {
                (void)Value::formatFloat(writer, number);
                where += ",";
            }
            where.pop_back();
            const size_t angle = where.rfind(',');
            where.replace(angle, 1, " a=");
            // Searching again from the start ends because the replacement is made of numbers,
            // commas and " a=" and so never contains the token itself.
            for (size_t at = out.find(token); at != std::string::npos; at = out.find(token))
                out.replace(at, token.size(), where);
        }
        return out;
    }

    uint32_t missing(std::string_view name) const
    {
        // A name that was never missed has no entry in the map, and reads as 0 here without being
        // added.
        const auto found = world.missingNames.find(name);
        return found == world.missingNames.end() ? 0 : found->second;
    }

    // Members are built in this order: the world reference needs the blocks, and the provider
    // needs the level data. The constructor body then uses them all.
    BlockWorld blocks;
    World& world = blocks.world;
    fixtures::MemoryLevel data;
    fixtures::MemoryGameData provider{data};
};

// Checks both sources of placements and the flag. While arriving, the flag is set only in the
// cases where an actor was placed; at creation it is set even for an empty list.
TEST(LevelEntry, PlacementsFromTheListAndTheNestedBlocks)
{
    struct Case {
        std::string_view name;
        LevelText text;
        bool grid;
        bool arriving;
        std::string_view placed;  // "gate1" stands for the gate's second point
        uint8_t flag;
        void (*adjust)(Expr& lynxField) = nullptr;  // what the checker would not let through
    };
    // These edits are made after the source was checked. With text as the second number the row
    // counts as 0, so the lynx stands at y = 200 instead of 216; with two items left the grid
    // position is refused.
    constexpr auto textForSecond = [](Expr& field) { field.list.items[1]->literal.value = Value::ofString("1"); };
    constexpr auto dropThird = [](Expr& field) { field.list.items.count = 2; };
    // The directions 2 and 4 come out as 1.5707964 and 3.1415927, so one step is 45 degrees in
    // radians. The third number of an "at" list is in degrees instead: 90 gives 1.5707964.
    const Case cases[] = {
        {"a tile wins over an area",
         {"", "", R"(return [Place(who = "wolf", tile = [1, 2], at = "gate")];)"}, true, true,
         "wolf@132,232,5 a=0 ", 1},
        {"a tile with a direction",
         {"", "", R"(return [Place(who = "wolf", tile = [0, 0, 2])];)"}, true, true, "wolf@100,200,5 a=1.5707964 ", 1},
        {"an area's point",
         {"", "", R"(return [Place(who = "bear", at = "gate", point = 1)];)"}, false, true, "bear@gate1 ", 1},
        {"a tile that is no list and no area", {"", "", R"(return [{"who": "wolf", "tile": "1"}];)"}, true, true,
         "", 0},
        {"an empty area name", {"", "", R"(return [Place(who = "wolf", at = "")];)"}, true, true, "", 0},
        {"no such actor", {"", "", R"(return [Place(who = "ghost", at = "gate")];)"}, false, true, "", 0},
        {"who is no string", {"", "", R"(return [{"who": 3, "at": "gate"}];)"}, false, true, "", 0},
        {"not a record", {"", "", R"(return ["wolf"];)"}, false, true, "", 0},
        {"an empty list", {"", "", "return [];"}, false, true, "", 0},
        {"nothing at creation still sets the flag", {"", "", "return [];"}, false, false, "", 1},
        {"a nested tile", {"", "    fighter lynx { tile = [2, 1]; }\n", ""}, true, true, "lynx@164,216,5 a=0 ", 1},
        {"a nested tile with a negative row", {"", "    fighter lynx { tile = [2, -1, 4]; }\n", ""}, true, true,
         "lynx@164,184,5 a=3.1415927 ", 1},
        {"a nested tile takes integer literals only", {"", "    fighter lynx { tile = [2, 1, 4]; }\n", ""}, true,
         true, "lynx@164,200,5 a=3.1415927 ", 1, textForSecond},
        {"a nested grid position with negative numbers", {"", "    fighter lynx { at = [-1, 2.5, -90]; }\n", ""},
         true, true, "lynx@68,240,5 a=-1.5707964 ", 1},
        {"a nested grid position", {"", "    fighter lynx { at = [1, 2, 90]; }\n", ""}, true, true,
         "lynx@132,232,5 a=1.5707964 ", 1},
        {"a nested grid position without a grid", {"", "    fighter lynx { at = [1, 2, 90]; }\n", ""}, false, true,
         "", 0},
        {"a nested grid position of two numbers", {"", "    fighter lynx { at = [1, 2, 90]; }\n", ""}, true, true,
         "", 0, dropThird},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, because placing actors changes their variables and the
        // flag, and adjust rewrites the level's own tree.
        EntryWorld entry(c.text);
        if (c.grid) entry.addGrid();
        if (c.adjust) c.adjust(entry.nestedField("lynx"));
        ASSERT_TRUE(world::applyPlacements(entry.world, c.arriving)) << c.name;
        EXPECT_EQ(entry.placed(), entry.withGate(c.placed)) << c.name;
        EXPECT_EQ(entry.world.flags.entryPlacement, c.flag) << c.name;
    }
}

TEST(LevelEntry, NestedTilesCountNamesNoObjectHas)
{
    EntryWorld entry({"", "    fighter lynx { tile = [2, 1]; }\n", ""});
    entry.addGrid();
    // The object itself stays in the runtime; only its name no longer leads to it. The nested
    // block still names "lynx", so each run counts one more miss, and with nothing placed the flag
    // stays 0.
    entry.world.runtime.objectNames.erase("lynx");
    for (uint32_t run = 1; run <= 2; ++run) {
        ASSERT_TRUE(world::applyPlacements(entry.world, true));
        EXPECT_EQ(entry.missing("lynx"), run);
        EXPECT_EQ(entry.world.flags.entryPlacement, 0);
    }
}

TEST(LevelEntry, TheHeroStandsAtTheEntry)
{
    struct Case {
        std::string_view name;
        std::string_view entry;
        std::string_view hero;
        std::string_view placed;
        uint8_t flag;
    };
    // The flag follows the entry field, not the outcome: an unknown area or an unusable hero still
    // sets it, and only a level without an entry leaves it at 0. "hall" is the level's own object,
    // which exists but is no actor.
    const Case cases[] = {
        {"the entry's first point", "    entry = \"gate\";\n", "wolf", "wolf@gate0 ", 1},
        {"no selected hero", "    entry = \"gate\";\n", "", "", 1},
        {"a hero that is no actor", "    entry = \"gate\";\n", "hall", "", 1},
        {"no such area", "    entry = \"door\";\n", "wolf", "", 1},
        {"no entry", "", "wolf", "", 0},
    };
    for (const Case& c : cases) {
        EntryWorld entry({c.entry, "", ""});
        entry.world.selectedHero = c.hero;
        ASSERT_TRUE(world::placeHeroAtEntry(entry.world)) << c.name;
        EXPECT_EQ(entry.placed(), entry.withGate(c.placed)) << c.name;
        EXPECT_EQ(entry.world.flags.entryPlacement, c.flag) << c.name;
    }
}

TEST(LevelEntry, OnlyTheLevelBlockOfTheProvidersKeyPlaces)
{
    struct Case {
        std::string_view key;
        bool found;
    };
    // The lookup accepts the name with a leading "::" but tells upper from lower case, unlike the
    // lookup of actors by name.
    const Case cases[] = {
        {"level hall", true}, {"level ::hall", true}, {"level HALL", false}, {"level nowhere", false},
        {"", false},  // classic content
    };
    for (const Case& c : cases) {
        EntryWorld entry({"    entry = \"gate\";\n", "    fighter lynx { tile = [2, 1]; }\n",
                          R"(return [Place(who = "wolf", at = "gate")];)"});
        entry.addGrid();
        entry.world.selectedHero = "bear";
        entry.data.levelBlockKey = c.key;
        // A missing block is a successful result holding no value, so callers must test the
        // optional as well as the result.
        const Result<std::optional<core::BlockRef>> block = world::levelBlock(entry.world);
        ASSERT_TRUE(block.ok()) << c.key;
        EXPECT_EQ(block->has_value(), c.found) << c.key;
        // With arriving false an empty list would still set the flag, so the 0 expected below
        // shows that nothing is done at all when no level block is found.
        ASSERT_TRUE(world::applyPlacements(entry.world, false)) << c.key;
        ASSERT_TRUE(world::placeHeroAtEntry(entry.world)) << c.key;
        EXPECT_EQ(entry.placed(), c.found ? entry.withGate("wolf@gate0 bear@gate0 lynx@164,216,5 a=0 ") : "") << c.key;
        EXPECT_EQ(entry.world.flags.entryPlacement, c.found ? 1 : 0) << c.key;
    }
}

TEST(LevelEntry, ShownMarksTheVideosItsScriptsQueue)
{
    EntryWorld entry({});
    // This request is queued before the level is shown and must stay unmarked, which shows that
    // only requests added by the two handlers are touched.
    entry.world.sound.videos.push_back(VideoRequest{"earlier"});
    ASSERT_TRUE(world::onLevelShown(entry.world));
    EXPECT_EQ(BlockWorld::var(*entry.world.currentLevel, "shown"), "101");
    ASSERT_EQ(entry.world.sound.videos.size(), 3u);
    EXPECT_EQ(entry.world.sound.videos[0].shown, 0);
    EXPECT_EQ(entry.world.sound.videos[1].shown, 1);
    EXPECT_EQ(entry.world.sound.videos[2].shown, 1);

    // Without a level the call still succeeds, runs no handler and leaves the queue at three
    // requests.
    entry.world.currentLevel = nullptr;
    ASSERT_TRUE(world::onLevelShown(entry.world));
    EXPECT_EQ(entry.world.sound.videos.size(), 3u);
}

TEST(LevelEntry, EnteringRaisesTheLevelsAndTheGamesEvents)
{
    EntryWorld entry({});
    Object& level = *entry.world.currentLevel;
    Object& game = *world::createObject(entry.world, "game", *entry.world.runtime.makeClass("game", nullptr), ClassRecord{})
                        .valueOr(nullptr);
    const ComponentDecl& watch = *entry.blocks.modules()[0]->decls[0].components[0];
    Object& watcher = **world::attachComponent(entry.world, game, watch, {});

    // The level hears the event although the world has no game object yet; the watcher keeps its
    // empty string because it is reached only through gameObject.
    ASSERT_TRUE(world::onLevelEnter(entry.world));
    EXPECT_EQ(BlockWorld::var(level, "entered"), "1");
    EXPECT_EQ(BlockWorld::var(watcher, "arrived"), "\"\"");  // no game object yet

    entry.world.gameObject = &game;
    // The new name shows that the component is handed the level object and reads its name at the
    // time of the event.
    level.name = "hall2";
    ASSERT_TRUE(world::onLevelEnter(entry.world));
    EXPECT_EQ(BlockWorld::var(level, "entered"), "2");
    EXPECT_EQ(BlockWorld::var(watcher, "arrived"), "\"hall2\"");

    // The game's components are told even without a level and get nil, while the old level's
    // counter stays at 2.
    entry.world.currentLevel = nullptr;
    ASSERT_TRUE(world::onLevelEnter(entry.world));
    EXPECT_EQ(BlockWorld::var(level, "entered"), "2");
    EXPECT_EQ(BlockWorld::var(watcher, "arrived"), "\"nil\"");
}

} // namespace
} // namespace qm
