#include "core/host_hooks.h"

#include "core/host_fields.h"
#include "core/mark_behaviours.h"
#include "core/role_methods.h"
#include "core/world.h"

namespace qm::natives {

void installHostHooks(World& world)
{
    // The mark caller finds its World as the field hooks' context.
    world.runtime.installFieldHooks(&world, &readHostField, &writeHostField);
    world.runtime.installMethodHook(&world, &roleMethod);
    world.runtime.nativeComponentCall = &callClassicMark;
}

} // namespace qm::natives
