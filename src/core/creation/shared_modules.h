// The project's modules of one game, parsed and checked once for all its
// Worlds: a new World borrows the checked modules (and the archetypes found
// in them) as long as the rules' sources are those they were made from, and
// keeps its own objects, classes and every other runtime state.
#pragma once

#include "platform/result.h"

#include <memory>

namespace qm {

struct World;

class SharedModules {
public:
    SharedModules();
    ~SharedModules();
    SharedModules(const SharedModules&) = delete;
    SharedModules& operator=(const SharedModules&) = delete;

    // Gives the World's Runtime the checked modules of its rules' sources and
    // the load error of their check: the kept ones when the sources (names
    // and texts) are unchanged, else new ones, checked against this World's
    // natives, whose warnings are logged once, here. Every World lent to
    // must register the same natives under the same rules (the Worlds of one
    // maker do). Errors: OutOfMemory.
    Status lend(World& world);

    // Forgets the kept modules; the Worlds that borrowed them keep them
    // alive until they end.
    void drop();

    // True when modules are kept (none were dropped since the last lend).
    bool holding() const { return kept_ != nullptr; }

private:
    struct Set;
    std::shared_ptr<Set> kept_;
};

} // namespace qm
