/*
 * Places party members at a named area of the level, and makes a battle fighter the selected one.
 * Placement ends each enabled member's activity, sets which floor it walks on, and projects its
 * screen point onto that same floor. Selection moves the camera focus, may queue a sound, and then
 * gives a standing fighter a look that depends on the item in its hand. Both write straight into
 * the World and the actors' host state and report no errors.
 */
#include "level/actors/party_placement.h"

#include "core/camera/named_list.h"
#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "level/actors/actor_anim.h"
#include "level/actors/walking.h"
#include "rules/lookups/rules_state.h"

#include <span>

namespace qm::level {
namespace {

// The classic game's names, for style values a project leaves out.
constexpr std::string_view kSelectSound = "selecthero";
constexpr std::string_view kFightLook = "fightlook";
constexpr std::string_view kFightLookTwoHanded = "g_fightlook";

// An empty style value means the project leaves the name to the classic one.
std::string_view styledOr(std::string_view styled, std::string_view classic)
{
    return styled.empty() ? classic : styled;
}

// What the member was doing ends; an animation it waited for holds it no longer.
void endWhatItDoes(World& world, Object& member)
{
    ActorState& actor = member.host->actor;
    actor.actions.clear();
    actor.waitTicks = 0;
    actor.turning = 0;
    walking::stopWalk(world, member);
    if (actor.waitForAnimation == 1) actor.interrupted = 1;
}

} // namespace

void placePartyAtPath(World& world, std::string_view area, int32_t mode)
{
    // An unknown area leaves the whole party where it is.
    const LevelArea* const found = list::findNamed40(std::span<const LevelArea>(world.geometry.areas), area);
    if (found == nullptr) return;
    const bool battleFloor = mode == 1;
    const world::Party party = world::party(world);
    for (uint32_t i = 0; i < party.count; ++i) {
        Object& member = *party.members[i];
        // A disabled member is skipped but keeps its index, so the members after it still get
        // their own points.
        if (member.enabled == 0) continue;
        // Members beyond the area's points share its control point and the first point's angle.
        // With two points, the third member stands at the control point; an area without points
        // gives angle 0.
        float x = found->controlPoint[0], y = found->controlPoint[1];
        float angle = found->points.empty() ? 0.0f : found->points.front()[2];
        if (i < found->points.size()) {
            const levelText::Vec3& point = found->points[i];
            x = point[0];
            y = point[1];
            angle = point[2];
        }
        // A member without a host has no activity or floor flags to change, but is still given its
        // position and angle below.
        if (member.host != nullptr) {
            endWhatItDoes(world, member);
            ActorState& actor = member.host->actor;
            actor.holder = nullptr;
            actor.placed = 1;
            actor.walk.secondGrid = battleFloor ? 1 : 0;
            actor.onBattleFloor = battleFloor ? 1 : 0;
        }
        // Projected with the same choice of floor that was just stored in the member's state, so
        // position and walk grid agree.
        const WorldPoint floor = projection::screenToFloor(world, battleFloor, x, y);
        objectVars::setPosition(member, floor.x, floor.y, floor.z);
        objectVars::storeCoordinate(objectVars::angle(member), angle);
    }
}

void selectFighter(World& world, uint16_t fighter, bool withSound)
{
    if (fighter >= world.battle.fighters.size()) return;
    const BattleFighter& selected = world.battle.fighters[fighter];
    Object* const object = selected.object;
    // The focus follows the selection even when the fighter has no object or is not shown; only
    // the look is skipped for those.
    world.play.camera.focus = object;
    const rules::StyleRecord& style = world.rules.style();
    if (withSound) {
        // A lost sound is not worth failing the selection for.
        (void)catchOutOfMemory([&] {
            world.sound.sounds.push_back(SoundRequest{styledOr(style.interfaceSounds.selectHero, kSelectSound)});
            return success();
        });
    }
    if (selected.notShown != 0 || object == nullptr || object->host == nullptr) return;
    const Object* const held = inventory::itemInPlace(world.runtime.objects, *object, inventory::kInHand);
    const bool twoHanded = held != nullptr && varInt<"two_handed">(*held) == 1;
    const std::string_view look = twoHanded ? styledOr(style.sharedAnimations.fightLookTwoHanded, kFightLookTwoHanded)
                                            : styledOr(style.sharedAnimations.fightLook, kFightLook);
    ActorState& actor = object->host->actor;
    // A fighter still on its path keeps its walk animation.
    if (actor.pathIndex < actor.pathLength) return;
    actorAnim::playAnim(actor, look, false, true);
    // Marked as interrupted, the look does not count as a waited-for animation that holds the
    // fighter.
    actor.interrupted = 1;
}

} // namespace qm::level
