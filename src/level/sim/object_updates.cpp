#include "level/sim/object_updates.h"

namespace qm::level {

Status updateObjects(World&) { return success(); }

} // namespace qm::level
