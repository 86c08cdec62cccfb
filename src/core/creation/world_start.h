// What runs in a new World once its first objects exist: their variables
// files and creation scripts, the level's camera and battle scale, the start
// events in their fixed order, the test kit taken away, and what the display
// needs before the first picture.
#pragma once

#include "platform/result.h"

namespace qm {
class ModelPreload;
struct World;
}

namespace qm::world {

// Each enabled object that exists now, in creation order: its variables
// file, then for every kind but the level "init", Object.OnCreate and, for
// actors, the actor's readying. Errors: the first script call's or event's,
// the provider's, OutOfMemory.
Status initObjects(World& world);

// The level object's "initCamera", Level.OnCamera, the camera, "init" and
// Object.OnCreate; then the battle scale of a battle level with a grid.
// Nothing without a level object. Errors: the scripts' and events'.
Status startLevel(World& world);

// The level's "restore", its placements and the hero at the entry (project
// content), Level.OnRestore; then "restore" and Anim.OnRestore of every
// animation and "post_init" and Level.OnStart of every other object not
// brought along, objects made meanwhile included. Errors: the first script
// call's or event's.
Status runStartEvents(World& world);

// Project content: items and weapons owned by a hero of the game block's
// "test_kit" list are disabled and deleted, but for names that begin
// with "qm_tk_".
void removeTestKit(World& world);

// Each object's render decision; actors standing somewhere are marked
// placed and pick an idle animation; the hand stances follow what actors
// hold; the models of "mesh" names are preloaded when `models` is given.
// Errors: the first render hook's, OutOfMemory.
Status prepareDisplay(World& world, ModelPreload* models);

} // namespace qm::world
