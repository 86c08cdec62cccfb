#include "core/world/effect_list.h"

#include "core/objects/host.h"
#include "platform/result.h"
#include "script/runtime/object.h"

#include <algorithm>

namespace qm::effectLists {

void addFlash(std::pmr::vector<Flash>& flashes, const Flash& flash, bool engineRules)
{
    if (flashes.size() >= (engineRules ? kEngineRuleFlashes : kFlashes)) return;
    (void)catchOutOfMemory([&] {
        flashes.push_back(flash);
        return success();
    });
}

bool isGone(const Object& object)
{
    if (object.host == nullptr) return false;
    if (object.host->deleted & 1) return true;
    return object.host->kind == HostKind::Actor && object.host->actor.fadedAway != 0;
}

void dropGoneObjects(EffectLists& lists)
{
    const auto gone = [](const Object* object) { return object != nullptr && isGone(*object); };
    const auto dropsWithObject = [](const TimedSprite& sprite) {
        return (sprite.flags & kTimedSpriteDropWithObject) && !(sprite.flags & kTimedSpriteKeepWithoutObject);
    };
    std::erase_if(lists.timedSprites,
                  [&](const TimedSprite& sprite) { return gone(sprite.object) && dropsWithObject(sprite); });
    for (TimedSprite& sprite : lists.timedSprites)
        if (gone(sprite.object)) sprite.object = nullptr;
    std::erase_if(lists.attachments, [&](const Attachment& marker) { return gone(marker.object); });
    for (Emitter& emitter : lists.emitters)
        if (gone(emitter.owner)) emitter.owner = nullptr;
    for (Projectile& projectile : lists.projectiles)
        if (gone(projectile.owner)) projectile.owner = nullptr;
    for (Beam& beam : lists.beams)
        if (gone(beam.source)) beam.source = nullptr;
    std::erase_if(lists.morphs, [&](const MorphGlow& glow) { return gone(glow.object); });
}

} // namespace qm::effectLists
