#include "combat/strike/fighter_resists.h"

#include "combat/strike/fighter_states.h"
#include "core/battle/battle_log.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/lookups.h"
#include "rules/lookups/row_flags.h"
#include "script/runtime/hook_families.h"

namespace qm::battle {
namespace {

constexpr int32_t kWornArmourPlace = 13;

bool listedByRow(World& world, const rules::RowKey& key, uint8_t resistance)
{
    const size_t slot = size_t{resistance} - 1;
    const rules::ObjectRows rows = rules::objectRows(world.rules, key);
    if (rows.resist && rows.resist->resist[slot] != 0) return true;
    for (uint32_t i = 0; i < world.resists.count && i < core::ResistList::kCapacity; ++i) {
        const core::ResistEntry& entry = world.resists.entries[i];
        if (entry.classicId == key.classicId && text::equalsIgnoreCase(entry.name, key.className) && entry.flags[slot])
            return true;
    }
    return false;
}

const VarSlot* armourResistance(const Object& armour, uint8_t resistance)
{
    switch (resistance) {
    case 1: return getVar<"resist_fire">(armour);
    case 2: return getVar<"resist_electricity">(armour);
    case 3: return getVar<"resist_decoy">(armour);
    case 4: return getVar<"resist_energy">(armour);
    case 5: return getVar<"resist_freeze">(armour);
    case 6: return getVar<"resist_sleep">(armour);
    case 7: return getVar<"resist_gas">(armour);
    case 8: return getVar<"resist_flammable">(armour);
    default: return nullptr;
    }
}

std::string_view announcedText(const World& world, uint32_t id, std::string_view fallback)
{
    const std::string_view found = world.rules.catalogue().textById(id);
    return found.empty() ? fallback : found;
}

} // namespace

Result<bool> resists(BattleState& battle, World& world, Object& object, BattleSide side, uint8_t resistance)
{
    if (resistance < 1 || resistance > rows::kResistanceCount) return false;
    const rules::RowKey key = objectVars::ruleKey(world.runtime, object, world.rules);
    if (listedByRow(world, key, resistance)) {
        uint16_t* announced = rules::rowFlagCell(world.rules, world.sharedBattleBlock->rowFlags, key);
        const auto bit = static_cast<uint16_t>(1u << resistance);
        if (announced && (*announced & bit) != 0) return true;
        if (announced) *announced = static_cast<uint16_t>(*announced | bit);
        const std::string_view builtIn = resistanceText(resistance);
        QM_TRY(world.services.combatTexts->show(world, object, announcedText(world, 800u + resistance, builtIn), 5));
        battleLog::writeLine(battle.battleLog, {battleLog::plain("  "), battleLog::name(object.name),
                                                battleLog::plain(": "), battleLog::plain(builtIn), battleLog::plain("\n")});
        return true;
    }
    if (side != BattleSide::Hero) return false;
    const Object* armour = inventory::itemInPlace(world.runtime.objects, object, kWornArmourPlace);
    if (!armour) return false;
    const VarSlot* slot = armourResistance(*armour, resistance);
    return slot && slot->value.toInt() != 0;
}

} // namespace qm::battle
