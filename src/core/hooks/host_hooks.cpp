#include "core/hooks/host_hooks.h"

#include "core/hooks/host_fields.h"
#include "core/hooks/mark_behaviours.h"
#include "core/hooks/role_methods.h"
#include "core/world/world.h"

namespace qm::natives {

void installHostHooks(World& world)
{
    // The mark caller finds its World as the field hooks' context.
    world.runtime.installFieldHooks(&world, &readHostField, &writeHostField);
    world.runtime.installMethodHook(&world, &roleMethod);
    world.runtime.nativeComponentCall = &callClassicMark;
}

} // namespace qm::natives
