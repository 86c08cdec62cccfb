/*
 * Equips by rewriting the "place" of the old and the new item, then lets the stance service follow
 * a weapon.
 */
#include "combat/strike/item_equip.h"

#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"

namespace qm::items {

void equip(World& world, Object& owner, Object& item)
{
    if (!item.host) return;
    const bool weapon = item.host->kind == HostKind::Weapon;
    int32_t place = 0;
    if (weapon) place = inventory::kInHand;
    else if (inventory::itemKind(item) == inventory::kArmourKind) place = inventory::kWorn;
    else return;
    // Looked up before the new item takes the place, when two items could hold it. Equipping the
    // item already there moves it out and straight back.
    if (Object* previous = inventory::itemInPlace(world.runtime.objects, owner, place))
        objectVars::setPlace(*previous, inventory::kBackpack);
    objectVars::setPlace(item, place);
    if (weapon && world.services.stance) world.services.stance->updateWeaponStance(world, owner, &item);
}

} // namespace qm::items
