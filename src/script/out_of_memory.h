// The script module's out-of-memory policy: its entry points, and the few
// calls that grow a standard container, run their work through this helper,
// so a failed allocation becomes OutOfMemory instead of an exception leaving
// the module. It stands in for the platform layer's own helper of the same
// name until that lands, and then gives way to it.
#pragma once

#include "platform/error.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace qm::script {

// Runs `body`, which returns an Error, a Status or a Result; an allocation
// that fails inside it (std::bad_alloc, or a container asked to grow past its
// maximum size) gives OutOfMemory.
template <class Body>
auto catchOutOfMemory(Body&& body) -> decltype(std::forward<Body>(body)())
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    } catch (const std::length_error&) {
        return Error::OutOfMemory;
    }
}

} // namespace qm::script
