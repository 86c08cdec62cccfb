// The rules' entry points turn a failed allocation of the standard containers
// into OutOfMemory here, so nothing below them catches.
#pragma once

#include "platform/result.h"

#include <new>
#include <utility>

namespace qm::rules {

template <class Run>
Status guardMemory(Run&& run)
{
    try {
        return std::forward<Run>(run)();
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

} // namespace qm::rules
