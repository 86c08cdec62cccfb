/*
 * Changes which hero is current, and where the heroes and the view stand. selectHero resolves a
 * name and then goes one of two ways: with a battle running it hands over to selectBattleHero,
 * which updates the battle's own selection, and otherwise it asks the script hook first. Both ways
 * write world.selectedHero, which holds a name and not a pointer. placeHeroesRow marks the actors
 * it has placed, so a later call leaves them where they are.
 */
#include "ui/play/hero_selection.h"

#include "battle/rules/turn_cycle.h"
#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_level.h"
#include "core/world/world.h"
#include "level/actors/party_placement.h"
#include "level/play/play_state.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <cmath>

namespace qm::ui::play {

namespace {

constexpr std::string_view kSelectionSound = "selecthero";
constexpr float kFrameWidth = 640.0f;
constexpr float kFrameHeight = 480.0f;
constexpr float kRowAngle = 0.8f;

bool isActor(const Object* object)
{
    return object && object->host && object->host->kind == HostKind::Actor;
}

float clampedScroll(float value, float pictureSide, float frameSide)
{
    // std::clamp passes NaN through because its comparisons are false, so NaN becomes 0 first. The
    // upper bound is held at 0 or more since clamp needs low <= high: a 500 wide picture in the
    // 640 frame gives 0, a 1000 wide one allows up to 360.
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, 0.0f, std::max(pictureSide - frameSide, 0.0f));
}

} // namespace

Status selectHero(World& world, std::string_view name)
{
    Object* hero = world.runtime.findObject(name);
    if (!isActor(hero) || objectVars::outsideParty(*hero) == 1) return success();
    if (world.battle.active == 1) {
        world.selectedHero.assign(hero->name);
        QM_TRY(selectBattleHero(world.battle, world, *hero));
    } else {
        const Result<bool> allowed = hooks::heroCanSelect(world.runtime, *hero);
        // Only running out of memory ends the selection with an error. Another hook error falls
        // through and counts as permission, as it does in heroSelectable.
        if (!allowed && allowed.error() == Error::OutOfMemory) return allowed.error();
        if (allowed && !*allowed) return success();
        world.selectedHero.assign(hero->name);
    }
    const std::string_view styled = world.rules.style().interfaceSounds.selectHero;
    world.sound.sounds.push_back(SoundRequest{styled.empty() ? kSelectionSound : styled});
    return success();
}

bool heroSelectable(World& world, Object& hero)
{
    if (battleLevel::isCombatLevel(world)) return true;
    const Result<bool> allowed = hooks::heroCanSelect(world.runtime, hero);
    return !allowed || *allowed;
}

Status selectBattleHero(BattleState& battle, World& world, Object& hero)
{
    if (battle.phase == BattlePhase::Counter) return success();
    for (size_t index = 0; index < battle.fighters.size(); ++index) {
        const BattleFighter& fighter = battle.fighters[index];
        if (fighter.object != &hero) continue;
        if (fighter.side != BattleSide::Hero || fighter.removed || objectVars::outsideParty(hero) != 0)
            return success();
        const auto chosen = static_cast<uint16_t>(index);
        // Must come before battle.selected is overwritten: choosing the same fighter again keeps
        // its facing pick, while a first or different choice drops it.
        if (!battle.hasSelected || battle.selected != chosen) battle.facingPick = 0;
        battle.selected = chosen;
        battle.hasSelected = 1;
        world.selectedHero.assign(hero.name);
        QM_TRY(battle::refreshSelectedRanges(battle, world));
        level::selectFighter(world, chosen, true);
        return success();
    }
    return success();
}

void scrollBy(ViewState& view, platform::FPoint pictureSize, level::PlayState* playing, float dx, float dy)
{
    view.scroll.x = clampedScroll(view.scroll.x + dx, pictureSize.x, kFrameWidth);
    view.scroll.y = clampedScroll(view.scroll.y + dy, pictureSize.y, kFrameHeight);
    if (playing) playing->followHero = 0;
}

void placeHeroesRow(World& world, float x, float y)
{
    uint32_t placed = 0;
    for (Object* object : world.runtime.objects) {
        if (!isActor(object) || !object->enabled || object->host->actor.placed) continue;
        // The offset counts actors placed by this call, so skipped objects leave no gap. With x
        // and y at 0, the third actor lands at 280 + 80 = 360 and 300 + 20 = 320.
        const float pictureX = x + 280.0f + 40.0f * static_cast<float>(placed);
        const float pictureY = y + 300.0f + 10.0f * static_cast<float>(placed);
        const WorldPoint at = projection::unproject(world.camera, pictureX, pictureY, 0.0f);
        objectVars::setPosition(*object, at.x, at.y, 0.0f);
        objectVars::storeCoordinate(objectVars::angle(*object), kRowAngle);
        object->host->actor.placed = 1;
        ++placed;
    }
}

void impulseActiveAnims(std::span<Object* const> objects)
{
    for (Object* object : objects) {
        if (!object || !object->host || object->host->kind != HostKind::ActiveAnim) continue;
        VarSlot* slot = getVar<"state">(*object);
        if (!slot) continue;
        const int32_t state = varInt<"state">(*object);
        int32_t next = state;
        // Both tests read state and not next, so a 1 that has just become 3 is not turned back
        // into 1 by the second test. A state of 4 matches neither and is not written.
        if (state == 1 || state == 2) next = 3;
        if (state == 0 || state == 3) next = 1;
        if (next == state) continue;
        objectVars::storeCoordinate(slot, static_cast<float>(next));
    }
}

} // namespace qm::ui::play
