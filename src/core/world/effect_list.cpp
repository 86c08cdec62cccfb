/*
 * Limits the flash list, finds projectiles by serial and cuts the effect lists loose from objects
 * that are gone. dropGoneObjects relies on isGone, which reads the object and its host, so it has
 * to run while both are still in memory.
 */
#include "core/world/effect_list.h"

#include "core/objects/host.h"
#include "platform/result.h"
#include "script/runtime/object.h"

#include <algorithm>

namespace qm::effectLists {

void addFlash(std::pmr::vector<Flash>& flashes, const Flash& flash, bool engineRules)
{
    // At 15 flashes the classic limit admits one more; at 16 the new flash is dropped and the
    // older ones stay.
    if (flashes.size() >= (engineRules ? kEngineRuleFlashes : kFlashes)) return;
    (void)catchOutOfMemory([&] {
        flashes.push_back(flash);
        return success();
    });
}

const Projectile* findProjectile(const EffectLists& lists, uint32_t serial)
{
    const auto found = std::ranges::find_if(lists.projectiles,
                                            [&](const Projectile& projectile) { return projectile.id == serial; });
    // The pointer aims into the list, so it holds only until the list grows or is compacted.
    return found == lists.projectiles.end() ? nullptr : &*found;
}

bool projectileFlying(const EffectLists& lists, uint32_t serial)
{
    const Projectile* projectile = findProjectile(lists, serial);
    return projectile != nullptr && projectile->flying();
}

bool isGone(const Object& object)
{
    // An object without a host counts as present.
    if (object.host == nullptr) return false;
    if (object.host->deleted & 1) return true;
    return object.host->kind == HostKind::Actor && object.host->actor.fadedAway != 0;
}

void dropGoneObjects(EffectLists& lists)
{
    const auto gone = [](const Object* object) { return object != nullptr && isGone(*object); };
    const auto dropsWithObject = [](const TimedSprite& sprite) {
        // The keep flag wins: flags 2 removes the sprite, while 0, 4 and 6 leave it running
        // without its object.
        return (sprite.flags & kTimedSpriteDropWithObject) && !(sprite.flags & kTimedSpriteKeepWithoutObject);
    };
    // Removal comes before the loop that clears pointers, because a null object is not gone and
    // its sprite would then stay.
    std::erase_if(lists.timedSprites,
                  [&](const TimedSprite& sprite) { return gone(sprite.object) && dropsWithObject(sprite); });
    for (TimedSprite& sprite : lists.timedSprites)
        if (gone(sprite.object)) sprite.object = nullptr;
    std::erase_if(lists.attachments, [&](const Attachment& marker) { return gone(marker.object); });
    for (Emitter& emitter : lists.emitters)
        if (gone(emitter.owner)) emitter.owner = nullptr;
    for (Projectile& projectile : lists.projectiles)
        if (gone(projectile.source)) projectile.source = nullptr;
    for (Beam& beam : lists.beams)
        if (gone(beam.source)) beam.source = nullptr;
    std::erase_if(lists.morphs, [&](const MorphGlow& glow) { return gone(glow.object); });
}

} // namespace qm::effectLists
