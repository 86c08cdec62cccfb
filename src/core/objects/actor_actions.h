// What an actor is asked to do, one record at a time: its action queue holds
// these in order and the world simulation works them off tick by tick.
// Texts are borrowed from the World's arena or constant data.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace qm {

enum class ActionKind : uint8_t {
    Play = 0,            // play `text`, waited for
    PickIdle = 1,        // drop the forced idle and pick an idle
    Wait = 2,            // wait `count` ticks
    Call = 3,            // call `second` on the object named `text` with the actor's name
    PlayAsync = 4,       // play `text` without holding the queue; `backwards`
    PlayRepeated = 5,    // play `text` `repeats` times; `backwards`, `mapName`
    ForceIdle = 6,       // the forced idle becomes `text` (empty: none)
    WalkAnimation = 7,   // the walk-animation override becomes `text` at `x` (when `useSpeed`)
    WalkTo = 8,          // walk to the picture point (`x`, `y`)
    Turn = 9,            // the "angle" variable becomes `x` (radians)
    NoBlend = 10,        // the next animation change does not cross-fade
    Justify = 11,        // justify the position, then no blend
    Place = 12,          // place at point `count` of the path `text`
    State = 13,          // the animation state becomes `state`
    HideLinks = 14,      // remove every link mesh
    ShowLink = 15,       // show mesh `second` at link `text`
    WaitBlend = 16,      // wait while the cross-fade runs
    Hold = 17,           // hold at the end unless `release`
};

struct ActorAction {
    ActionKind kind = ActionKind::PickIdle;
    std::string_view text;
    std::string_view second;
    uint32_t count = 0;
    float x = 0.0f;
    float y = 0.0f;
    uint8_t repeats = 0;
    uint8_t backwards = 0;
    uint8_t mapName = 0;
    uint8_t useSpeed = 0;
    uint8_t release = 0;
    uint8_t state = 0;
};

static_assert(std::is_trivially_copyable_v<ActorAction>);

} // namespace qm
