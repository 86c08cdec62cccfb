// Item rows (actions, medicines) and the lookup kinds of single fighters
// (side flags, hidden weapons, idle chatter).
#include "rules/rules_harness.h"

namespace qm {
namespace {

using testing::refText;
using testing::expectStored;
using Case = testing::RowCase;

// Checks rows for item actions and medicines, then the small per-fighter rows: characters, hidden
// weapons and idle chatter. refListText prints a list of ids and a list of names side by side, and
// the medicine and hidden-weapon printers share it. Each test flattens stored rows with a lambda
// and lets expectStored compare them with the text of the case.
template <class Ids, class Names>
std::string refListText(const Ids& ids, const Names& names)
{
    std::string out = "[";
    for (const int32_t id : ids) out += std::to_string(id) + " ";
    out += "|";
    // The dot after each name keeps empty names visible: [3, "p"] prints as [3 0 | . p.], where
    // the lone dot is the empty name beside id 3.
    for (const std::string_view name : names) out += " " + std::string(name) + ".";
    return out + "]";
}

TEST(ItemRows, ActionRows)
{
    // The label is printed even when empty, which leaves two spaces in "t0  walk".
    const auto print = [](const rows::ActionRow& row) {
        return std::string(row.name) + " k" + std::to_string(row.kind) + " #" + std::to_string(row.classicId) + " t" +
               std::to_string(row.text) + " " + std::string(row.label) + (row.autoOpen ? " open" : "") +
               (row.onExit ? " exit" : "") + (row.walkClick ? " walk" : "");
    };
    // kind takes a word, quoted or bare, but not its number: take is stored as 1, explore as 2,
    // and a row without kind has 0. A second row for "a" adds to the first, so label and auto_open
    // remain.
    const Case cases[] = {
        {R"(Action(name = "a", kind = explore))", "ok: a k2 #0 t0 ;"},
        {R"(Action(name = "a", kind = heal))", "e7:"},
        {R"(Action(name = "a", kind = "take"))", "ok: a k1 #0 t0 ;"},
        {R"(Action(name = "a", kind = 1))", "e15:"},
        {"Action(kind = take)", "e2:"},
        {R"(Action(name = "a", walk_click = 2))", "ok: a k0 #0 t0  walk;"},
        {R"(Action(name = "a", text = "t"))", "e13:"},
        {R"(Action(name = "a", label = "L", auto_open = true); Action(name = "a", on_exit = 1, classic_id = 3))",
         "ok: a k0 #3 t0 L open exit;"},
    };
    expectStored<rows::ActionRow>(cases, print);
}

TEST(ItemRows, MedicineRows)
{
    const auto print = [](const rows::MedicineRow& row) {
        return refText(row.item) + " k" + std::to_string(row.kind) + " " + refListText(row.randomIds, row.randomNames);
    };
    // A list that mixes ids and names fills both lists in step, with 0 or an empty name as filler;
    // with ids only, the names stay empty. Text such as "5 6" is split into ids. random_class sets
    // the names without touching ids already stored, but does not replace the required item.
    const Case cases[] = {
        {R"(Medicine(item = 4, kind = wake, random = [3, "p"]))", "ok: #4 k4 [3 0 | . p.];"},
        {R"(Medicine(item = "x", kind = plain))", "e7:"},
        {R"(Medicine(item = "x", random = list(3, 4)))", "ok: x#0 k0 [3 4 |];"},
        {R"(Medicine(item = "x", random = "5 6"); Medicine(item = "X", random_class = ["a", "b"]))",
         "ok: X#0 k0 [5 6 | a. b.];"},
        {R"(Medicine(item = "x", random_class = "a"))", "e14:"},
        {R"(Medicine(item = "x", random_class = [1]))", "e15:"},
        {R"(Medicine(item = "x", random = [1.5]))", "e13:"},
        {R"(Medicine(item = "x", random = "1;2"))", "e12:"},
        {R"(Medicine(item_class = "x"))", "e2:"},
        {R"(Medicine(item = "x"))", "ok: x#0 k0 [|];"},
    };
    expectStored<rows::MedicineRow>(cases, print);
}

TEST(FighterRows, CharacterHiddenWeaponsAndChatter)
{
    const auto character = [](const rows::CharacterRow& row) {
        return refText(row.fighter) + (row.asHero ? " hero" : "") + (row.asEnemy ? " enemy" : "");
    };
    // An empty Character row is accepted and prints as #0. The marks add up across rows, and a
    // whole number such as 1 will do for true, but 1.0 will not.
    const Case characterCases[] = {
        {"Character()", "ok: #0;"},
        {R"(Character(fighter = "f", as_hero = 1); Character(fighter = "F", as_enemy = true))", "ok: F#0 hero enemy;"},
        {"Character(as_hero = 1.0)", "e13:"},
    };
    expectStored<rows::CharacterRow>(characterCases, character);

    const auto hidden = [](const rows::HiddenWeaponsRow& row) {
        return refText(row.hero) + " " + refListText(row.weaponIds, row.weaponNames);
    };
    // weapons must be present when the row is first made, though it may be the empty list [];
    // after that, weapons_class can be set alone. A bracketed list may mix ids and names, while
    // list(5, "w") is refused with e13. Negative ids are kept.
    const Case hiddenCases[] = {
        {R"(HiddenWeapons(hero = "h", weapons = [5, "w", -2]))", "ok: h#0 [5 0 -2 | . w. .];"},
        {R"(HiddenWeapons(hero = "h", weapons = list(5, "w")))", "e13:"},
        {R"(HiddenWeapons(hero = "h", weapons = "1, 2 3"))", "ok: h#0 [1 2 3 |];"},
        {R"(HiddenWeapons(hero = "h", weapons_class = ["a"]))", "e2:"},
        {R"(HiddenWeapons(hero = "h", weapons = [1]); HiddenWeapons(hero = "h", weapons_class = ["a"]))",
         "ok: h#0 [1 | a.];"},
        {R"(HiddenWeapons(hero = "h", hero = 3, weapons = []))", "ok: #3 [|];"},
        {"HiddenWeapons()", "e2:"},
    };
    expectStored<rows::HiddenWeaponsRow>(hiddenCases, hidden);

    const auto chatter = [](const rows::IdleChatterRow& row) {
        return refText(row.hero) + " " + std::string(row.dialog) + " " + std::string(row.anim);
    };
    // hero and dialog are both required for a new row, and hero_class does not count as hero. The
    // anim can follow in a later row for the same hero, which keeps its dialog.
    const Case chatterCases[] = {
        {R"(IdleChatter(hero_class = "b", dialog = "d"))", "e2:"},
        {R"(IdleChatter(hero = "h"))", "e2:"},
        {R"(IdleChatter(hero = "h", dialog = "d"); IdleChatter(hero = "h", anim = "yawn"))", "ok: h#0 d yawn;"},
        {"IdleChatter()", "e2:"},
    };
    expectStored<rows::IdleChatterRow>(chatterCases, chatter);
}

} // namespace
} // namespace qm
