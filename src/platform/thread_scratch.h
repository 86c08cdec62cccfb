// Scratch space of one thread, made on the heap at the thread's first use.
// Large per-thread buffers stay out of the program's static thread-local
// block, which every thread's stack must hold: a library that starts its
// threads with small stacks (SDL's audio thread has 64 KiB) could otherwise
// start none.
#pragma once

#include <memory>

namespace qm::platform {

template <class T>
T& threadScratch()
{
    thread_local std::unique_ptr<T> held;
    if (held == nullptr) held = std::make_unique<T>();
    return *held;
}

} // namespace qm::platform
