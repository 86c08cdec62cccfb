/*
 * Draws the items lying in a level and its actors as models into a layer target. For an object to
 * be drawn, the code finds the cached model by mesh name, fills a `ModelDraw`, passes it to
 * `drawModel` and turns the bounds left in the target into the object's screen box. Actors also
 * get a blended pose, a held weapon, linked meshes, riders, frost or shock overlays and extra
 * bodies. Frost levels, overlay textures and poses last between frames in the scene's
 * `ModelLayerState`. `drawActors` also takes over poses the shadow pass left there, so it relies
 * on the same actor order.
 */
#include "level/layer/models/object_models.h"

#include "core/camera/projection.h"
#include "core/objects/item_cards.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "level/layer/models/layer_objects.h"
#include "level/layer/models/model_emit.h"
#include "level/layer/models/pose_blend.h"
#include "level/layer/raster/arena_resource.h"
#include "level/models/model_anim.h"
#include "level/textures/texture_cache.h"
#include "platform/text.h"
#include "rules/tunables/tunables_lookup.h"
#include "script/runtime/object.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace qm::layer {
namespace {

// Half of pi, in radians: `drawItems` takes it off an item's angle, so an angle of 0 is drawn at a
// yaw of minus a quarter turn.
constexpr float kQuarterTurn = 1.5707964f;
// Stretches a phase of 0 to 1 over one full period of the cosine.
constexpr float kTwoPi = 6.2831855f;

// Replaces NaN and the infinities, so a bad tunable can't spread into the distance test or the
// alpha.
float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Only x is compared: a max below the min means there are no bounds, while equal ends still count
// as valid.
bool boundsValid(const LayerTarget& target) { return target.boundsMax[0] >= target.boundsMin[0]; }

void writeScreenBox(Host& host, const LayerTarget& target)
{
    // Without bounds the box is cleared, so the object doesn't keep the box of an earlier frame.
    if (!boundsValid(target)) {
        host.screenBox = {};
        return;
    }
    // The scroll is added to both corners, and the last value, 1, sets this box apart from the
    // cleared one.
    host.screenBox = {target.boundsMin[0] + target.scrollX, target.boundsMin[1] + target.scrollY,
                      target.boundsMax[0] + target.scrollX, target.boundsMax[1] + target.scrollY, 1};
}

// Compares squared distances, which needs no square root, and ignores height. The edge counts as
// near: with a range of 50, offsets of 30 and 40 give 2500 <= 2500.
bool anyPartyMemberNear(World& world, const objectVars::Position& at, float range)
{
    const world::Party party = world::party(world);
    for (const Object* member : party.objects()) {
        const objectVars::Position p = objectVars::position(*member);
        const float dx = p.x - at.x, dy = p.y - at.y;
        if (dx * dx + dy * dy <= range * range) return true;
    }
    return false;
}

// The result is a view into the rules row or a literal, so it must not be kept longer than the
// row. An empty name in the row falls back to the built-in one.
std::string_view holdPointName(World& world, bool twoHanded)
{
    const rows::HoldPointsRow& holds = world.rules.style().holdPoints;
    if (twoHanded) return holds.twoHands.empty() ? std::string_view("two_hands") : holds.twoHands;
    return holds.oneHand.empty() ? std::string_view("one_hand") : holds.oneHand;
}

// The held part: a weapon a scene shows in the hands, else in battle the
// fighter's weapon when its rules row lets it hold that weapon. This runs on
// the main thread while the frame's models are gathered, before the raster
// jobs start, so the row lookup may fill the rules' memo.
ModelAttachment heldPart(const ObjectScene& scene, Object& actor, const CachedModel& drawn)
{
    World& world = scene.world;
    const Host& host = *actor.host;
    // Bit 0 gives the scene's weapon precedence. If its mesh is empty or not found the hands stay
    // empty, with no fallback to the fighter's weapon.
    if ((host.heldWeapon.shown & 1) != 0) {
        const CachedModel* weapon = host.heldWeapon.mesh.empty() ? nullptr : scene.models.get(host.heldWeapon.mesh);
        if (weapon == nullptr) return {};
        return modelFrames::attachmentAtPoint(drawn, *weapon, holdPointName(world, (host.heldWeapon.twoHanded & 1) != 0));
    }
    const BattleFighter* fighter = fighterOf(world, actor);
    // A `linksChanged` other than 0 keeps the battle weapon out of the hands, but not a weapon
    // shown by a scene.
    if (fighter == nullptr || fighter->weapon == nullptr || host.actor.linksChanged != 0) return {};
    if (!inventory::rowAccepts(world.runtime, world.rules, actor, *fighter->weapon)) return {};
    const std::string_view mesh = objectVars::meshName(*fighter->weapon);
    const CachedModel* weapon = mesh.empty() ? nullptr : scene.models.get(mesh);
    if (weapon == nullptr) return {};
    return modelFrames::attachmentAtPoint(drawn, *weapon, holdPointName(world, varInt<"two_handed">(*fighter->weapon) == 1));
}

// Plays the link's animation once from the tick in `link.word`, one frame per tick, then stays on
// the last frame. With frames 20 to 50, 12 elapsed ticks give frame 32 and 100 give frame 50; with
// `flag` set the start waits 10 ticks, so 12 give frame 22.
uint32_t linkFrame(const LinkMesh& link, const CachedModel& model, uint64_t tick)
{
    if (link.text.empty()) return 0;
    const ModelAnimation* animation = modelFrames::findAnimation(model.model, link.text);
    // A reversed range must stop here, because the unsigned subtraction at the end would wrap.
    if (animation == nullptr || animation->lastFrame < animation->firstFrame) return 0;
    // A start tick still ahead counts as 0 elapsed, where a plain unsigned subtraction would wrap
    // to a huge number.
    uint64_t elapsed = tick > link.word ? tick - link.word : 0;
    if (link.flag != 0) elapsed = elapsed > 10 ? elapsed - 10 : 0;
    return animation->firstFrame + static_cast<uint32_t>(std::min<uint64_t>(elapsed, animation->lastFrame - animation->firstFrame));
}

// Adds the actor's linked meshes first and then its riders to `draw.parts`. A mesh that isn't
// found or has no valid attachment point is skipped without failing the draw; running out of
// memory while the list grows comes back as a status.
Status addParts(const ObjectScene& scene, const Object& actor, const CachedModel& drawn, ModelDraw& draw)
{
    return catchOutOfMemory([&]() -> Status {
        const uint64_t tick = scene.world.tickCounter;
        for (const LinkMesh& link : actor.host->actor.linkMeshes) {
            const CachedModel* model = link.mesh.empty() ? nullptr : scene.models.get(link.mesh);
            if (model == nullptr) continue;
            ModelAttachment part = modelFrames::attachmentAtPoint(drawn, *model, link.link);
            if (!part.valid) continue;
            part.frame = linkFrame(link, *model, tick);
            draw.parts.push_back(part);
        }
        // Riders point to their carrier, so all actors are searched again for each carrier drawn.
        return forEachActor(scene.world, [&](Object& rider) -> Status {
            const Host* host = rider.host;
            if (host == nullptr || rider.enabled == 0 || (host->deleted & 1) != 0) return success();
            if (host->actor.riderLink.on == 0 || host->actor.riderLink.carrier != &actor) return success();
            const std::string_view mesh = objectVars::meshName(rider);
            const CachedModel* model = mesh.empty() ? nullptr : scene.models.get(mesh);
            if (model == nullptr) return success();
            ModelAttachment part = modelFrames::attachmentAtPoint(drawn, *model, host->actor.riderLink.link);
            if (!part.valid) return success();
            // A rider's frame comes from its own actor state, not from the carrier's.
            part.frame = modelFrames::modelFrame(host->actor, model->model, scene.world.rules.projectRules());
            draw.parts.push_back(part);
            return success();
        });
    });
}

void applyFrost(const ObjectScene& scene, const Object& actor, const BattleFighter& fighter, ModelDraw& draw)
{
    ModelLayerState& state = scene.state;
    // The level heads for 4 while the fighter is frozen and not removed, and otherwise back to 0,
    // so frost also fades out gradually.
    const float target = fighter.freezeTurns >= 1 && fighter.removed == 0 ? 4.0f : 0.0f;
    if (!state.frostLoaded) {
        // Set before loading, so the textures are tried only once and not again in each frame when
        // one can't be loaded.
        state.frostLoaded = true;
        if (scene.textures != nullptr)
            for (size_t slot = 0; slot < state.frostTextures.size(); ++slot)
                state.frostTextures[slot] = scene.textures->loadSingle("textures/" + std::to_string(slot + 1) + ".3df");
    }
    const uint64_t tick = scene.world.tickCounter;
    // A reference into the map, so the step below is kept for the actor's next draw.
    float& level = state.frost[&actor];
    // Steps by the ticks since the last draw; drawing again in the same tick leaves the level as
    // it is.
    level = stepFrost(level, target, tick > scene.lastDrawTick ? tick - scene.lastDrawTick : 0);
    const std::optional<size_t> slot = frostSlot(level);
    if (!slot || !state.frostTextures[*slot]) return;
    // The overlay points at the texture inside the layer state, which must stay in place until the
    // model is drawn.
    draw.overlay1 = {&*state.frostTextures[*slot], 1.0f, 0.0f, 0.0f, false, true};
}

void applyShock(const ObjectScene& scene, ModelDraw& draw)
{
    ModelLayerState& state = scene.state;
    if (!state.shockLoaded) {
        state.shockLoaded = true;
        std::string_view name = scene.world.rules.style().interfaceEffects.shock;
        if (name.empty()) name = "current.3df";
        if (scene.textures != nullptr) state.shockTexture = scene.textures->loadSingle("textures/" + std::string(name));
    }
    if (!state.shockTexture) return;
    // The remainder is taken on integers, so a large tick count loses no precision. The phase runs
    // from 0 to 1 and wraps: tick 10 gives 90 / 255, about 0.35, and tick 29 gives 261 % 256 = 5,
    // about 0.02.
    const float phase = static_cast<float>((scene.world.tickCounter * 9) % 256) / 255.0f;
    draw.overlay2 = {&*state.shockTexture, 3.0f, phase, std::cos(kTwoPi * phase), true, true};
}

// The actor's extra bodies drawn beside its model, their bounds united with the target's.
Status drawExtraBodies(LayerTarget& target, FrameArena& arena, const ObjectScene& scene, Object& actor,
                       const CachedModel& model, const ModelDraw& actorDraw)
{
    ActorState& state = actor.host->actor;
    // The actor's own bounds are saved first, because each `drawModel` below leaves the bounds of
    // its own body in the target.
    const float unionMin[2] = {target.boundsMin[0], target.boundsMin[1]};
    const float unionMax[2] = {target.boundsMax[0], target.boundsMax[1]};
    float bounds[4] = {unionMin[0], unionMin[1], unionMax[0], unionMax[1]};
    for (size_t slot = 0; slot < state.extraBodies.size(); ++slot) {
        ExtraBody& body = state.extraBodies[slot];
        if (body.enabled == 0 || body.model.empty()) continue;
        const CachedModel* extra = scene.models.get(body.model);
        if (extra == nullptr) continue;
        ModelDraw draw;
        // A body shares the actor's place, scale, fade, glow and overlays, but not its held weapon
        // or parts, which would otherwise be drawn again.
        draw.overlay1 = actorDraw.overlay1;
        draw.overlay2 = actorDraw.overlay2;
        draw.x = actorDraw.x;
        draw.y = actorDraw.y;
        draw.baseZ = actorDraw.baseZ;
        draw.yaw = actorDraw.yaw;
        draw.scale = actorDraw.scale;
        draw.alpha = actorDraw.alpha;
        draw.depthBias = actorDraw.depthBias;
        draw.glow = actorDraw.glow;
        draw.writeDepth = actorDraw.writeDepth;
        draw.overlaysOnly = actorDraw.overlaysOnly;
        draw.valid = true;
        // The offset comes from the actor's model, not from the extra one.
        PosedModel posed{extra, {}, false, model.offset()};
        // A body on hold skips both the choice of frame and the blend, and keeps the default frame
        // of `ModelDraw`.
        if (body.hold == 0) {
            const uint32_t frame = modelFrames::modelFrame(state, extra->model, scene.world.rules.projectRules());
            body.start = frame;
            draw.frame = frame;
            PoseSource source;
            source.blendCounter = state.blendCounter;
            source.changeCount = static_cast<uint32_t>(body.changeCount);
            source.blended = body.blended != 0;
            source.previousFrame = body.current;
            source.targetFrame = frame;
            source.slotModel = extra;
            // Poses are kept under the actor and slot together, so the bodies of one actor don't
            // blend into each other.
            QM_TRY_ASSIGN(const PosedModel blended, blendSlot(scene.state.poses, arena,
                                                              {&actor, static_cast<uint8_t>(slot)}, source, *extra, draw));
            posed.nodes = blended.nodes;
            posed.blended = blended.blended;
        }
        QM_TRY(drawModel(target, arena, scene.camera, posed, draw));
        if (boundsValid(target)) {
            bounds[0] = std::min(bounds[0], target.boundsMin[0]);
            bounds[1] = std::min(bounds[1], target.boundsMin[1]);
            bounds[2] = std::max(bounds[2], target.boundsMax[0]);
            bounds[3] = std::max(bounds[3], target.boundsMax[1]);
        }
    }
    // The caller makes the screen box from the target's bounds, so the union has to be put back
    // there.
    target.boundsMin[0] = bounds[0];
    target.boundsMin[1] = bounds[1];
    target.boundsMax[0] = bounds[2];
    target.boundsMax[1] = bounds[3];
    return success();
}

} // namespace

// The defaults of `FlashTunables` serve twice: for a tunable the table lacks and for one that
// isn't finite.
FlashTunables flashTunables(World& world)
{
    tunables::Lookup& table = world.rules.tunables();
    FlashTunables out;
    const FlashTunables defaults;
    out.range = finiteOr(tunables::readFloat(table, "flash_range", defaults.range), defaults.range);
    out.minimum = finiteOr(tunables::readFloat(table, "flash_min", defaults.minimum), defaults.minimum);
    out.speed = finiteOr(tunables::readFloat(table, "flash_speed", defaults.speed), defaults.speed);
    return out;
}

// Swings between `minimum` and 1. Tick 0 gives the minimum; at speed 1 the peak comes near tick
// 47, where the sine's argument is about pi / 2, and the absolute value makes the cycle repeat
// about every 94 ticks.
float pulse(const FlashTunables& flash, uint64_t tick)
{
    return std::fabs(std::sin(static_cast<float>(tick) / 30.0f * flash.speed)) * (1.0f - flash.minimum) + flash.minimum;
}

// Mode 2 fades in and mode 3 fades out by the counter, ignoring `fadeAlpha`; other modes use
// `fadeAlpha` alone. Below 0.6 the actor becomes a ghost: in mode 2 a counter of 5 gives a ghost
// with fade 0.3, and 11 gives a plain alpha of 0.66. From 17 on, the fade is complete.
ActorOpacity actorOpacity(uint8_t fadeMode, uint32_t fadeCounter, uint8_t fadeAlpha)
{
    ActorOpacity out;
    if (fadeMode == 2 || fadeMode == 3) {
        const float k = std::min(static_cast<float>(fadeCounter) * 0.06f, 1.0f);
        const float a = fadeMode == 2 ? k : 1.0f - k;
        if (a >= 0.6f) {
            out.alpha = a;
        } else {
            out.ghost = true;
            out.fade = a;
        }
        return out;
    }
    if (fadeAlpha == 0) out.skip = true;
    out.alpha = static_cast<float>(fadeAlpha) / 255.0f;
    return out;
}

// Moves half a level per tick without passing the target, so going from 0 to 4 takes 8 ticks. The
// cap of 30 ticks already covers 15 levels.
float stepFrost(float level, float target, uint64_t ticks)
{
    const float step = static_cast<float>(std::min<uint64_t>(ticks, 30)) * 0.5f;
    return level < target ? std::min(level + step, target) : std::max(level - step, target);
}

// Stronger frost takes a lower slot: level 1 gives slot 3, 2.7 gives slot 2, and 4 or more gives
// slot 0. Below 1 there is no overlay.
std::optional<size_t> frostSlot(float level)
{
    const float whole = std::floor(level);
    // Written as a negation so that NaN also ends here, before the conversion to an integer.
    if (!(whole >= 1.0f)) return std::nullopt;
    const auto k = static_cast<int64_t>(std::min(whole, 4.0f));
    return static_cast<size_t>(((4 - k) % 8 + 8) % 8);
}

// Returns whether at least one item was drawn. An item without a mesh or cached model is passed
// over and keeps its old screen box.
Result<bool> drawItems(LayerTarget& target, FrameArena& arena, const ObjectScene& scene)
{
    World& world = scene.world;
    const float levelScale = projection::actorScale(world.currentLevel);
    const float viewScale = levelScale * scene.actorScaleFactor;
    const FlashTunables flash = flashTunables(world);
    // Items pulse only outside battles, cutscenes and a paused view.
    const bool mayPulse = world.battle.active != 1 && world.play.screen.cutscene == 0 && !scene.viewPaused;
    bool drawn = false;
    QM_TRY(forEachItem(world, [&](Object& item) -> Status {
        if (!lyingItem(item)) return success();
        const std::string_view mesh = objectVars::meshName(item);
        const CachedModel* model = mesh.empty() ? nullptr : scene.models.get(mesh);
        if (model == nullptr) return success();
        const objectVars::Position at = objectVars::position(item);
        ModelDraw draw;
        draw.x = at.x;
        draw.y = at.y;
        draw.baseZ = at.z;
        const VarSlot* angle = objectVars::angle(item);
        draw.yaw = (angle != nullptr ? objectVars::asFloat(angle) : 0.0f) - kQuarterTurn;
        // A scale of 0 or less counts as 1, so such an item isn't shrunk to nothing or mirrored.
        const float ownScale = objectVars::asFloat(getVar<"scale">(item));
        draw.scale = (ownScale > 0.0f ? ownScale : 1.0f) * viewScale;
        draw.frame = modelFrames::animFrame(item.host->actor, model->model);
        draw.alpha = 1.0f;
        // The range follows the level's scale but not `actorScaleFactor`, which only changes the
        // drawn size.
        if (mayPulse && varInt<"visible">(item) != 0 && anyPartyMemberNear(world, at, flash.range * levelScale))
            draw.alpha = pulse(flash, world.tickCounter);
        draw.depthBias = 0.03f;
        draw.writeDepth = true;
        draw.valid = true;
        QM_TRY(drawModel(target, arena, scene.camera, {model, {}, false}, draw));
        // Must come before the next item's draw, which puts its own bounds in the target.
        writeScreenBox(*item.host, target);
        drawn = true;
        return success();
    }));
    return drawn;
}

// Returns whether an actor was drawn. `selected` is written only when the selected hero is drawn
// with valid bounds, so the caller's value otherwise stays.
Result<bool> drawActors(LayerTarget& target, FrameArena& arena, const ObjectScene& scene, DrawnBounds& selected)
{
    World& world = scene.world;
    // Backs the parts lists with the frame's arena; it is declared outside the lambda so that it
    // outlives each list.
    ArenaResource memory(arena);
    bool drawn = false;
    // The shadow pass posed some of the actors, going through them in this
    // order: the next one it posed is the only one the actor can be, and one
    // it posed is drawn.
    std::vector<PosedActor>& posedActors = scene.state.posedActors;
    size_t next = 0;
    const Status drawnAll = forEachActor(world, [&](Object& actor) -> Status {
        // With A and C posed and actors A, B, C, A takes the first entry, B doesn't match C and
        // goes through `drawnActor`, and C takes the second. In another order the index would
        // stick, and later actors would be posed anew.
        const PosedActor* earlier = next < posedActors.size() && posedActors[next].actor == &actor ? &posedActors[next++] : nullptr;
        if (earlier == nullptr && !drawnActor(world, actor)) return success();
        const std::string_view mesh = objectVars::meshName(actor);
        const CachedModel* model = earlier != nullptr ? earlier->posed.model
                                   : mesh.empty()     ? nullptr
                                                      : scene.models.get(mesh);
        if (model == nullptr) return success();
        ActorState& state = actor.host->actor;
        const ActorOpacity opacity = actorOpacity(state.fadeMode, state.fadeCounter, state.fadeAlpha);
        if (opacity.skip) return success();
        ModelDraw draw;
        draw.parts = std::pmr::vector<ModelAttachment>(&memory);
        modelFrames::drawForObject(draw, world, scene.actorScaleFactor, actor, *model);
        if (!draw.valid) return success();
        PosedModel posed;
        if (earlier != nullptr) {
            // Pose and frame are taken over together, because they belong to each other.
            posed = earlier->posed;
            draw.frame = earlier->frame;
        } else {
            QM_TRY_ASSIGN(posed, poseBlend(scene.state.poses, arena, actor, state, *model, draw, world.rules.projectRules()));
        }

        draw.held = heldPart(scene, actor, *model);
        QM_TRY(addParts(scene, actor, *model, draw));
        // The ghost case below draws only overlays and a glow whose values shrink with the fade: a
        // fade of 0.5 gives 0.1 and 0.15.
        draw.alpha = opacity.alpha;
        if (opacity.ghost) {
            draw.overlaysOnly = true;
            draw.glow = {{0.2f * opacity.fade, 0.3f * opacity.fade}, opacity.fade, true};
        }
        if (state.morphCountdown != 0) draw.writeDepth = false;
        // The overlays must be set before `drawExtraBodies`, which copies them from this draw.
        if (const BattleFighter* fighter = fighterOf(world, actor)) applyFrost(scene, actor, *fighter, draw);
        if (state.fadeMode == 1) applyShock(scene, draw);

        // A skin is handed on only if the shadow pass made one for this actor.
        QM_TRY(drawModel(target, arena, scene.camera, posed, draw,
                         earlier != nullptr && earlier->skinned ? &earlier->skin : nullptr));
        drawn = true;
        QM_TRY(drawExtraBodies(target, arena, scene, actor, *model, draw));
        // Comes after the extra bodies, so the box covers them too.
        writeScreenBox(*actor.host, target);
        // The name is compared without regard to case, and the bounds go out without the scroll
        // that `writeScreenBox` adds.
        if (boundsValid(target) && !world.selectedHero.empty() && text::equalsIgnoreCase(actor.name, world.selectedHero))
            selected = {target.boundsMin[0], target.boundsMin[1], target.boundsMax[0], target.boundsMax[1], true};
        return success();
    });
    // Cleared before a failure is passed on, so that the next frame can't match entries left from
    // this one.
    posedActors.clear();
    QM_TRY(drawnAll);
    return drawn;
}

} // namespace qm::layer
