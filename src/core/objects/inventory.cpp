/*
 * Answers item queries by scanning the caller's list from the front and returning the first match,
 * so list order decides between several candidates. Both queries read the owner through ownerName,
 * which makes a missing or non-text owner an empty name. Nothing is kept between calls.
 */
#include "core/objects/inventory.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "platform/text.h"
#include "script/runtime/object.h"

#include <string_view>

namespace qm::inventory {
namespace {

bool isItem(const Object& object)
{
    return object.host != nullptr && (object.host->kind == HostKind::Item || object.host->kind == HostKind::Weapon);
}

std::string_view ownerName(const Object& object)
{
    const VarSlot* const owner = objectVars::owner(object);
    return owner != nullptr && owner->value.isString() ? owner->value.asString() : std::string_view();
}

} // namespace

Object* itemInPlace(std::span<Object* const> objects, const Object& holder, int32_t place)
{
    // Refused before the scan, so an item with place 0 is not returned even when its owner text
    // still names the holder.
    if (place == kInWorld) return nullptr;
    for (Object* object : objects) {
        // isItem has to run before the hidden test: it turns away objects without a host, which
        // that test dereferences.
        if (object == nullptr || !isItem(*object) || object->host->hidden != 0) continue;
        if (objectVars::placeInt(*object) != place) continue;
        if (text::equalsIgnoreCase(ownerName(*object), holder.name)) return object;
    }
    return nullptr;
}

Object* looseWeapon(std::span<Object* const> objects)
{
    for (Object* object : objects) {
        if (object == nullptr || object->host == nullptr || object->host->kind != HostKind::Weapon) continue;
        if ((object->host->deleted & 1) != 0 || !ownerName(*object).empty()) continue;
        if (objectVars::placeInt(*object) == kLooseInBattle) return object;
    }
    return nullptr;
}

} // namespace qm::inventory
