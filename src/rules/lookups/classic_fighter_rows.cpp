// The classic fighter and hero rows: armour and resistances, kill icons, the
// glow of one monster, idle chatter, hidden weapons, the healer's bonus and
// the medicines.
#include "rules/lookups/classic_table_parts.h"
#include "rules/reader/enum_words.h"

#include <array>

namespace qm::rules::classic_rows {
namespace {

using rows::kResistanceWords;
using rows::wordValue;

// `words`: resistance words separated by single blanks.
consteval rows::ResistRow resist(uint32_t fighter, int32_t armor, std::string_view words)
{
    // As the function is consteval, the word list is worked through while compiling and the table
    // holds only the finished cells.
    rows::ResistRow row;
    row.fighter = id(fighter);
    row.armor = armor;
    while (!words.empty()) {
        const size_t end = words.find(' ');
        // Word values count from 1 and cells from 0, hence the minus one. For "fire energy" the
        // first pass takes "fire" and leaves "energy"; the second finds no blank, so substr takes
        // the whole rest. Two blanks in a row would pass an empty word to wordValue.
        row.resist[wordValue(kResistanceWords, words.substr(0, end)) - 1] = 1;
        // The last word needs its own case: npos + 1 wraps to 0, so substr would return the same
        // text again and the loop would never end.
        words = end == std::string_view::npos ? std::string_view{} : words.substr(end + 1);
    }
    return row;
}

// Both lists are written out by hand, so a word added to kResistanceWords takes effect in them
// only when it is added here as well.
constexpr std::string_view kAllButTranq = "fire electricity attract energy freeze gas flammable";
constexpr std::string_view kAll = "fire electricity attract energy freeze tranq gas flammable";

// Their positions are the row cells of the classic rules' row flags.
constexpr auto kResists = std::to_array<rows::ResistRow>({
    resist(125, -2, "attract tranq gas"),
    resist(105, -2, "fire"),
    resist(107, -3, ""),
    resist(124, -3, "electricity attract energy freeze gas flammable"),
    resist(101, -2, ""),
    resist(113, -2, "attract gas"),
    resist(114, -1, "attract"),
    resist(131, -3, "attract energy tranq"),
    resist(122, -3, "attract energy tranq"),
    resist(118, -2, ""),
    resist(128, -2, "gas"),
    resist(108, -1, "energy"),
    resist(138, -3, "attract energy tranq gas"),
    resist(120, -2, kAll),
    resist(100, -2, "fire energy"),
    resist(115, -2, "attract"),
    resist(116, -1, "attract"),
    resist(129, -2, "attract tranq"),
    resist(135, -2, "attract tranq"),
    resist(137, -2, "attract tranq"),
    resist(119, -2, "attract energy tranq"),
    resist(139, -2, "fire attract freeze tranq gas"),
    resist(130, -2, "electricity energy"),
    resist(121, -1, "fire freeze gas flammable"),
    resist(132, -3, "fire attract"),
    resist(106, -1, "electricity"),
    resist(126, -3, "energy freeze tranq"),
    resist(136, -3, "attract freeze gas flammable"),
    resist(117, -2, ""),
    resist(109, -1, "electricity"),
    resist(123, -3, "fire electricity flammable"),
    resist(110, -2, kAllButTranq),
    resist(102, -1, ""),
    resist(133, -3, "attract tranq gas"),
    resist(127, -2, "fire attract energy"),
});
// Guards the number of rows only. Two swapped rows would pass, although their positions carry
// meaning.
static_assert(kResists.size() == 35);

// The icons are the classic kill-icon set's pictures, named after each
// fighter; those names are not known here (placeholders). Fighters 129 and
// 135 share one.
constexpr auto kKillIcons = std::to_array<rows::KillIconRow>({
    {id(125), "placeholder_kill_125", {}}, {id(105), "placeholder_kill_105", {}},
    {id(107), "placeholder_kill_107", {}}, {id(124), "placeholder_kill_124", {}},
    {id(101), "placeholder_kill_101", {}}, {id(113), "placeholder_kill_113", {}},
    {id(131), "placeholder_kill_131", {}}, {id(122), "placeholder_kill_122", {}},
    {id(118), "placeholder_kill_118", {}}, {id(128), "placeholder_kill_128", {}},
    {id(108), "placeholder_kill_108", {}}, {id(138), "placeholder_kill_138", {}},
    {id(120), "placeholder_kill_120", {}}, {id(100), "placeholder_kill_100", {}},
    {id(115), "placeholder_kill_115", {}}, {id(116), "placeholder_kill_116", {}},
    {id(129), "placeholder_kill_129", {}}, {id(135), "placeholder_kill_129", {}},
    {id(137), "placeholder_kill_137", {}}, {id(119), "placeholder_kill_119", {}},
    {id(139), "placeholder_kill_139", {}}, {id(130), "placeholder_kill_130", {}},
    {id(121), "placeholder_kill_121", {}}, {id(132), "placeholder_kill_132", {}},
    {id(106), "placeholder_kill_106", {}}, {id(126), "placeholder_kill_126", {}},
    {id(136), "placeholder_kill_136", {}}, {id(109), "placeholder_kill_109", {}},
    {id(123), "placeholder_kill_123", {}}, {id(110), "placeholder_kill_110", {}},
    {id(102), "placeholder_kill_102", {}}, {id(133), "placeholder_kill_133", {}},
    {id(127), "placeholder_kill_127", {}}, {id(114), "placeholder_kill_114", {}},
    {id(27), "placeholder_kill_27", {}},   {id(141), "placeholder_kill_141", {}},
    {id(25), "placeholder_kill_25", {}},   {id(28), "placeholder_kill_28", {}},
    {id(142), "placeholder_kill_142", {}},
});
// There are 39 rows but 38 pictures, because of the shared one. The fighters are not quite those
// of the resistance table: 117 has a row only there, and 25, 27, 28, 141 and 142 only here.
static_assert(kKillIcons.size() == 39);

// Sets the fighter alone; the look of the glow is whatever the row type's defaults say.
constexpr rows::GlowRow glow(uint32_t fighter)
{
    rows::GlowRow row;
    row.fighter = id(fighter);
    return row;
}

constexpr auto kGlows = std::to_array<rows::GlowRow>({glow(138)});

// Each hero's first idle dialogue of the classic data, "idle_", two letters
// for the hero and "_01.dlg"; the letters are not known here (placeholders).
constexpr auto kIdleChatter = std::to_array<rows::IdleChatterRow>({
    {id(20), "placeholder_idle_20_01.dlg", {}},
    {id(21), "placeholder_idle_21_01.dlg", "medicine"},
    {id(22), "placeholder_idle_22_01.dlg", {}},
});

// Not in ascending order (1037 stands between 1026 and 1028), so it must not be searched as a
// sorted list.
constexpr auto kHiddenFromHero29 = std::to_array<int32_t>({34, 98, 1022, 1023, 1024, 1025, 1026, 1037, 1028, 1029});
// The list of hero 29 without 98 and 1023; a weapon to be hidden from both heroes has to be added
// to both lists.
constexpr auto kHiddenFromHero24 = std::to_array<int32_t>({34, 1022, 1024, 1025, 1026, 1037, 1028, 1029});

constexpr auto kHiddenWeapons = std::to_array<rows::HiddenWeaponsRow>({
    {id(29), kHiddenFromHero29, {}},
    {id(24), kHiddenFromHero24, {}},
});

// Filled by position, so a member added to the middle of the row type would shift these numbers.
constexpr auto kHealBonuses = std::to_array<rows::HealBonusRow>({{id(24), 15, 0, 0, 0}});

// A named constant because medicine() takes it as a span, which does not own its elements; the
// array has to outlast the row. Item 1049, which uses the list, is not in it, so a pick cannot
// lead back to that item.
constexpr auto kRandomMedicines = std::to_array<int32_t>({1045, 1047, 1044, 1043});

// Turns the kind's word into its number while compiling, so the row carries no text to look up
// later. `random` stays empty except for the "heal" item.
consteval rows::MedicineRow medicine(uint32_t item, std::string_view kind, std::span<const int32_t> random = {})
{
    return {id(item), wordValue(rows::kMedicineKindWords, kind), random, {}};
}

constexpr auto kMedicines = std::to_array<rows::MedicineRow>({
    medicine(1043, "rage"),
    medicine(83, "calm"),
    medicine(1044, "ungas"),
    medicine(1047, "wake"),
    medicine(1049, "heal", kRandomMedicines),
});

} // namespace

// Each kind of row is handed over as a whole table under its own type, so a new table in this file
// also needs a line here to take effect.
void putFighterRows(rows::RowTables& tables)
{
    tables.set<rows::ResistRow>(kResists);
    tables.set<rows::KillIconRow>(kKillIcons);
    tables.set<rows::GlowRow>(kGlows);
    tables.set<rows::IdleChatterRow>(kIdleChatter);
    tables.set<rows::HiddenWeaponsRow>(kHiddenWeapons);
    tables.set<rows::HealBonusRow>(kHealBonuses);
    tables.set<rows::MedicineRow>(kMedicines);
}

} // namespace qm::rules::classic_rows
