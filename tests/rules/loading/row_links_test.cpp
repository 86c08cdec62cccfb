// Row links: the rows that data-block fields carry, printed as made rows, and
// the warnings for fields of the wrong form.
#include "platform/log.h"
#include "rules/loading/row_links.h"
#include "script/front/parser.h"
#include "script/front/value_printer.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>
#include <vector>

namespace qm {
namespace {

// Parses a source, links the rows carried by its blocks' fields, and prints the made rows one to a
// line beside the captured warnings. For each top-level block, link first handles the block's own
// fields and then its nested blocks; both append to one pending list, whose order becomes the
// order of the printed lines. The last test skips the parser and chains blocks by hand.
struct Linked {
    std::string rows;  // one made row a line
    std::vector<std::string> warnings;
};

Linked link(std::string_view source)
{
    log::Capture capture;
    // Holds the parsed module and is handed to the linking calls, so it has to live until the
    // pending rows are printed.
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    Result<Module*> module = parseModule(arena, source, "links.qms", diagnostic);
    EXPECT_TRUE(module.ok()) << diagnostic.message << " at " << diagnostic.line;
    Linked out;
    // EXPECT does not leave the function, so this return keeps a failed parse from being
    // dereferenced below.
    if (!module) return out;
    std::vector<Expr*> pending;
    for (const Decl& decl : (*module)->decls)
        for (const Block& block : decl.blocks) {
            EXPECT_TRUE(rows::linkBlockFields(arena, decl.modulePath, block, pending, false).ok());
            // Nested blocks are linked without the module path, which is why squad is keyed as
            // "squad" and soldier as enemies::soldier.
            EXPECT_TRUE(rows::linkNestedBlocks(arena, block.children, pending).ok());
        }
    for (const Expr* row : pending) {
        StringWriter writer(out.rows);
        EXPECT_TRUE(writer.write(row->call.name).ok());
        EXPECT_TRUE(syntax::printArgs(writer, row->call.args, row->call.named).ok());
        out.rows += "\n";
    }
    out.warnings = capture.lines();
    return out;
}

// Rows of one block come in a fixed order, not that of its fields: the harbour's GridFloor
// precedes its DistrictMusic, written first. Just the literal true makes a WdelayHero row, so
// ann's extra_wait = 1 gives none. A wrong list item is reported while its neighbours are kept,
// and report_icon on a weapon gives nothing.
TEST(RowLinks, FieldsBecomeRowsKeyedByTheirBlock)
{
    const Linked linked = link(R"(
module enemies {
    fighter soldier {
        report_icon = "skull";
        strikes = [MonsterAttack(weapon = "claw"), 3];
        extra_wait = true;
        fighter squad { report_icon = "small"; hidden_weapons = "x"; abilities = Abilities(fly = 1); }
    }
    hero ann { strikes = monsterattack(weapon = "x"); extra_wait = 1; chatter = []; }
    level harbour { music = "theme"; grid_floor = 2; }
    weapon axe { report_icon = "no"; Report_Icon = "no"; class = soldiers; class_rules = WeaponClass(effect = "sleep"); }
    fighter grunt { battle_class = "soldiers"; class_ai = AiProfile(plan = 1); extra_wait = false; }
    fighter brute { battle_class = 2; class_ai = AiProfile(plan = 2); }
}
weapon sword { class_rules = WeaponClass(effect = "sleep"); flags = WeaponFlags(two_handed = true); }
game main { states = [StateEffect(effect = sleep)]; }
)");
    // The top level of a source comes before the modules written in it.
    EXPECT_EQ(linked.rows,
              "WeaponFlags(weapon = ~w\"sword\", two_handed = true)\n"
              "StateEffect(effect = sleep)\n"
              "KillIcon(fighter = ~c\"enemies::soldier\", icon = \"skull\")\n"
              "WdelayHero(hero = ~c\"enemies::soldier\")\n"
              "MonsterAttack(fighter = ~c\"enemies::soldier\", weapon = \"claw\")\n"
              "KillIcon(fighter = \"squad\", icon = \"small\")\n"
              "Abilities(fighter = \"squad\", fly = 1)\n"
              "MonsterAttack(fighter = ~c\"enemies::ann\", weapon = \"x\")\n"
              "GridFloor(level = \"harbour\", z = 2)\n"
              "DistrictMusic(level = \"harbour\", track = \"theme\")\n"
              "WeaponClass(name = \"soldiers\", effect = \"sleep\")\n"
              "AiProfile(class_name = \"soldiers\", plan = 1)\n"
              "AiProfile(class_name = 2, plan = 2)\n");
    EXPECT_EQ(linked.warnings,
              (std::vector<std::string>{"warning: weapon sword: class_rules needs its own class",
                                        "warning: fighter soldier: strikes: expected MonsterAttack(\xE2\x80\xA6)"}));
}

TEST(RowLinks, ControlBytesOfNamesReachTheLogEscaped)
{
    // The literal is split because a hex escape takes in every hex digit after it, and the b would
    // become part of the number.
    const Linked linked = link("weapon \"a\x1b" "b\" { class_rules = WeaponClass(); }\n");
    ASSERT_EQ(linked.warnings.size(), 1u);
    EXPECT_EQ(linked.warnings[0], "warning: weapon a\\x1bb: class_rules needs its own class");
}

TEST(RowLinks, TheNestedWalkStopsAtTheParsersDepth)
{
    std::pmr::monotonic_buffer_resource arena;
    // Sized once and not resized after, since each block's children point at the next element.
    std::vector<Block> blocks(100'000);
    Expr icon;
    icon.literal.value = Value::ofString("i");
    BlockField field{"report_icon", &icon, 0, 0};
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].kind = "fighter";
        blocks[i].name = "f";
        blocks[i].assignments = {&field, 1};
        if (i + 1 < blocks.size()) blocks[i].children = {&blocks[i + 1], 1};
    }
    std::vector<Expr*> pending;
    ASSERT_TRUE(rows::linkNestedBlocks(arena, blocks[0].children, pending).ok());
    // Each visited block adds one icon row, so the walk covered blocks 1 to 256 and then ended
    // without an error.
    EXPECT_EQ(pending.size(), 256u);
}

} // namespace
} // namespace qm
