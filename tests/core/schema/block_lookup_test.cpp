// Finding blocks in a world's registered modules: by key, by reference, by
// classic path under key prefixes, items through archetypes, nested entities.
#include "core/schema/block_lookup.h"

#include "core/parsed_sources.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::blocks {
namespace {

using testing::ParsedSources;

// Sources registered into a checker as a world would.
struct Registered {
    // The modules are parsed first, because registration needs their pointers and allocates from
    // the same arena. A failed registration is reported through EXPECT, since googletest's ASSERT
    // macros return from the function and cannot be used in a constructor.
    explicit Registered(std::vector<testing::NamedSource> sources) : parsed(std::move(sources))
    {
        checker.modules = parsed.modules;
        Diagnostic diagnostic;
        EXPECT_EQ(checker::registerModules(checker, parsed.arena(), diagnostic), Error::None) << diagnostic.message;
    }
    // "kind module::name" of a found block, or "none".
    std::string show(const std::optional<core::BlockRef>& ref) const
    {
        // A block declared outside a module has an empty module path, so the weapon bare shows as
        // "weapon ::bare".
        if (!ref) return "none";
        return std::string(ref->block->kind) + " " + std::string(ref->decl->modulePath) + "::" +
               std::string(ref->block->name);
    }
    // Without a match the first registered declaration is returned, so callers pass a path their
    // source declares, and at least one declaration must be registered.
    const Decl& decl(std::string_view modulePath) const
    {
        for (const Decl& d : checker.decls)
            if (d.modulePath == modulePath) return d;
        return checker.decls.front();
    }

    // Declared before checker so that it is destroyed after it: the checker holds pointers to
    // modules that live in this object's arena.
    ParsedSources parsed;
    Checker checker;
};

// The names are chosen for the edge cases below: bare stands outside any module, Sword has a
// capital, anna is a hero that a fighter names as its archetype, and two items carry a dot or
// colons inside their names.
constexpr std::string_view kSource = R"(weapon bare { }
module weapons { weapon Sword { } weapon sword2 { } }
module characters { fighter wolf { } hero anna { } fighter pup : anna { } }
module items { item "a.b" { } item "x::y.z" { } }
)";

TEST(BlockLookup, ByKeyAndReference)
{
    const Registered world({{"a.qms", std::string(kSource)}});
    struct Case {
        std::string_view name;
        std::optional<core::BlockRef> found;
        std::string_view expected;
    };
    // The 300-character module name yields none even though the key without a module would find
    // bare, so a key that is too long ends the search before the fallback. A fighter reference
    // also accepts a hero, while an item reference does not accept anna.
    const Case cases[] = {
        {"WithModule", findByKey(world.checker, "weapons", "weapon", "Sword"), "weapon weapons::Sword"},
        {"CaseMatters", findByKey(world.checker, "weapons", "weapon", "sword"), "none"},
        {"FallsBackToTheKeyWithoutModule", findByKey(world.checker, "weapons", "weapon", "bare"), "weapon ::bare"},
        {"EmptyModule", findByKey(world.checker, "", "weapon", "bare"), "weapon ::bare"},
        {"TooLong", findByKey(world.checker, std::string(300, 'm'), "weapon", "bare"), "none"},
        {"FighterReferenceFindsAHero",
         findOfKind(world.checker, world.decl("characters"), "fighter", "anna"), "hero characters::anna"},
        {"FighterReferenceFindsAFighterFirst",
         findOfKind(world.checker, world.decl("characters"), "fighter", "wolf"), "fighter characters::wolf"},
        {"OtherKindsOnlyThemselves", findOfKind(world.checker, world.decl("characters"), "item", "anna"), "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(world.show(c.found), c.expected) << c.name;
}

TEST(BlockLookup, ByClassicPath)
{
    const Registered world({{"a.qms", std::string(kSource)}});
    const std::string_view itemPrefix[] = {"item items::"};
    // Twelve characters of prefix and 250 of filler make 262 before any file name is added. The
    // string is a named local because the array below only views it.
    const std::string longHead = "item items::" + std::string(250, 'x');
    const std::string_view skipTooLong[] = {longHead, "weapon "};
    struct Case {
        std::string_view name;
        std::string_view path;
        std::span<const std::string_view> prefixes;
        std::string_view expected;
    };
    // Folder and extension are dropped and case is ignored, so data\SWORD.wpn becomes SWORD and
    // finds Sword. Only the last extension goes: a.b.itm leaves a.b. A path with colons is not cut
    // at all, so x::y.z keeps its .z.
    const Case cases[] = {
        {"FolderBackslashCapitalsAndExtension", "data\\SWORD.wpn", kArchetypePrefixes, "weapon weapons::Sword"},
        {"ForwardSlash", "a/b/sword2.WPN", kArchetypePrefixes, "weapon weapons::sword2"},
        {"KeyWithoutModule", "BARE.wpn", kArchetypePrefixes, "weapon ::bare"},
        {"TwoDotsKeepTheFirst", "x/a.b.itm", itemPrefix, "item items::a.b"},
        {"ColonsUsedWhole", "x::y.z", itemPrefix, "item items::x::y.z"},
        {"TooLongPrefixIsSkipped", "bare.wpn", skipTooLong, "weapon ::bare"},
        {"NothingMatches", "nothing.wpn", kArchetypePrefixes, "none"},
        {"HeroUnderClassicPaths", "ANNA.chr", kClassicPathPrefixes, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(world.show(findForClassicFile(world.checker, c.path, c.prefixes)), c.expected) << c.name;
}

TEST(BlockLookup, ItemsThroughVariablesAndArchetypes)
{
    std::string chain = "module m {\n    item level0 { own = 1; var Vared = 2; var bare; }\n";
    // Each block names the previous one as its archetype, so levelN reaches the items of level0
    // after N steps.
    for (int i = 1; i <= 18; ++i)
        chain += "    item level" + std::to_string(i) + " : level" + std::to_string(i - 1) + " { }\n";
    chain += "    item loop1 : loop2 { }\n    item loop2 : loop1 { }\n}\n";
    const Registered world({{"a.qms", chain}});
    const Decl& decl = world.decl("m");
    // The search starts at depth 0. A block missing from the source is a failure of its own, so
    // that false can only mean that the item was not found.
    auto item = [&](std::string_view block, std::string_view name) {
        for (const Block& b : decl.blocks)
            if (b.name == block) return findItem(world.checker, decl, b, name, 0).has_value();
        ADD_FAILURE() << block;
        return false;
    };
    EXPECT_TRUE(item("level0", "own"));
    EXPECT_FALSE(item("level0", "OWN")); // own items by exact name
    EXPECT_TRUE(item("level0", "vared"));
    EXPECT_FALSE(item("level0", "bare")); // a var without a value is passed over
    EXPECT_TRUE(item("level17", "own"));  // 17 archetype levels are searched
    EXPECT_FALSE(item("level18", "own")); // the 18th is not
    EXPECT_FALSE(item("loop1", "own"));   // a cycle ends with none
}

TEST(BlockLookup, NestedEntitiesDepthFirst)
{
    // The hero Deep sits inside an actor and comes before the item and the anim of the same name,
    // so finding it shows that the search enters an actor it would not itself return.
    ParsedSources parsed({{"a.qms", "level town {\n  actor outer { hero Deep { } }\n  item deep { }\n"
                                    "  anim deep { }\n}\n"}});
    const Block& town = parsed.modules[0]->decls[0].blocks[0];
    const Block* found = findNestedEntity(town, "DEEP");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, "hero");
    EXPECT_EQ(findNestedEntity(town, "outer"), nullptr); // actors are no entity here
}

TEST(ModulesFindBlock, KindsInOrderNamesIgnoringCase)
{
    ParsedSources parsed({{"a.qms", "item key { }\nmodule m { weapon Key { } battle pit { } }\n"}});
    // The second member is the loaded flag. While it is false the lookup finds nothing, though the
    // modules are already in the list.
    core::ModuleList modules{parsed.modules, false};
    EXPECT_FALSE(modules::findBlock(modules, {"item"}, "key").has_value()); // nothing loaded yet
    modules.loaded = true;
    // The weapon is listed first among the kinds, yet the item wins because its block stands
    // earlier in the source.
    EXPECT_EQ(modules::findBlock(modules, {"weapon", "item"}, "KEY")->block->kind, "item"); // block order first
    EXPECT_EQ(modules::findBlock(modules, {"weapon"}, "key")->block->kind, "weapon");
    EXPECT_TRUE(modules::findBlock(modules, {"battle"}, "PIT").has_value());
    // Kinds are compared exactly, although the block names beside them ignore case.
    EXPECT_FALSE(modules::findBlock(modules, {"Battle"}, "pit").has_value());
    EXPECT_FALSE(modules::findBlock(modules, {"battle"}, "pi").has_value());
}

} // namespace
} // namespace qm::blocks
