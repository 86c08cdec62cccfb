// Laying a saved level onto the World just made for it: objects found by
// name or made again from their class word, their flags, variables and
// component values put back, subscriptions re-made, objects the save lacks
// removed, the party's ammunition and places put right, walk changes
// re-applied and the roles settled.
#pragma once

#include "core/snapshots/level_snapshot.h"
#include "platform/result.h"

#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::world {

// Missing classes, components and subscribers lose only their own data with
// a warning (a class that is not found at all is a counted load problem).
// Errors: OutOfMemory, and those of object initialisation, object making,
// class loading, variable restores, walk changes and role syncing.
Status restore(const LevelRecord& saved, World& world);

// "save: <object> cannot hear <event> with <method>: <error name> (dropped)".
void saveHearWarning(std::string_view object, std::string_view event, std::string_view method, Error error);
// The same with "party: " for a subscription carried with the party.
void partyHearWarning(std::string_view object, std::string_view event, std::string_view method, Error error);

} // namespace qm::world
