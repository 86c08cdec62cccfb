/*
 * Logs SDL's last error text, so wrap each call directly, before another can replace it.
 */
#include "level/view/view_sdl.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"

namespace qm::view {

Status sdlChecked(Status status)
{
    if (status.error() == Error::Sdl) log::sdlError(platform::lastError());
    return status;
}

} // namespace qm::view
