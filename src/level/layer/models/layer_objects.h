// Which objects of a World the layer draws as models and lets cast shadows:
// the actors that stand in the level on their own, and the items lying in
// it; visited in the World's object order without changing the World.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <memory_resource>
#include <vector>

namespace qm {
struct BattleFighter;
struct Object;
struct World;
}

namespace qm::layer {

// An actor placed in the level, not carried at another's link point,
// enabled and not deleted; not a fighter whose abilities row monitors; and
// in battle, a fighter that no exclusion flag exempts only while it is in
// the fighter list.
bool drawnActor(World& world, Object& object);

// An item or weapon lying in the level: not deleted, enabled, "place" 0.
bool lyingItem(const Object& object);

// The battle's record of the fighter, or none (also outside a battle).
const BattleFighter* fighterOf(const World& world, const Object& object);

bool actorHost(const Object& object);
bool itemHost(const Object& object);

// The World's scanned list of actors (or items and weapons) when its scan
// has seen every object; none before that.
const std::pmr::vector<Object*>* scannedActors(const World& world);
const std::pmr::vector<Object*>* scannedItems(const World& world);
// Every object of the World in creation order.
const std::vector<Object*>& allObjects(const World& world);

// Every actor (or item and weapon) in creation order; the first error ends the walk.
template <class Visit>
Status forEachActor(const World& world, Visit&& visit)
{
    if (const auto* list = scannedActors(world)) {
        for (Object* object : *list) QM_TRY(visit(*object));
        return success();
    }
    for (Object* object : allObjects(world))
        if (actorHost(*object)) QM_TRY(visit(*object));
    return success();
}

template <class Visit>
Status forEachItem(const World& world, Visit&& visit)
{
    if (const auto* list = scannedItems(world)) {
        for (Object* object : *list) QM_TRY(visit(*object));
        return success();
    }
    for (Object* object : allObjects(world))
        if (itemHost(*object)) QM_TRY(visit(*object));
    return success();
}

} // namespace qm::layer
