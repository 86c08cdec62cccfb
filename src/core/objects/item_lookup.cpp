/*
 * Scans the objects in span order and returns the first item or weapon that matches both classic
 * id and owner, treating one without a text owner as unowned.
 */
#include "core/objects/item_lookup.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "platform/text.h"
#include "script/runtime/object.h"

namespace qm::inventory {

Object* findItemObject(std::span<Object* const> objects, std::string_view owner, int32_t classicId,
                       const Object* skipped)
{
    for (Object* object : objects) {
        if (object == skipped || object->host == nullptr) continue;
        const Host& host = *object->host;
        if (host.kind != HostKind::Item && host.kind != HostKind::Weapon) continue;
        // Only the lowest bit of `deleted` rules an object out; `hidden` is not read, so a hidden
        // stack can be found.
        if ((host.deleted & 1) != 0 || objectVars::classicIdInt(*object) != classicId) continue;
        const VarSlot* const ownerVar = objectVars::owner(*object);
        const std::string_view itsOwner =
            ownerVar && ownerVar->value.isString() ? ownerVar->value.asString() : std::string_view{};
        // A non-empty name can only equal a text owner.
        if (owner.empty() ? itsOwner.empty() : text::equalsIgnoreCase(itsOwner, owner)) return object;
    }
    return nullptr;
}

} // namespace qm::inventory
