/*
 * Counts repeats in a World map whose keys are views. The key is joined in a stack buffer for the
 * lookup, and only a first occurrence is copied to the string arena.
 */
#include "core/classes/load_problems.h"

#include <algorithm>
#include <array>

namespace qm::world {

Status countLoadProblem(World& world, std::string_view kind, std::string_view name)
{
    if (kind.size() + name.size() > kLoadProblemKeyCapacity) return success();
    std::array<char, kLoadProblemKeyCapacity> key{};
    std::copy(kind.begin(), kind.end(), key.begin());
    std::copy(name.begin(), name.end(), key.begin() + static_cast<ptrdiff_t>(kind.size()));
    // No separator is added, so the kind must carry its own, such as a trailing space or colon.
    const std::string_view joined(key.data(), kind.size() + name.size());
    if (const auto found = world.loadProblems.find(joined); found != world.loadProblems.end()) {
        ++found->second;
        return success();
    }
    return catchOutOfMemory([&]() -> Status {
        auto* stored = static_cast<char*>(world.stringArena.allocate(joined.size(), 1));
        std::copy(joined.begin(), joined.end(), stored);
        world.loadProblems.emplace(std::string_view(stored, joined.size()), 1u);
        return success();
    });
}

} // namespace qm::world
