/*
 * Turns an actor into the archetype its morph record names, keeping the same Object while its
 * class, look and components change. finish takes the record and saves "hp", becomeArchetype swaps
 * the class through a data block or a classic class, and restart runs the creation scripts and
 * starts the new animation. Last come the saved "hp" and, in a battle, the choice of AI
 * components. The order matters, because the class change and the scripts may overwrite variables
 * that finish restores afterwards.
 */
#include "level/actors/actor_morph.h"

#include "core/battle/classic_marks.h"
#include "core/classes/class_chain.h"
#include "core/classes/looks.h"
#include "core/classes/world_objects.h"
#include "core/objects/call_by_name.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/schema/block_lookup.h"
#include "level/actors/actor_anim.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"

#include <optional>
#include <vector>

namespace qm::level::morph {
namespace {

bool isBattleFighter(const World& world, const Object& actor)
{
    // Matches by identity, so another object of the same class does not count.
    for (const BattleFighter& fighter : world.battle.fighters)
        if (fighter.object == &actor) return true;
    return false;
}

// Drops the components that script component declarations gave the actor.
void dropScriptComponents(Object& actor)
{
    actor.components.retainIf([](Object* component) { return !component->cls || !component->cls->componentDecl; });
    // The mask is derived from the components, so it has to be rebuilt whenever the list changes.
    actor.rebuildTraitMask();
}

// The data block path: a new class over the old class's parent, named
// after the archetype, and the block's look, actor tables and values.
Error becomeBlock(World& world, Object& actor, const core::BlockRef& ref)
{
    Runtime& runtime = world.runtime;
    // Cleared so that findAnim no longer answers with slots of the old look.
    actor.host->actor.look.anims.clear();
    dropScriptComponents(actor);
    // Built on the old class's parent, not on the old class, so repeated morphs do not stack one
    // class on another.
    QM_TRY_ASSIGN(Class* const cls, runtime.makeClass("qm", actor.cls ? actor.cls->parent : nullptr));
    QM_TRY_ASSIGN(cls->ruleName, arena::copyText(runtime.worldArena(), ref.block->name));
    actor.cls = cls;
    QM_TRY_ASSIGN(const std::optional<core::BlockRef> look, classes::applyLook(world, ref, 0));
    if (look) QM_TRY(classes::applyActor(world, actor, *look));
    return classes::applyChain(world, actor, ref, 0);
}

// The classic marks come fresh; the other components follow them in their order.
Status renewClassicMarks(World& world, Object& actor)
{
    // Sets the other components aside before the list is emptied, so they can be appended behind
    // the new marks.
    std::vector<Object*> others;
    for (Object* component : actor.components)
        if (!component->cls || !component->cls->nativeComponent) others.push_back(component);
    actor.components.retainIf([](Object*) { return false; });
    QM_TRY(core::attachClassicMarks(world, actor));
    for (Object* component : others) QM_TRY(actor.components.push(world.runtime.worldArena(), component));
    actor.rebuildTraitMask();
    return success();
}

// "init" and OnCreate of the new class, its classic marks, the record's mesh,
// an idle and the record's animation.
Status restart(World& world, Object& actor, const MorphRecord& record)
{
    Runtime& runtime = world.runtime;
    QM_TRY(world::callByName(runtime, actor, "init", {}).error);
    QM_TRY(runtime.callEvent(actor, traits::hookMethod<"Object.OnCreate">(), {}).error);
    // The guard is needed because the std::vector in renewClassicMarks reports a failed allocation
    // by throwing.
    if (world.rules.projectRules()) QM_TRY(catchOutOfMemory([&] { return renewClassicMarks(world, actor); }));
    if (!record.mesh.empty()) {
        if (VarSlot* mesh = objectVars::mesh(actor)) {
            QM_TRY_ASSIGN(const std::string_view copy, arena::copyText(runtime.worldArena(), record.mesh));
            mesh->value = Value::ofString(copy);
        }
    }
    ActorState& state = actor.host->actor;
    // The idle comes first so the actor has something to play if the record names no animation;
    // otherwise the record's animation replaces it.
    actorAnim::pickIdle(state);
    // pickIdle can return without calling playAnim, leaving noBlend set; clearing it lets the
    // record's animation blend in.
    state.noBlend = 0;
    if (!record.animation.empty()) actorAnim::playAnim(state, record.animation, false, false);
    return success();
}

// Whether the actor took the archetype; a warning when it could not.
Result<bool> becomeArchetype(World& world, Object& actor, std::string_view archetype)
{
    // With a resolver only data blocks are tried, and a failed lookup does not fall through to the
    // classic classes.
    if (world.archetypeResolver) {
        const Checker* checker = blocks::checkerOf(world.runtime);
        const std::optional<core::BlockRef> ref =
            checker ? blocks::findForClassicFile(*checker, archetype, blocks::kSpawnPrefixes) : std::nullopt;
        if (!ref) {
            log::warn(text::cat("morph ", archetype, ": no such archetype"));
            return false;
        }
        QM_TRY(becomeBlock(world, actor, *ref));
        return true;
    }
    Result<Class*> cls = world.runtime.classicClass(archetype);
    if (!cls) {
        // Only running out of memory is passed up; other errors become a warning and the morph is
        // given up.
        if (cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        log::warn(text::cat("morph ", archetype, ": ", errorName(cls.error())));
        return false;
    }
    // The old slots go only once the class is found, so a failed lookup leaves the actor
    // unchanged.
    actor.host->actor.look.anims.clear();
    actor.cls = *cls;
    QM_TRY(world::initObjectVars(world.runtime, actor, **cls));
    return true;
}

} // namespace

Status finish(World& world, Object& actor)
{
    ActorState& state = actor.host->actor;
    state.morphDone = 0;
    if (!state.morph.present) return success();
    // Copied and cleared before the scripts run, so a record set while they run is not wiped
    // afterwards.
    const MorphRecord record = state.morph;
    state.morph = {};
    // Saves the value, not the slot, because the class change may replace the actor's variables.
    const VarSlot* hpSlot = objectVars::hp(actor);
    const std::optional<Value> hp = hpSlot ? std::optional<Value>(hpSlot->value) : std::nullopt;

    QM_TRY_ASSIGN(const bool became, becomeArchetype(world, actor, record.archetype));
    if (became) QM_TRY(restart(world, actor, record));

    // Runs after restart, so the kept value wins over what "init" or OnCreate stored.
    if (record.keepHp && hp) {
        // Written back in the variable's declared kind, which a new class may have changed.
        if (VarSlot* slot = objectVars::hp(actor)) {
            if (slot->kind == TypeKind::Int) slot->value = Value::ofInt(hp->classicInt());
            else if (slot->kind == TypeKind::Float) slot->value = Value::ofFloat(hp->toFloat());
            else slot->value = *hp;
        }
    }
    // Waits until the class and components are final, since the AI selection works on the actor as
    // it now is.
    if (world.rules.projectRules() && world.battle.active && isBattleFighter(world, actor))
        QM_TRY(world.tickServices.battle->selectAiComponents(world, actor));
    return success();
}

} // namespace qm::level::morph
