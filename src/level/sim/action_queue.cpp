/*
 * Both queue operations do nothing here and report success, whatever their arguments are.
 */
#include "level/sim/action_queue.h"

namespace qm::level::actionQueue {

Status runActorActions(World&, Object&)
{
    return success();
}

Status walkOnSceneryTrack(World&, Object&, std::string_view, int32_t, float)
{
    return success();
}

} // namespace qm::level::actionQueue
