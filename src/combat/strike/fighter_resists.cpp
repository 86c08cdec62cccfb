/*
 * Answers whether a fighter is immune to one kind of harm, asking the rules first and a hero's
 * worn armour second. Only the first way announces itself, and it remembers this in flag cells of
 * the shared battle block, one bit for each resistance.
 */
#include "combat/strike/fighter_resists.h"

#include "combat/strike/strike_calls.h"
#include "core/battle/battle_log.h"
#include "core/battle/resistances.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/row_flags.h"

#include <array>
#include <string_view>

namespace qm::battle {
namespace {

// Indexed by resistance number; entry 0 is blank because numbering starts at 1, and the array's
// size sets the upper limit in resists.
constexpr std::array<std::string_view, 9> kResistTexts = {
    "", "Fire protection", "Electricity protection", "Attracting protection", "Energy protection",
    "Freezing protection", "Tranquilizing protection", "Poison protection", "Flammable protection"};

int32_t armourResist(const Object& armour, uint32_t resistance)
{
    switch (resistance) {
    case 1: return varInt<"resist_fire">(armour);
    case 2: return varInt<"resist_electricity">(armour);
    case 3: return varInt<"resist_decoy">(armour);
    case 4: return varInt<"resist_energy">(armour);
    case 5: return varInt<"resist_freeze">(armour);
    case 6: return varInt<"resist_sleep">(armour);
    case 7: return varInt<"resist_gas">(armour);
    case 8: return varInt<"resist_flammable">(armour);
    default: return 0;
    }
}

} // namespace

Result<bool> resists(BattleState& battle, World& world, Object& object, BattleSide side, uint32_t resistance)
{
    if (resistance < 1 || resistance >= kResistTexts.size()) return false;
    if (core::resists(world, object, resistance)) {
        const rules::RowKey key = objectVars::ruleKey(world.runtime, object, world.rules);
        uint16_t* cell = rules::rowFlagCell(world.rules, world.sharedBattleBlock->rowFlags, key);
        // Resistance 5 uses bit value 32. Fighters with the same rule key share the cell, so one
        // announcement serves them all; without a cell, every check announces.
        const auto bit = static_cast<uint16_t>(1u << resistance);
        if (cell && (*cell & bit)) return true;
        // Marked before the text floats, so a failing text is not tried again.
        if (cell) *cell = static_cast<uint16_t>(*cell | bit);
        const std::string_view builtIn = kResistTexts[resistance];
        QM_TRY(floatText(world, object, textOr(world, 800 + resistance, builtIn), kPopupText));
        battleLog::writeLine(battle.battleLog, {battleLog::plain("  "), battleLog::name(object.name),
                                                battleLog::plain(": "), battleLog::plain(builtIn), battleLog::plain("\n")});
        return true;
    }
    if (side != BattleSide::Hero) return false;
    const Object* worn = inventory::itemInPlace(world.runtime.objects, object, inventory::kWorn);
    // Any value other than 0 gives full immunity; its size does not matter.
    return worn != nullptr && armourResist(*worn, resistance) != 0;
}

} // namespace qm::battle
