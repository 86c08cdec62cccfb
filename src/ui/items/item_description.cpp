/*
 * Picks an item's or weapon's description by its classic id from one of two maps.
 */
#include "ui/items/item_description.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "script/runtime/object.h"

namespace qm::ui {

std::string_view itemDescription(const DescriptionMaps& maps, const Object& object)
{
    if (object.host == nullptr || (object.host->kind != HostKind::Item && object.host->kind != HostKind::Weapon))
        return {};
    const auto id = static_cast<uint32_t>(objectVars::classicIdInt(object));
    // A project map is final: an id it lacks gives an empty text and is not looked up in the
    // classic map.
    if (maps.project != nullptr) return core::textMap::getOr(maps.project, id, {});
    if (maps.classic == nullptr) return {};
    const auto found = maps.classic->find(id);
    return found == maps.classic->end() ? std::string_view() : std::string_view(found->second);
}

} // namespace qm::ui
