// Objects made from blocks beyond their own values: kinds without objects,
// nested blocks and their names and owners, the block a classic class path
// stands for, the archetype hook, class sources loaded by name and the load
// problems of classes that could not be made.
#include "core/block_world.h"

#include "core/classes/class_chain.h"
#include "core/classes/class_loading.h"
#include "core/objects/host.h"
#include "loaders/levels/game_data.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::BlockWorld;

// The two wolves differ in hp, 2 in the yard and 7 in the pit, so a value tells which block was
// found. The captain derives from the guard and repeats its pouch with another count.
constexpr std::string_view kProject = R"(module items {
    weapon knife { max_damage = 4; }
    item coin { count = 2; }
}
module weapons { weapon blade { max_damage = 6; } }
actor guard { item pouch { count = 3; } weapon stick { } path beat { } }
actor captain : guard { item pouch { count = 5; } item badge { } }
level yard { item chest { count = 1; } fighter wolf { hp = 2; } }
battle pit { fighter wolf { hp = 7; } }
scene intro { }
)";

// Lists the objects from index from onwards, each followed by a blank and with its owner in
// brackets if it has one, as in pouch("guard"). Callers pass the object count taken before a call,
// which works because new objects go to the end of the list.
std::string objectNames(const World& world, size_t from)
{
    std::string out;
    for (size_t i = from; i < world.runtime.objects.size(); ++i) {
        const Object& object = *world.runtime.objects[i];
        out += std::string(object.name);
        // "missing" is an object without an owner variable, and the quoted empty string is one
        // whose owner was never set. Neither gets brackets.
        if (const std::string owner = BlockWorld::var(object, "owner"); owner != "missing" && owner != "\"\"")
            out += "(" + owner + ")";
        out += " ";
    }
    return out;
}

// A scene has no object form. That counts as an ok null with a warning, so a caller can go on with
// the next block.
TEST(BlockObjects, AKindWithoutObjectsGivesNoneWithAWarning)
{
    BlockWorld world({{"b.qms", std::string(kProject)}});
    log::Capture capture;
    const Result<Object*> made = world.make("scene intro");
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(*made, nullptr);
    EXPECT_EQ(capture.text(), "warning: scene intro: no object of this kind\n");
}

// Children an actor declares itself keep their names, those it takes from its archetype are
// prefixed with its own name, and prefixAll prefixes the rest too. An actor's children are owned
// by it, a level's are not.
TEST(BlockObjects, ChildrenTakeTheirNamesAndOwners)
{
    struct Case {
        std::string_view key;
        bool prefixAll;
        std::string_view expected;
    };
    // The guard's path beat makes no object. The captain's pouch replaces an inherited one and so
    // is still called captain_pouch, while badge is new and keeps its bare name.
    const Case cases[] = {
        {"actor guard", false, "pouch(\"guard\") stick(\"guard\") "},
        {"actor captain", false, "captain_pouch(\"captain\") captain_stick(\"captain\") badge(\"captain\") "},
        {"level yard", false, "chest wolf "},
        {"level yard", true, "yard_chest yard_wolf "},
    };
    for (const Case& c : cases) {
        BlockWorld world({{"b.qms", std::string(kProject)}});
        const core::BlockRef ref = world.block(c.key);
        // Taken just before the call, so that only the children it makes are listed.
        const size_t before = world.world.runtime.objects.size();
        ASSERT_TRUE(world::createChildren(world.world, ref, ref.block->name, c.prefixAll)) << c.key;
        EXPECT_EQ(objectNames(world.world, before), c.expected) << c.key;
    }
    BlockWorld world({{"b.qms", std::string(kProject)}});
    ASSERT_TRUE(world::createChildren(world.world, world.block("actor captain"), "captain", false));
    // The derived block's pouch replaced the archetype's.
    EXPECT_EQ(BlockWorld::var(*world.world.runtime.findObject("captain_pouch"), "count"), "5");
}

// Few or many nested blocks: a derived block's item takes the place of the
// archetype's item of its name, a weapon of that name stays beside it, and
// new blocks follow in their order.
TEST(BlockObjects, ManyChildrenReplaceByKindAndName)
{
    // Three is the fewest that holds i0, i1 and i2, which are all read below. Forty runs the same
    // rules over a long list.
    for (const int count : {3, 40}) {
        std::string source = "actor crowd {";
        std::string expected;
        for (int i = 0; i < count; ++i) {
            source += " item i" + std::to_string(i) + " { count = " + std::to_string(i) + "; }";
            expected += "mob_i" + std::to_string(i) + "(\"mob\") ";
        }
        // The derived block lists its items out of step with the archetype: a weapon i1 before the
        // item i1, and the new item extra between two replacements. Position must not matter, only
        // kind and name.
        source += " }\nactor mob : crowd { weapon i1 { } item i1 { count = 77; } item extra { } item i2 { count = 88; } }\n";
        // The replaced items keep the archetype's places and prefixed names, so only the weapon i1
        // and extra are added at the end. For a count of 3 the list is mob_i0, mob_i1, mob_i2, i1,
        // extra.
        expected += "i1(\"mob\") extra(\"mob\") ";
        BlockWorld world({{"m.qms", source}});
        const size_t before = world.world.runtime.objects.size();
        ASSERT_TRUE(world::createChildren(world.world, world.block("actor mob"), "mob", false)) << count;
        EXPECT_EQ(objectNames(world.world, before), expected) << count;
        // The item i0 keeps the archetype's 0, while i1 and i2 carry the derived block's 77 and 88
        // under their inherited names.
        for (const auto& [name, value] : {std::pair{"mob_i0", "0"}, {"mob_i1", "77"}, {"mob_i2", "88"}})
            EXPECT_EQ(BlockWorld::var(*world.world.runtime.findObject(name), "count"), value) << count << name;
    }
}

// The archetype a block derives from, asked twice: the kept answer is the
// one found, a block without an archetype has none either time.
TEST(BlockObjects, ArchetypesAreFoundOnceAndKept)
{
    struct Case {
        std::string_view key;
        std::string_view archetype;  // empty: none
    };
    const Case cases[] = {{"actor captain", "guard"}, {"actor guard", ""}, {"level yard", ""}};
    // One World serves both rounds, so the second round asks again for answers the first has
    // already found.
    BlockWorld world({{"b.qms", std::string(kProject)}});
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            const std::optional<core::BlockRef> found = classes::archetypeOf(world.world, world.block(c.key));
            EXPECT_EQ(found ? found->block->name : std::string_view(), c.archetype) << c.key << " " << round;
            if (found) {
                // The same block by address, not merely one of the same name.
                EXPECT_EQ(found->block, world.block("actor guard").block) << c.key;
            }
        }
    }
}

// The inner actor derives from the shell that contains it, so it would hold an inner of its own,
// and so on without end. The call has to give up with ArchetypeCycle.
TEST(BlockObjects, ChildrenThatNestThroughTheirArchetypeEnd)
{
    BlockWorld world({{"n.qms", "actor shell { actor inner : shell { } }\n"}});
    const core::BlockRef shell = world.block("actor shell");
    EXPECT_EQ(world::createChildren(world.world, shell, "shell", false).error(), Error::ArchetypeCycle);
}

// A path may name a module or a level before the block, with either separator. Module blocks keep
// the declared form in their class name, while level blocks are written as level and block joined
// by a slash.
TEST(BlockObjects, ClassicPathsFindTheirBlocks)
{
    struct Case {
        std::string_view path;
        std::string_view expected;  // "<class name> <variable>", or "none"
        std::string_view variable;
    };
    // "blade.wpn" finds nothing because blade lies inside the module weapons and the path does not
    // say so. "YARD/wolf" is matched without regard to case, and its class name uses the level's
    // own spelling.
    const Case cases[] = {
        {"items::knife", "items::knife 4", "max_damage"},
        {"blade.wpn", "none", ""},
        {"pit/wolf", "pit/wolf 7", "hp"},
        {"YARD/wolf", "yard/wolf 2", "hp"},
        // Found anywhere, the block is named after the World's own level.
        {"anything::chest", "town/chest 1", "count"},
        {"nowhere.ftr", "none", ""},
    };
    for (const Case& c : cases) {
        BlockWorld world({{"b.qms", std::string(kProject)}}, {true, "town"});
        const Result<Object*> made = world::objectForClassicPath(world.world, "made", c.path, nullptr);
        ASSERT_TRUE(made.ok()) << c.path;
        // No block for the path is an ok null, which the table writes as "none".
        if (!*made) {
            EXPECT_EQ(c.expected, "none") << c.path;
            continue;
        }
        const Object& object = **made;
        EXPECT_EQ(std::string(object.cls->ruleName) + " " + BlockWorld::var(object, c.variable), c.expected) << c.path;
        EXPECT_EQ(object.name, "made");
        // No template was passed, and the object must not count as coming from a class file.
        EXPECT_EQ(object.host->fromClassFile, 0) << c.path;
        // Some of these classes are named after pit or yard although the World's level is town.
        // The override must be empty again after the call, whichever name was used.
        EXPECT_TRUE(world.world.levelNameOverride.empty());
    }
}

// The lamp is nested in a level and has an init of its own. The single component it ends up with
// shows that the nested block's code came along.
TEST(BlockObjects, NestedBlocksBringTheirOwnCode)
{
    BlockWorld world({{"o.qms", "level cellar { item lamp { fn init() { count = 2; } } }\n"}});
    log::Capture capture;
    const Result<Object*> made = world::objectForClassicPath(world.world, "lamp", "cellar/lamp", nullptr);
    ASSERT_TRUE(made.ok());
    ASSERT_NE(*made, nullptr) << world.checkLog;
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ((*made)->components.size(), 1u);
}

// The hook builds the object from the block the path names, but takes its host from the record
// passed in.
TEST(BlockObjects, TheArchetypeHookCopiesTheTemplate)
{
    BlockWorld world({{"b.qms", std::string(kProject)}});
    ClassRecord record;
    record.initForExtension(".wpn");
    // A mark that the blade block does not set, so finding it on the host shows that the template
    // was copied.
    record.carried = 1;
    const Result<Object*> made = blocks::archetypeHook(world.world, "sword", "weapons/blade.wpn", record);
    ASSERT_TRUE(made.ok());
    ASSERT_NE(*made, nullptr);
    EXPECT_EQ((*made)->host->carried, 1);
    EXPECT_EQ((*made)->name, "sword");
    EXPECT_EQ(BlockWorld::var(**made, "max_damage"), "6");
    // The knife is declared in items and this path names no module, so the hook answers null
    // without an error.
    EXPECT_EQ(*blocks::archetypeHook(world.world, "none", "knife.wpn", record), nullptr);
}

// Answers every archive read with the name's text and counts the reads.
class CountingProvider final : public GameData {
public:
    // Counted on each archive read, including those that find nothing, so a test can tell a
    // refused name from a missing one.
    uint32_t reads = 0;

    Result<std::optional<std::vector<uint8_t>>> readFromArchive(std::optional<std::string_view>,
                                                                std::string_view name) override
    {
        ++reads;
        // An ok Result around an empty optional: the read took place and the archive has no such
        // entry.
        if (name == "missing.ftr") return std::optional<std::vector<uint8_t>>();
        // The content equals the name, so a stored source can be checked against the name it was
        // loaded under.
        return std::optional(std::vector<uint8_t>(name.begin(), name.end()));
    }
    // The remaining overrides are there because the interface asks for them, and each answers that
    // there is nothing.
    uint32_t spriteFrameCount(std::string_view) override { return 0; }
    std::optional<BackgroundSize> readBackgroundImage() override { return std::nullopt; }
    Result<GeometryRead> readLevelGeometry() override { return Error::NotFound; }
    bool hasVoice(std::string_view) override { return false; }
    Result<ScriptletFile> readScriptlets(std::string_view) override { return Error::NotFound; }
    Result<std::vector<DialogLine>> readDialog(std::string_view, uint8_t) override { return Error::NotFound; }
    Result<LevelBackground> readBackground() override { return Error::NotFound; }
};

// Problems are counted under "class " followed by the name. Running out of memory is handed back
// to the caller instead, with no line and no count.
TEST(LoadProblems, WarnedClassesAreCounted)
{
    BlockWorld world({{"b.qms", std::string(kProject)}});
    struct Case {
        std::string_view name;
        Error error;
        std::string_view line;
        uint32_t count;
    };
    // The rows share one World, so the counts add up: 0 after OutOfMemory, 1 after the first
    // warning, 2 after the second.
    const Case cases[] = {
        {"cw_wolf.ftr", Error::OutOfMemory, "", 0},
        {"cw_wolf.ftr", Error::NoArchetype, "warning: class cw_wolf.ftr: NoArchetype\n", 1},
        {"cw_wolf.ftr", Error::ArchetypeCycle, "warning: class cw_wolf.ftr: ArchetypeCycle\n", 2},
    };
    for (const Case& c : cases) {
        log::Capture capture;
        const Status status = world::warnClass(world.world, c.name, c.error);
        EXPECT_EQ(status.error(), c.error == Error::OutOfMemory ? Error::OutOfMemory : Error::None);
        EXPECT_EQ(capture.text(), c.line);
        const auto found = world.world.loadProblems.find("class cw_wolf.ftr");
        EXPECT_EQ(found == world.world.loadProblems.end() ? 0 : found->second, c.count);
    }
    // The call succeeds, but a name of 300 characters gets no entry of its own: the map still
    // holds just the wolf.
    ASSERT_TRUE(world::countLoadProblem(world.world, "class ", std::string(300, 'x')));
    EXPECT_EQ(world.world.loadProblems.size(), 1u);
}

// A path that climbs upwards or starts at the root is turned down before any archive read, with a
// warning and a result of false.
TEST(LoadProblems, UnsafeClassPathsNeverReachTheProvider)
{
    BlockWorld world({{"b.qms", std::string(kProject)}});
    CountingProvider provider;
    world.world.provider = &provider;
    struct Case {
        std::string_view name;
        bool found;
        uint32_t reads;
        std::string_view line;
    };
    // The reads column is a running total over one provider. It goes to 1 and 2 for the first two
    // names and stays at 2 for the others, which shows that those never got as far as a read. A
    // missing class that was read gives no warning here.
    const Case cases[] = {
        {"cw_wolf.ftr", true, 1, ""},
        {"missing.ftr", false, 2, ""},
        {"..\\x", false, 2, "warning: class ..\\x: NotFound\n"},
        {"/etc/passwd", false, 2, "warning: class /etc/passwd: NotFound\n"},
    };
    for (const Case& c : cases) {
        log::Capture capture;
        const Result<bool> loaded = world::loadClass(world.world, c.name);
        ASSERT_TRUE(loaded.ok()) << c.name;
        EXPECT_EQ(*loaded, c.found) << c.name;
        EXPECT_EQ(provider.reads, c.reads) << c.name;
        EXPECT_EQ(capture.text(), c.line) << c.name;
    }
    // The provider answers with the name itself, so this shows the loaded text is kept under the
    // class name.
    EXPECT_EQ(world.world.generatedSources.at("cw_wolf.ftr"), "cw_wolf.ftr");
    EXPECT_EQ(world.world.loadProblems.at("class ..\\x"), 1u);
    log::Capture capture;
    // The same refusal seen through the object path: an ok null and one warning line.
    EXPECT_EQ(*world::objectForClassicPath(world.world, "x", "../knife.wpn", nullptr), nullptr);
    EXPECT_EQ(capture.text(), "warning: class ../knife.wpn: NotFound\n");
}

} // namespace
} // namespace qm
