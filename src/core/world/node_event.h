// The path point an actor walking a level path link has just reached, kept
// by the World while the object update runs that link's node call: the
// natives that steer a path walker act only while it is set.
#pragma once

#include <cstdint>

namespace qm {

struct Object;

struct NodeEvent {
    Object* walker = nullptr;  // none outside a node call
    uint16_t link = 0;         // the path link's index in the level's paths
    uint16_t trackPoint = 0;   // the point reached along the link
    uint8_t forward = 0;       // walked from the link's first end
    uint8_t active = 0;        // the event is valid
};

} // namespace qm
