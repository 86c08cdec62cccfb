/*
 * Scores the MonsterAttack rows in one pass, weighing the fighter match above the weapon match,
 * and returns a pointer to the winning row, or null when none fits.
 */
#include "rules/lookups/attack_row.h"

#include "platform/text.h"
#include "rules/lookups/lookups.h"

namespace qm::rules {
namespace {

// -1: the row names another weapon.
int weaponMatch(const RulesState& state, const rows::RefKey& rowWeapon, const RowKey& weapon)
{
    if (!rowWeapon.name.empty()) {
        if (text::equalsIgnoreCase(rowWeapon.name, weapon.ownName)) return 3;
        const CatalogueView& catalogue = state.catalogue();
        if (!weapon.className.empty() &&
            (text::equalsIgnoreCase(rowWeapon.name, weapon.className) ||
             text::equalsIgnoreCase(catalogue.sameAsName(rowWeapon.name), catalogue.sameAsName(weapon.className))))
            return 2;
        // A named row ends here even if its id would match; the id counts only for rows without a
        // name.
        return -1;
    }
    if (rowWeapon.id != 0) return rowWeapon.id == weapon.classicId ? 1 : -1;
    return 0;
}

} // namespace

const rows::MonsterAttackRow* bestAttackRow(const RulesState& state, const RowKey& fighter, const RowKey& weapon)
{
    const rows::MonsterAttackRow* best = nullptr;
    int bestPriority = -1;
    for (const rows::MonsterAttackRow& row : state.lookupTables().rows<rows::MonsterAttackRow>()) {
        const int f = attackRowPriority(state, row, fighter);
        if (f == 0) continue;
        const int w = weaponMatch(state, row.weapon, weapon);
        if (w < 0) continue;
        // As w is at most 3, a better fighter step beats any weapon match: f 2, w 0 gives 8; f 1,
        // w 3 gives 7.
        const int priority = f * 4 + w;
        // Equal priorities mean equal f and equal w, so testing this row's w is enough.
        if (priority > bestPriority || (priority == bestPriority && w == 0)) {
            best = &row;
            bestPriority = priority;
        }
    }
    return best;
}

} // namespace qm::rules
