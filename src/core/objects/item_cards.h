// What the interface shows of an object: its display name, and whether its
// rules row lets it use another object (a hero a weapon or item). The
// battle, the level layer and the screens read these directly.
#pragma once

#include <string_view>

namespace qm::rules {
class CatalogueView;
class RulesState;
}

namespace qm {
struct Object;
struct Runtime;
}

namespace qm::inventory {

// The installed text of the object's "classic_id", else its own name.
std::string_view displayName(const rules::CatalogueView& texts, const Object& object);

// Whether the object may use the other one: its rules row of weapons it
// cannot hold (the HiddenWeapons row of its fighter rows, found by its rule
// key) must not list the other's "classic_id". A listed entry given by name
// stands for the catalogue entity of that name (ASCII case ignored), 0 when
// the catalogue lacks it. Without a row everything is accepted.
bool rowAccepts(Runtime& runtime, rules::RulesState& rules, Object& object, const Object& other);

} // namespace qm::inventory
