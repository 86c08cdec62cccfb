// Finding an item by what it is and who owns it: the stack of the same
// classic item a holder already carries, or one nobody owns.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qm {
struct Object;
}

namespace qm::inventory {

// The first item or weapon among `objects`, other than `skipped`, that is
// not deleted and whose "classic_id" is `classicId`: with an empty owner
// one whose "owner" is missing, not a text or empty; otherwise one whose
// "owner" text equals `owner` (ASCII case ignored). None when there is none.
Object* findItemObject(std::span<Object* const> objects, std::string_view owner, int32_t classicId,
                       const Object* skipped);

} // namespace qm::inventory
