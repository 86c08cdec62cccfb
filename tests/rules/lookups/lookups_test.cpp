// The row lookups: key priority, the four memoised records, the memo's
// version rule and entity resolution, the flag cells, the attack row of a
// fighter and weapon, and the weapon class number by name.
#include "published_rows.h"

#include "rules/lookups/attack_row.h"
#include "rules/lookups/lookups.h"
#include "rules/lookups/row_flags.h"
#include "rules/lookups/row_priority.h"
#include "rules/lookups/weapon_class_number.h"

#include <random>

namespace qm {
namespace {

using rules::RowKey;
using testing::PublishedRows;

// Checks how a rule row is chosen for an entity known by class name, own name and classic id, and
// what is built on that choice. Most tests publish rows written as text into a RulesState, then
// query it with a RowKey; the catalogue's same-as links let one name match another. The records
// found are memoised in the state, so a test that changes the catalogue after publication resets
// the memo before it looks anything up. The flag cells live outside the state, in a RowFlags that
// each test owns. Classic tables are global and are swapped for the length of one scope.
TEST(RowLookups, KeyPriority)
{
    testing::TestCatalogue catalogue;
    catalogue.sameAs["grunt"] = "soldier";
    catalogue.sameAs["Grunt2"] = "SOLDIER";
    struct Case {
        std::string_view rowName;
        uint32_t rowId;
        RowKey key;
        int priority;
    };
    // The ranks are 3 for the own name, 2 for the class name, directly or through a same-as link,
    // 1 for the classic id and 0 for no match. Names compare without regard to case.
    const Case cases[] = {
        {"", 7, {"soldier", "bob", 7}, 1},
        {"", 7, {"soldier", "bob", 8}, 0},
        {"BOB", 0, {"soldier", "bob", 7}, 3},
        {"Soldier", 0, {"soldier", "bob", 7}, 2},
        {"grunt", 0, {"soldier", "bob", 7}, 2},   // the row's name copies the class
        {"soldier", 0, {"Grunt2", "", 7}, 2},     // the class copies the row's name
        {"grunt", 0, {"", "bob", 7}, 0},          // no class name: only own name and id
        {"bob", 0, {"", "bob", 7}, 3},
        {"archer", 7, {"soldier", "bob", 7}, 0},  // a named row never matches by id
        {"bob", 7, {"", "", 7}, 0},               // classic keys carry ids alone: named rows never match
        {"", 0, {"", "", 0}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::keyPriority(c.rowName, c.rowId, c.key, catalogue), c.priority) << c.rowName;
}

TEST(RowLookups, BestRowAndRecords)
{
    // Several tables mix rows keyed by own name, class name, same-as name and id, so the lookups
    // below have to rank them and not just find one.
    PublishedRows published(R"(
        HealBonus(healer = "soldier", pct = 1);
        HealBonus(healer = "bob", pct = 5, walk = -1);
        HealBonus(healer = "grunt", pct = 9);
        HealBonus(healer = 3, pct = 2);
        IdleChatter(hero = "grunt", dialog = "d");
        MonsterAttack(fighter = 3, anim = "a", hit_delay = 1);
        WdelayHero(hero = "bob");
        Resist(fighter = "soldier", armor = 4);
        KillIcon(fighter = 3, icon = "skull");
        FxAs(weapon = 20, as = 0);
        FxAs(weapon = "gun", as = 44);
        FxAs(weapon = 22, as = -1);
        WeaponSound(weapon = 20, sound = "pew");
        SkillIcon(weapon = 20, icon = "gun_icon");
        WeaponSound(weapon = "gun", sound = "bang");
        WeaponFlags(weapon = 0, weapon_class = "rifle", shock = 1);
        Medicine(item = 30, kind = wake, random = [1, "x"]);
    )");
    auto& state = published.state;
    published.catalogue.sameAs["grunt"] = "soldier";
    published.catalogue.texts[3] = "Soldier";
    // The same-as link and the text were added after publication; the reset makes sure that no
    // record resolved without them is used.
    state.resetMemo();

    // Four HealBonus rows match this key: soldier and grunt with rank 2, bob with 3 and id 3 with
    // 1. Bob's own row wins, although it is neither first nor last.
    const rules::FighterRows bob = rules::fighterRows(state, {"soldier", "bob", 3});
    EXPECT_EQ(bob.pct, 5);   // own name over the earlier class row
    EXPECT_EQ(bob.walk, -1); // signed end to end
    EXPECT_EQ(bob.displayText, "Soldier");
    ASSERT_NE(bob.chatter, nullptr);  // by the same-as name
    EXPECT_EQ(bob.chatter->dialog, "d");
    EXPECT_TRUE(bob.hasAttackRow);
    EXPECT_TRUE(bob.hasWaitRow);
    const rules::FighterRows other = rules::fighterRows(state, {"soldier", "tom", 3});
    EXPECT_EQ(other.pct, 1);  // of two class rows (by name, by same-as name) the first
    EXPECT_FALSE(other.hasWaitRow);
    const rules::FighterRows byId = rules::fighterRows(state, {"", "", 3});
    EXPECT_EQ(byId.pct, 2);
    // The chatter row is named grunt, and a key without a class name has nothing to link to it.
    EXPECT_EQ(byId.chatter, nullptr);
    const rules::FighterRows none = rules::fighterRows(state, {"", "", 4});
    EXPECT_EQ(none.pct, 0);
    EXPECT_FALSE(none.hasAttackRow);

    // The parts of a record are chosen separately: here the resist row matches by class name and
    // the kill icon by id 3.
    const rules::ObjectRows object = rules::objectRows(state, {"soldier", "", 3});
    ASSERT_NE(object.resist, nullptr);
    EXPECT_EQ(object.resist->armor, 4);
    EXPECT_EQ(object.killIcon, "skull");

    const rules::WeaponRows pistol = rules::weaponRows(state, {"", "", 20});
    EXPECT_EQ(pistol.effectId, 20);     // as 0 keeps the key's id
    EXPECT_EQ(rules::weaponRows(state, {"", "", 22}).effectId, -1);  // signed end to end
    EXPECT_EQ(pistol.sound, "");        // a sound row keyed by id gives no sound
    EXPECT_EQ(pistol.skillIcon, "gun_icon");
    const rules::WeaponRows gun = rules::weaponRows(state, {"rifle", "gun", 21});
    EXPECT_EQ(gun.effectId, 44);
    EXPECT_EQ(gun.sound, "bang");
    // The flag row has weapon id 0 and matches through its weapon_class, which equals the key's
    // class name rifle.
    EXPECT_TRUE(gun.shock);
    EXPECT_EQ(rules::weaponFlagsRow(state, {"rifle", "", 0})->shock, true);
    EXPECT_EQ(rules::weaponFlagsRow(state, {"", "", 5}), nullptr);

    const rules::ItemRows item = rules::itemRows(state, {"", "", 30});
    EXPECT_EQ(item.medicine.kind, 4);
    // The list in the source mixes an id and a name, yet each entry takes a place in randomNames,
    // so the size is 2.
    EXPECT_EQ(item.medicine.randomNames.size(), 2u);
    const rules::ItemRows plain = rules::itemRows(state, {"", "", 31});
    // Without a matching row the result is a default row that carries the key's id, so callers
    // need not handle a missing one.
    EXPECT_EQ(plain.medicine.item.id, 31u);
    EXPECT_TRUE(plain.medicine.randomIds.empty());

    const rows::HealBonusRow bonus = rules::healBonusRow(state, {"", "nobody", 9});
    // The single-row lookup also fills in the id on a miss, and the bonus stays 0.
    EXPECT_EQ(bonus.healer.id, 9u);
    EXPECT_EQ(bonus.pct, 0);
}

TEST(RowLookups, MemoHoldsUntilTheVersionChanges)
{
    PublishedRows published(R"(HealBonus(healer = "bob", pct = 5);)");
    auto& state = published.state;
    const RowKey key{"soldier", "BOB", 1};
    const rules::FighterRows first = rules::fighterRows(state, key);
    // The computed count tells a memo hit from a fresh resolution, which the returned values alone
    // could not show.
    const rules::LookupCounts before = rules::lookupCounts(state);
    // Same entity, different letter case: it has to hit the memo entry made for the first key.
    const rules::FighterRows again = rules::fighterRows(state, {"SOLDIER", "bob", 1});
    EXPECT_EQ(again.pct, first.pct);
    EXPECT_EQ(again.key.ownName, "BOB");  // the memo's key
    EXPECT_EQ(rules::lookupCounts(state).computed, before.computed);

    // The second set is built only to obtain other tables; these are then published into the first
    // state, which changes its version.
    PublishedRows changed(R"(HealBonus(healer = "bob", pct = 8);)");
    ASSERT_TRUE(state.publishLookup(changed.store.lookupTables()).ok());
    EXPECT_EQ(rules::fighterRows(state, key).pct, 8);
    // Exactly one more computation: the old entry was not reused, and the lookup resolved just the
    // record asked for.
    EXPECT_EQ(rules::lookupCounts(state).computed, before.computed + 1);
}

TEST(RowLookups, ResetMemoResolvesEveryEntityOfTheFourKinds)
{
    using Kind = rules::EntityEntry::Kind;
    PublishedRows published(R"(HealBonus(healer = "bob", pct = 5);)");
    // Six entities, of which the door has kind None and gets no record, so five are resolved.
    published.catalogue.table = {
        {"soldier", "bob", 1, Kind::Fighter}, {"crate", "", 2, Kind::Object}, {"gun", "", 3, Kind::Weapon},
        {"pill", "", 4, Kind::Item},          {"door", "", 5, Kind::None},    {"soldier", "tom", 6, Kind::Fighter},
    };
    auto& state = published.state;
    (void)rules::fighterRows(state, {});  // the first lookup after publication resets once
    // Taken after the first lookup, so that its own reset does not count in the differences below.
    const rules::LookupCounts before = rules::lookupCounts(state);
    state.resetMemo();
    const rules::LookupCounts after = rules::lookupCounts(state);
    EXPECT_EQ(after.lookups - before.lookups, 5u);
    EXPECT_EQ(after.computed - before.computed, 5u);
    EXPECT_EQ(rules::fighterRows(state, {"soldier", "bob", 1}).pct, 5);
    EXPECT_EQ(rules::lookupCounts(state).computed, after.computed);  // resolved ahead
}

TEST(RowLookups, IndexAnswersLikeTheScan)
{
    // A fixed seed gives the same number sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // The list is chosen to collide: the empty name appears twice to make rows keyed by id common,
    // "a" and "A" differ only in case, and two names have same-as links.
    const std::string_view names[] = {"", "", "a", "A", "b", "c", "grunt", "Soldier"};
    testing::TestCatalogue catalogue;
    catalogue.sameAs["grunt"] = "soldier";
    catalogue.sameAs["c"] = "B";
    for (int round = 0; round < 200; ++round) {
        // Sizes run from 0 to 11, so empty tables are covered as well.
        std::vector<rows::HealBonusRow> table(random() % 12);
        // With only three ids and eight name slots, duplicate keys and ties are frequent, which
        // tests that the index breaks ties as the scan does.
        for (rows::HealBonusRow& row : table) row.healer = {names[random() % 8], static_cast<uint32_t>(random() % 3)};
        rules::RowIndex index;
        // The index is built once the rows are complete; rows changed afterwards would need a new
        // build.
        index.build(std::span<const rows::HealBonusRow>(table), &rows::HealBonusRow::healer, catalogue);
        for (int probe = 0; probe < 20; ++probe) {
            const RowKey key{names[random() % 8], names[random() % 8], static_cast<uint32_t>(random() % 3)};
            // The plain scan is the reference: the index has to give the same answer for each of
            // the 20 probes in each round, ties and misses included.
            EXPECT_EQ(index.best(key, catalogue),
                      rules::bestRowScan(std::span<const rows::HealBonusRow>(table), &rows::HealBonusRow::healer, key,
                                         catalogue));
        }
    }
}

TEST(RowLookups, FlagCells)
{
    std::string source;
    // Row positions matter in this test: f0 to f35 take 0 to 35, ids 200 to 232 take 36 to 68, and
    // x and y come last at 69 and 70.
    for (int i = 0; i < 36; ++i) source += "Resist(fighter = \"f" + std::to_string(i) + "\");\n";
    for (int i = 0; i < 33; ++i) source += "Resist(fighter = " + std::to_string(200 + i) + ");\n";
    source += "Resist(fighter = \"x\"); Resist(fighter = \"y\");";
    PublishedRows published(source);
    auto& state = published.state;
    rules::RowFlags flags;

    // The first 35 rows, positions 0 to 34, have a fixed cell at their own position. Later rows
    // get an entry cell on first use, in the order they are asked for.
    EXPECT_EQ(rules::rowFlagCell(state, flags, {"f3", "", 0}), &flags.rowCells[3]);
    EXPECT_EQ(rules::rowFlagCell(state, flags, {"", "F34", 0}), &flags.rowCells[34]);
    EXPECT_EQ(rules::rowFlagCell(state, flags, {"f35", "", 0}), &flags.entryCells[0]);  // the 36th by the cache
    // Asking again must return the same cell and not use up another one.
    EXPECT_EQ(rules::rowFlagCell(state, flags, {"f35", "", 0}), &flags.entryCells[0]);
    // Two fighters of id 0 with different names: cells of their own.
    EXPECT_EQ(rules::rowFlagCell(state, flags, {"x", "", 0}), &flags.entryCells[1]);
    EXPECT_EQ(rules::rowFlagCell(state, flags, {"y", "", 0}), &flags.entryCells[2]);
    // An entity without a row gets no cell and takes none, as the count below confirms.
    EXPECT_EQ(rules::rowFlagCell(state, flags, {"nobody", "", 0}), nullptr);
    for (uint32_t i = 0; i < 29; ++i)
        EXPECT_EQ(rules::rowFlagCell(state, flags, {"", "", 200 + i}), &flags.entryCells[3 + i]);
    // Three cells for f35, x and y plus 29 for ids 200 to 228 make 32.
    EXPECT_EQ(flags.cachedCount, 32u);
    EXPECT_EQ(rules::rowFlagCell(state, flags, {"", "", 229}), nullptr);  // capped at 32
    // A full cache still answers for entities it already holds: id 210 was the eleventh id, so its
    // cell is 3 + 10 = 13.
    EXPECT_EQ(rules::rowFlagCell(state, flags, {"", "", 210}), &flags.entryCells[13]);

    // 0x8002 has bits 1 and 15 set. The flag number wraps at the 16 bits of a cell, so flag 17
    // reads bit 1.
    flags.rowCells[3] = 0x8002;
    EXPECT_EQ(rules::flagBit(state, flags, {"f3", "", 0}, 1), 1);
    EXPECT_EQ(rules::flagBit(state, flags, {"f3", "", 0}, 17), 1);
    EXPECT_EQ(rules::flagBit(state, flags, {"f3", "", 0}, 15), 1);
    EXPECT_EQ(rules::flagBit(state, flags, {"f3", "", 0}, 2), 0);
    // Without a cell the flag reads as 0.
    EXPECT_EQ(rules::flagBit(state, flags, {"nobody", "", 0}, 1), 0);
}

// Other rows in place of the built-in classic tables while it lives.
class ClassicTablesStandIn {
public:
    // Keeps the tables' address and the pointer that was in force before. The tables must outlive
    // this object, so a test declares them first.
    explicit ClassicTablesStandIn(const rows::RowTables& tables) : previous_(rules::setClassicTables(&tables)) {}
    // Restoring in the destructor also covers a test that leaves early through a failed assertion,
    // so later tests see the former tables again.
    ~ClassicTablesStandIn() { rules::setClassicTables(previous_); }
    ClassicTablesStandIn(const ClassicTablesStandIn&) = delete;
    ClassicTablesStandIn& operator=(const ClassicTablesStandIn&) = delete;

private:
    const rows::RowTables* previous_;
};

TEST(RowLookups, FlagCellsOfClassicRows)
{
    // Classic rows carry ids alone: 100 to 135, but the sixth repeats 103,
    // and the 36th is past the cells by position.
    std::vector<rows::ResistRow> resist(36);
    for (uint32_t i = 0; i < resist.size(); ++i) resist[i].fighter = {"", 100 + i};
    // Position 5 would have had id 105. Now 103 appears at positions 3 and 5, and no row has 105.
    resist[5].fighter.id = 103;
    rows::RowTables tables;
    // The slice points into the vector, which must not be resized while the tables are in use.
    tables.lists[static_cast<size_t>(rows::LookupSlot::Resist)] = {
        reinterpret_cast<const std::byte*>(resist.data()), static_cast<uint32_t>(resist.size())};
    const ClassicTablesStandIn standIn(tables);
    rules::RulesState state;
    ASSERT_FALSE(state.projectRules());
    rules::RowFlags flags;

    struct Case {
        RowKey key;
        const uint16_t* cell;
    };
    const Case cases[] = {
        {{"", "", 100}, &flags.rowCells[0]},
        {{"", "", 134}, &flags.rowCells[34]},
        {{"soldier", "bob", 107}, &flags.rowCells[7]},  // by the id alone
        {{"", "", 103}, &flags.rowCells[3]},            // the first row of the id
        {{"", "", 135}, &flags.entryCells[0]},          // the 36th by the cache
        {{"", "", 135}, &flags.entryCells[0]},
        {{"", "", 105}, nullptr},                       // no row has the id
        {{"f5", "", 0}, nullptr},
    };
    for (const Case& one : cases)
        EXPECT_EQ(rules::rowFlagCell(state, flags, one.key), one.cell)
            << one.key.className << "/" << one.key.ownName << "/" << one.key.classicId;
    // Both queries for id 135 share one cached cell; the rows with a fixed cell and the misses add
    // none.
    EXPECT_EQ(flags.cachedCount, 1u);

    // 0x0004 is bit 2, and flag 18 wraps to the same bit: 18 - 16 = 2.
    flags.rowCells[7] = 0x0004;
    EXPECT_EQ(rules::flagBit(state, flags, {"", "", 107}, 2), 1);
    EXPECT_EQ(rules::flagBit(state, flags, {"", "", 107}, 18), 1);
    EXPECT_EQ(rules::flagBit(state, flags, {"", "", 106}, 2), 0);

    // The engine's rules on while the classic rows are still in force (a
    // project loading): the rows match by id at the same positions.
    state.setProjectRules(true);
    EXPECT_EQ(rules::rowFlagCell(state, flags, {"soldier", "", 107}), &flags.rowCells[7]);
    EXPECT_EQ(rules::rowFlagCell(state, flags, {"", "", 105}), nullptr);
}

TEST(RowLookups, AttackRowOfFighterAndWeapon)
{
    PublishedRows published(R"(
        MonsterAttack(fighter = "soldier", anim = "general1", hit_delay = 1);
        MonsterAttack(fighter = "soldier", weapon = "rifle", anim = "class1", hit_delay = 1);
        MonsterAttack(fighter = "grunt", weapon = "RIFLE", anim = "class2", hit_delay = 1);
        MonsterAttack(fighter = "soldier", weapon = 21, anim = "id", hit_delay = 1);
        MonsterAttack(fighter = "bob", anim = "own", hit_delay = 1);
        MonsterAttack(fighter = "soldier", weapon = "gun", anim = "own_weapon", hit_delay = 1);
        MonsterAttack(fighter = "soldier", anim = "general2", hit_delay = 1);
        MonsterAttack(fighter = "soldier", weapon = "carbine", anim = "same_as", hit_delay = 1);
    )");
    published.catalogue.sameAs["carbine"] = "musket";
    published.catalogue.sameAs["grunt"] = "soldier";
    published.catalogue.sameAs["musket_class"] = "musket";
    const auto& state = published.state;
    // Returns the anim as a marker of which row won, or "none" when bestAttackRow gives null.
    const auto anim = [&](RowKey fighter, RowKey weapon) {
        const rows::MonsterAttackRow* row = rules::bestAttackRow(state, fighter, weapon);
        return row == nullptr ? std::string("none") : std::string(row->anim);
    };
    // A row scores four times the fighter's rank plus the weapon's rank. Both class1 and class2
    // reach 2 * 4 + 2 = 10, against 8 for the general rows.
    EXPECT_EQ(anim({"soldier", "tom", 1}, {"rifle", "", 22}), "class1");  // first of equal weapon-matched rows
    // The weapon's own name has rank 3, so 2 * 4 + 3 = 11 beats the 10 of the class rows.
    EXPECT_EQ(anim({"soldier", "tom", 1}, {"rifle", "gun", 22}), "own_weapon");
    EXPECT_EQ(anim({"soldier", "tom", 1}, {"", "", 21}), "id");
    // No weapon matches, which leaves general1 and general2 with 8 each. Here the later one wins,
    // the reverse of the tie rule for rows that match a weapon.
    EXPECT_EQ(anim({"soldier", "tom", 1}, {"axe", "", 5}), "general2");  // last of equal general rows
    EXPECT_EQ(anim({"soldier", "bob", 1}, {"rifle", "", 22}), "own");     // 3 * 4 + 0 over 2 * 4 + 2
    // Neither name is a link to the other; they match because both lead to musket.
    EXPECT_EQ(anim({"soldier", "tom", 1}, {"musket_class", "", 9}), "same_as");
    // A matching weapon is not enough: the fighter must match too.
    EXPECT_EQ(anim({"archer", "", 1}, {"rifle", "", 22}), "none");
}

TEST(RowLookups, WeaponClassNumberSearchesClassesThenPatterns)
{
    PublishedRows published(R"(
        Pattern(name = "sword", classic_id = 9);
        WeaponClass(name = "sword", classic_id = 4);
        Pattern(name = "bow", classic_id = 6);
    )");
    // The pattern row for sword comes first in the source, but the weapon class is searched first,
    // so the number is 4 and not 9.
    EXPECT_EQ(rules::weaponClassNumber(published.state, "SWORD"), 4u);
    EXPECT_EQ(rules::weaponClassNumber(published.state, "Bow"), 6u);
    // A name found in neither table gives no value, which differs from a number of 0.
    EXPECT_EQ(rules::weaponClassNumber(published.state, "axe"), std::nullopt);
}

} // namespace
} // namespace qm
