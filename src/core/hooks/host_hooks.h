// Installs in a World's Runtime the hooks through which scripts reach the
// engine: the fighter fields, the action words, the role methods and the
// classic marks' answers, each with the World as its context.
#pragma once

namespace qm {
struct World;
}

namespace qm::natives {

void installHostHooks(World& world);

} // namespace qm::natives
