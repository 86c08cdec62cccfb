/*
 * Answers every call for a new World with the NoSource error.
 */
#include "core/world_create.h"

namespace qm::world {

Result<World*> create(const WorldMaker&, std::string_view, const WorldOptions&) { return Error::NoSource; }

} // namespace qm::world
