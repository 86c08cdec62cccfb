// Folding level and battle blocks written in pieces: the base piece, what is
// folded, what is refused and every clash reported.
#include "core/catalogue/block_merge.h"

#include "core/schema/block_key.h"
#include "core/parsed_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::NamedSource;
using testing::ParsedSources;

// A block as a line: kind name :archetype [fields] [vars] [attach] [children] code.
std::string describe(const Block& block)
{
    // Only names are listed, not values, so two pieces that set the same field differently look
    // alike here. Which piece won is told by the block's source and by the warnings. Each name is
    // followed by a space, hence "[music ]" in the expected lines.
    std::string out = std::string(block.kind) + " " + std::string(block.name);
    if (!block.archetype.empty()) out += " :" + std::string(block.archetype);
    out += " [";
    for (const BlockField& field : block.assignments) out += std::string(field.name) + " ";
    out += "] [";
    for (const FieldDecl& variable : block.variables) out += std::string(variable.name) + " ";
    out += "] [";
    for (const AttachDecl& attach : block.attachments) out += std::string(attach.componentPath) + " ";
    out += "] [";
    for (const Block& child : block.children) out += std::string(child.kind) + ":" + std::string(child.name) + " ";
    out += "]";
    // The flag says only that the block has code of its own, not which functions it holds.
    if (block.component) out += " code";
    return out;
}

// Every module's blocks, "source: block" in module, declaration and block
// order; a module left without blocks shows as "source: ".
std::vector<std::string> describeAll(const std::vector<Module*>& modules)
{
    std::vector<std::string> out;
    for (const Module* module : modules) {
        // The size before the loop tells whether this module added a line. An emptied module stays
        // in the list, so the expected lines must mention it too.
        const size_t before = out.size();
        for (const Decl& decl : module->decls)
            for (const Block& block : decl.blocks) out.push_back(std::string(module->sourceName) + ": " + describe(block));
        if (out.size() == before) out.push_back(std::string(module->sourceName) + ": ");
    }
    return out;
}

// Gives "source:line: message", where the source and line are those of the refused piece, not of
// the base.
std::vector<std::string> warningLines(const std::vector<core::SourceWarning>& warnings)
{
    std::vector<std::string> out;
    for (const core::SourceWarning& w : warnings)
        out.push_back(std::string(w.source) + ":" + std::to_string(w.line) + ": " + std::string(w.message));
    return out;
}

struct MergeCase {
    std::string_view name;
    // The order given here is the order in which pieces are collected, and several cases depend on
    // it.
    std::vector<NamedSource> sources;
    std::vector<std::string> blocks;
    std::vector<std::string> warnings;
};

// Pieces are grouped by kind, owner and name, and the others are folded into one base piece. The
// base is picked by source name, not by order of arrival: a.qms is the base before both ab.qms and
// b.qms, though it is given second. Within one file the first piece is the base. What is folded in
// goes after what the base already has, as in "[light music ]".
TEST(LevelsCollect, FoldsPiecesAndReportsEveryClash)
{
    // A clash refuses the whole piece: b.qms loses its light along with its music, and its block
    // still leaves the module. Later pieces are compared with what has been folded so far, so the
    // third "hall" clashes with a.qms and not with the refused b.qms, and the second attach
    // clashes with d.qms, which brought the first. Keys compare as text, so level c inside a::b
    // and level "b::c" inside a are one level, while the same name under another owner is a
    // separate one.
    const MergeCase cases[] = {
        {"NoModules", {}, {}, {}},
        {"NoLevelBlocks", {{"a.qms", "item key { weight = 1; }\n"}}, {"a.qms: item key [weight ] [] [] []"}, {}},
        {"KindIsExact",
         {{"a.qms", "Level hall { music = \"a\"; }\n"}, {"b.qms", "Level hall { music = \"b\"; }\n"}},
         {"a.qms: Level hall [music ] [] [] []", "b.qms: Level hall [music ] [] [] []"},
         {}},
        {"ShorterNameIsTheBaseWhateverTheOrder",
         {{"ab.qms", "level hall { music = \"ab\"; }\n"}, {"a.qms", "level hall { light = 1; }\n"}},
         {"ab.qms: ", "a.qms: level hall [light music ] [] [] []"},
         {}},
        {"SameFileFirstCollectedIsTheBase",
         {{"a.qms", "level hall { music = \"x\"; }\nlevel hall { music = \"y\"; }\n"}},
         {"a.qms: level hall [music ] [] [] []"},
         {"a.qms:2: level hall: field music is in a.qms and a.qms"}},
        {"ArchetypeTakenFromALaterPieceAndAThirdRefused",
         {{"a.qms", "level hall { light = 1; }\n"},
          {"b.qms", "level hall : x { music = \"m\"; }\n"},
          {"c.qms", "\nlevel hall : y { sky = 2; }\n"}},
         {"a.qms: level hall :x [light music ] [] [] []", "b.qms: ", "c.qms: "},
         {"c.qms:2: level hall: archetype y here, x in a.qms"}},
        {"NestedBlocksClashByNameWhateverTheKind",
         {{"a.qms", "battle pit { item door { weight = 1; } }\n"},
          {"b.qms", "battle pit { actor door { weight = 2; } }\n"}},
         {"a.qms: battle pit [] [] [] [item:door ]", "b.qms: "},
         {"b.qms:1: battle pit: actor door is in a.qms and b.qms"}},
        {"AFieldTwiceInOnePieceIsNoClash",
         {{"a.qms", "level hall { music = \"a\"; music = \"b\"; }\n"}, {"b.qms", "level hall { light = 1; }\n"}},
         {"a.qms: level hall [music music light ] [] [] []", "b.qms: "},
         {}},
        {"VarsAttachmentsAndOwnCode",
         {{"a.qms", "level hall { var x = 1; fn OnUpdate() {} }\n"},
          {"b.qms", "level hall { var x = 2; }\n"},
          {"c.qms", "level hall { fn OnEnter() {} }\n"},
          {"d.qms", "level hall { attach a::b(); }\n"},
          {"e.qms", "level hall { attach a::b(); }\n"}},
         {"a.qms: level hall [] [x ] [a::b ] [] code", "b.qms: ", "c.qms: ", "d.qms: ", "e.qms: "},
         {"b.qms:1: level hall: var x is in a.qms and b.qms",
          "c.qms:1: level hall: its own code is in a.qms and c.qms",
          "e.qms:1: level hall: attach a::b is in d.qms and e.qms"}},
        {"ARefusedPieceIsDroppedWhole",
         {{"a.qms", "level hall { music = \"a\"; }\n"}, {"b.qms", "level hall { music = \"b\"; light = 1; }\n"}},
         {"a.qms: level hall [music ] [] [] []", "b.qms: "},
         {"b.qms:1: level hall: field music is in a.qms and b.qms"}},
        {"ThreePiecesSecondAndThirdClashTwoLines",
         {{"locations/a.qms", "level hall { music = \"a\"; }\n"},
          {"locations/b.qms", "\n\n\nlevel hall { music = \"b\"; }\n"},
          {"locations/c.qms", "level hall { music = \"c\"; }\n"}},
         {"locations/a.qms: level hall [music ] [] [] []", "locations/b.qms: ", "locations/c.qms: "},
         {"locations/b.qms:4: level hall: field music is in locations/a.qms and locations/b.qms",
          "locations/c.qms:1: level hall: field music is in locations/a.qms and locations/c.qms"}},
        {"GroupsReportInTheOrderTheirKeysFirstAppeared",
         {{"b.qms", "level second { a = 1; }\nlevel first { a = 1; }\n"},
          {"a.qms", "level first { a = 2; }\nlevel second { a = 2; }\n"}},
         {"b.qms: ", "a.qms: level first [a ] [] [] []", "a.qms: level second [a ] [] [] []"},
         {"b.qms:1: level second: field a is in a.qms and b.qms", "b.qms:2: level first: field a is in a.qms and b.qms"}},
        {"BaseAndAnotherPieceInOneDeclaration",
         {{"a.qms", "item one { a = 1; }\nlevel hall { a = 1; }\nitem two { a = 1; }\nlevel hall { b = 1; }\n"
                    "item three { a = 1; }\n"}},
         {"a.qms: item one [a ] [] [] []", "a.qms: level hall [a b ] [] [] []", "a.qms: item two [a ] [] [] []",
          "a.qms: item three [a ] [] [] []"},
         {}},
        {"KeysCompareAsWholeTexts",
         {{"a.qms", "module a { module b { level c { x = 1; } } }\n"}, {"b.qms", "module a { level \"b::c\" { y = 1; } }\n"}},
         {"a.qms: level c [x y ] [] [] []", "b.qms: "},
         {}},
        {"ModulesKeepTheirOwnGroups",
         {{"a.qms", "module m { level hall { a = 1; } }\nlevel hall { a = 1; }\n"}},
         {"a.qms: level hall [a ] [] [] []", "a.qms: level hall [a ] [] [] []"},
         {}},
    };
    for (const MergeCase& c : cases) {
        // Parsed anew for each case, because collect changes the modules in place.
        ParsedSources parsed(c.sources);
        const Result<std::vector<core::SourceWarning>> result = levels::collect(parsed.arena(), parsed.modules);
        // A clash is a warning and not an error, so even the cases with refused pieces must
        // succeed. This also guards the use of *result below.
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(describeAll(parsed.modules), c.blocks) << c.name;
        // Order counts here: groups report in the order their keys were first met, so "second"
        // comes before "first" when b.qms declares it first.
        EXPECT_EQ(warningLines(*result), c.warnings) << c.name;
    }
}

TEST(LevelsCollect, ASinglePieceKeepsItsArrays)
{
    // "other" is written in two files and gets folded, while "hall" is a lone block beside it in
    // the same declaration. That shows what happens to a block that merely shares a module with a
    // fold.
    ParsedSources parsed({{"a.qms", "level hall { music = \"a\"; }\nlevel other { }\n"},
                          {"b.qms", "level other { light = 1; }\n"}});
    // The addresses are taken before collect runs, because it may replace these arrays and the old
    // ones could then no longer be reached through the module.
    const Decl* const decls = parsed.modules[0]->decls.items;
    const Block* const blocks = parsed.modules[0]->decls[0].blocks.items;
    const BlockField* const fields = blocks[0].assignments.items;
    ParsedSources single({{"a.qms", "level hall { music = \"a\"; }\n"}});
    const Decl* const singleDecls = single.modules[0]->decls.items;
    const Block* const singleBlocks = single.modules[0]->decls[0].blocks.items;

    ASSERT_TRUE(levels::collect(single.arena(), single.modules).ok());
    // With nothing to fold, the module must keep the very same arrays, so equal addresses are
    // required and not just equal contents.
    EXPECT_EQ(single.modules[0]->decls.items, singleDecls);
    EXPECT_EQ(single.modules[0]->decls[0].blocks.items, singleBlocks);

    ASSERT_TRUE(levels::collect(parsed.arena(), parsed.modules).ok());
    // The folded group's module gets new arrays; the lone block's fields are the parse tree's.
    EXPECT_NE(parsed.modules[0]->decls.items, decls);
    // The block itself now sits in a new array, but it still points at its original fields. The
    // parse tree's memory must therefore outlive the collected modules.
    EXPECT_EQ(parsed.modules[0]->decls[0].blocks[0].assignments.items, fields);
}

TEST(LevelsCollect, RunningOutOfMemoryIsTheOnlyFailure)
{
    ParsedSources parsed({{"a.qms", "level hall { a = 1; }\n"}, {"b.qms", "level hall { b = 1; }\n"}});
    // This memory resource refuses every allocation by throwing std::bad_alloc. The failure must
    // come back as an error value and not as an exception. The two sources share a key, so there
    // is a fold that needs memory.
    EXPECT_EQ(levels::collect(*std::pmr::null_memory_resource(), parsed.modules).error(), Error::OutOfMemory);
}

// The key is the kind, a space, the owner, "::" and the name, with case kept. That is why "Level
// hall" and "level hall" fall into different groups.
TEST(BlockKeyText, KindOwnerAndNameUnchanged)
{
    std::pmr::monotonic_buffer_resource arena;
    EXPECT_EQ(*blocks::keyText(arena, "Level", "Town", "Hall"), "Level Town::Hall");
    // The separator stays even when the owner is empty, so a level outside any module has a key
    // that starts its path with "::".
    EXPECT_EQ(*blocks::keyText(arena, "level", "", "hall"), "level ::hall");
    EXPECT_EQ(blocks::keyText(*std::pmr::null_memory_resource(), "a", "b", "c").error(), Error::OutOfMemory);
}

} // namespace
} // namespace qm
