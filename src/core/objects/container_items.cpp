/*
 * Turns a container's comma-separated name lists into rows of objects with summed amounts.
 * containerItems goes through the relation indexes and has relationItems write straight into each
 * row's array; relationItems parses the text and keeps the names that resolve to an object still
 * inside. The rows only point at the objects, which are read and not changed.
 */
#include "core/objects/container_items.h"

#include "core/objects/host.h"
#include "core/objects/item_lists.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/values/names.h"

#include <string>

namespace qm::inventory {
namespace {

// A named object that was taken out (carried: a place other than 0) or
// deleted stays named by the list but is no longer inside.
bool stillInside(const Object& object)
{
    if (object.host != nullptr && (object.host->deleted & 1) != 0) return false;
    return varInt<"place">(object) == 0;
}

} // namespace

uint32_t relationItems(const Runtime& runtime, const Object& container, int32_t index, std::span<Object*> out)
{
    // A name never interned is a variable no object has.
    const std::optional<names::NameId> id = names::find("itm_" + std::to_string(index));
    const VarSlot* slot = id ? container.varById(*id) : nullptr;
    if (!slot || !slot->value.isString()) return 0;
    std::string_view rest = slot->value.asString();
    uint32_t count = 0;
    while (count < out.size()) {
        const size_t comma = rest.find(',');
        const std::string_view name = text::trimBlanks(rest.substr(0, comma));
        if (!name.empty())
            if (Object* object = runtime.findObject(name); object != nullptr && stillInside(*object))
                out[count++] = object;
        // The last name has no comma after it. This exit must precede the removal below, since
        // npos + 1 wraps to 0 and the same name would be read again.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return count;
}

uint32_t containerItems(const Runtime& runtime, const Object& container, ContainerRows& out)
{
    uint32_t rows = 0;
    for (int32_t index = 1; index <= kRelationCount; ++index) {
        // A relation without objects leaves `rows` as it is, so the next one reuses this entry:
        // with itm_1 empty and itm_2 filled, itm_2 lands in out[0].
        ContainerRow& row = out[rows];
        row.count = relationItems(runtime, container, index, row.objects);
        if (row.count == 0) continue;
        row.amount = 0;
        // An ammunition stack with a count of 20 beside one other item gives 21.
        for (uint32_t at = 0; at < row.count; ++at)
            row.amount += itemKind(*row.objects[at]) == kAmmunitionKind ? varInt<"count">(*row.objects[at]) : 1;
        ++rows;
    }
    return rows;
}

} // namespace qm::inventory
