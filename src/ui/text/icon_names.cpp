/*
 * Finds icon names, either straight from an object's variables or from the weapon rows through a
 * rule key.
 */
#include "ui/text/icon_names.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/lookups.h"
#include "script/runtime/hook_families.h"

namespace qm::ui {

std::string_view iconName(const Object& object) { return varString<"icon">(object); }

std::string_view weaponRowOfClass(World& world, uint32_t classicId)
{
    // With project rules off, or no matching weapon in the world, the lookup runs on the classic
    // id alone.
    rules::RowKey key{.classicId = classicId};
    if (world.rules.projectRules()) {
        for (Object* object : world.runtime.objects) {
            if (object == nullptr || object->host == nullptr || object->host->kind != HostKind::Weapon) continue;
            if (static_cast<uint32_t>(objectVars::classicIdInt(*object)) != classicId) continue;
            key = objectVars::ruleKey(world.runtime, *object, world.rules);
            // The assignment above replaced the whole key, so the id asked for is put back.
            key.classicId = classicId;
            break;
        }
    }
    return rules::weaponRows(world.rules, key).skillIcon;
}

} // namespace qm::ui
