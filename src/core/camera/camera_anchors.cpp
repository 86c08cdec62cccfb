/*
 * Picks the object a battle's camera should follow and works out the scroll for an actor. The two
 * are separate steps: cameraFighter yields an object or null, and objectScroll needs a real
 * object.
 */
#include "core/camera/camera_anchors.h"

#include "core/world/battle_state.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/camera/projection.h"
#include "core/world/world.h"

namespace qm::camera {
namespace {

constexpr Scroll kFollowOffset{320.0f, 230.0f};

// An index past the fighter list gives null, and so may a fighter whose object is unset.
Object* fighterObject(const BattleState& battle, uint32_t index)
{
    return index < battle.fighters.size() ? battle.fighters[index].object : nullptr;
}

} // namespace

Object* cameraFighter(const BattleState& battle)
{
    if (battle.phase == BattlePhase::Enemy) {
        const EnemyTurn& turn = battle.enemyTurn;
        // The acting fighter's index counts only once it is recorded, so that flag is tested
        // before it is used.
        if (turn.position < battle.fighters.size() && !turn.finished && turn.actingRecorded)
            return fighterObject(battle, turn.actingFighter);
        return nullptr;
    }
    if (battle.phase == BattlePhase::Appear && battle.walkingRecorded) return fighterObject(battle, battle.walkingFighter);
    return nullptr;
}

std::optional<Scroll> objectScroll(const World& world, const Object& actor)
{
    if (!actor.host || actor.host->kind != HostKind::Actor || !actor.host->actor.placed) return std::nullopt;
    const PicturePoint at = projection::projectRaisedPoint(world, objectVars::position(actor));
    // A point at (500, 400) gives the scroll (180, 170); the result is not clamped to the picture.
    return Scroll{at.x - kFollowOffset[0], at.y - kFollowOffset[1]};
}

std::optional<Scroll> selectedHeroScroll(const World& world)
{
    const Object* hero = world.runtime.findObject(world.selectedHero);
    if (!hero) return std::nullopt;
    return objectScroll(world, *hero);
}

} // namespace qm::camera
