// What lies under the pointer: the cursor shape the frame draws (the hover
// kind), and the hero, fighter, area or lying item a click acts on. Points
// are level picture points unless said otherwise.
#pragma once

#include "platform/sdl/draw_types.h"
#include "ui/state/play_cursor.h"

#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::ui::play {

// Cursor shapes: 0 plain, 2 use item, 3 giving, 4 exit, 5 push, 6 medicine
// (and 6 + v/10 over an aim tile of value v), 7 aim off the aim tiles.
struct Hover {
    uint8_t kind = 0;
    uint8_t value = 0;
    uint8_t hudMode = 0;  // the HUD's hover mode: 0 none, 1 a use item, 2 push in battle
};

struct HoverQuery {
    const PlayCursor* cursor = nullptr;  // none: nothing held
    platform::FPoint framePointer;       // the pointer in the 640 × 480 frame
    platform::FPoint worldPoint;         // the level picture point under it
    bool quickListOpen = false;
    bool dialogTakesClicks = false;  // a world dialog routes clicks to itself
};

Hover hoverKind(World& world, const HoverQuery& query);

// In battle the hero standing on the tile under the point (never an enemy);
// elsewhere `heroAtPointer`.
Object* fighterAtPointer(World& world, platform::FPoint worldPoint);
// The battle's fighter of any side standing on the tile under the point.
Object* fighterOnTile(World& world, platform::FPoint worldPoint);
// The first enabled, placed party member whose projected feet lie less than
// 18 pixels beside the point and from 90 above to 6 below it.
Object* heroAtPointer(World& world, float x, float y);
// The first enabled, shown area (classic id 0 or more) whose outline holds the point.
Object* areaAtPointer(const World& world, float x, float y);
// A lying item or weapon under the point: the last whose screen box holds it,
// else the one projected nearest within 28 pixels.
Object* itemAtPointer(const World& world, float x, float y);

} // namespace qm::ui::play
