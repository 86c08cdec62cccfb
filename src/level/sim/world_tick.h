// The fixed 30 Hz step of a running level, its actor list, and the
// per-frame companion that shows the party's experience gains one member at
// a time after a fight.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

#include <string>
#include <string_view>

namespace qm::level {

// One tick: counters, fade, battle, scene, game-over music, objects, bobbing
// and carried actors, the walk-to interaction, clocks, dialog pages, delayed
// sounds, floating texts, explosions and the per-actor script answers. The
// first error ends the tick and is returned.
Status tick(World& world);

// Appends the actors created since the last call to the World's actor list
// (and the items and weapons to the list whose animation clocks the tick
// runs); objects without an engine record are passed over. A failed append
// stops the refresh, to resume there next time.
namespace detail {
void scanNewObjects(World& world);
}
inline void refreshActorList(World& world)
{
    // Called several times a tick: nothing new is the common case.
    if (world.actorScanPosition < world.runtime.objects.size()) detail::scanNewObjects(world);
}

// The application's share of the experience display.
struct ExperienceDisplay {
    bool panelShowsAmount = false;  // the panel is on screen with an amount
    bool musicPlaying = false;
    std::string currentMusic;
    std::string savedMusic;  // empty: none
};

// Once per frame while a level is in play.
void showExperienceGains(World& world, ExperienceDisplay& display);

// The battle-log line of a fired strike: "  tick <n>: blast <weapon>" and a
// line feed, control bytes of the name written as \xNN.
std::string strikeLogLine(uint64_t tick, std::string_view weapon);

} // namespace qm::level
