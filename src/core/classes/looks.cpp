/*
 * Finds the look block that applies to an actor block and copies its contents into an object's
 * host. applyLook does the search, following archetypes and same_as targets by calling itself;
 * applyActor then sets the block's plain values and lets ActorWriter fill the tables. Entries that
 * do not fit, such as a record without a needed number or one more than a table holds, are skipped
 * silently, so one bad record does not stop the rest.
 */
#include "core/classes/looks.h"

#include "core/objects/actor_look.h"
#include "core/schema/block_exprs.h"
#include "core/schema/block_lookup.h"
#include "core/catalogue/catalogue_lookup.h"
#include "core/classes/block_values.h"
#include "core/classes/class_chain.h"
#include "core/objects/host.h"
#include "core/schema/schema.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/checker/checker.h"

#include <cstring>

namespace qm::classes {
namespace {

// The longest idle name that is not flagged as long: 15 characters give flag 0, 16 give 1.
constexpr size_t kLongIdleName = 15;

// The stance of a record: its int `state` in 0-8, 0 without one; none skips it.
std::optional<uint8_t> stanceOf(const Expr& record)
{
    const Expr* state = blockExprs::recordField(record, "state");
    if (!state) return 0;
    const std::optional<int32_t> number = schema::literalInt(*state);
    // A state that is present but not a literal in range drops the record, unlike a missing one,
    // which means stance 0. A state of 9 or -1 is therefore skipped.
    if (!number || *number < 0 || *number >= static_cast<int32_t>(kStances)) return std::nullopt;
    return static_cast<uint8_t>(*number);
}

// A missing field and one that holds no name both come back as the empty text.
std::string_view nameField(const Expr& record, std::string_view field)
{
    const Expr* value = blockExprs::recordField(record, field);
    if (!value) return {};
    return blockExprs::nameText(*value).value_or(std::string_view());
}

// Holds references into the World and the host, so both must outlive the writer.
class ActorWriter {
public:
    ActorWriter(World& world, Host& host) : world_(world), host_(host), look_(host.actor.look) {}

    Error items(const Block& block)
    {
        for (const BlockField& item : block.assignments) {
            if (item.value->kind != ExprKind::List) continue;
            for (const Expr* element : item.value->list.items) {
                if (!blockExprs::isRecord(*element)) continue;
                const std::optional<uint8_t> stance = stanceOf(*element);
                // Tested before the item's name, so a walk record with a bad state is skipped too,
                // although walk makes no use of the stance.
                if (!stance) continue;
                if (item.name == "walk") walk(*element);
                else if (item.name == "idles") idle(*element, *stance);
                else if (item.name == "slots")
                    QM_TRY(actorClass::addAnim(look_.anims, arena(), engineRules(), *stance,
                                               nameField(*element, "name"), nameField(*element, "anim")));
            }
        }
        return Error::None;
    }

    // With several reference items the last readable one stays, while not_in_place names add up.
    Error extras(const Block& block)
    {
        for (const BlockField& item : block.assignments) {
            if (item.name == "reference") {
                if (const std::optional<std::string_view> text = blockExprs::nameText(*item.value))
                    look_.reference = *text;
            } else if (item.name == "not_in_place" && item.value->kind == ExprKind::List) {
                for (const Expr* element : item.value->list.items)
                    if (const std::optional<std::string_view> text = blockExprs::nameText(*element))
                        QM_TRY(look_.notInPlace.push(arena(), *text));
            }
        }
        return Error::None;
    }

private:
    std::pmr::memory_resource& arena() { return world_.runtime.worldArena(); }
    // Chooses between the two walk speed tables and is handed on to addAnim for the animation
    // slots.
    bool engineRules() const { return world_.rules.projectRules(); }

    void walk(const Expr& record)
    {
        const std::string_view name = nameField(record, "anim");
        const Expr* speedField = blockExprs::recordField(record, "speed");
        const std::optional<float> speed = speedField ? schema::literalFloat(*speedField) : std::nullopt;
        if (!speed) return;
        if (!engineRules()) {
            // The classic table is keyed by animation code. Names without a code share entry 0,
            // where the last speed written stays.
            host_.actor.classicWalkSpeeds[actorClass::animCode(name).value_or(0)] = *speed;
            return;
        }
        // A name too long for the slot's fixed buffer is dropped, not cut, since a cut name could
        // match another animation.
        if (name.size() > kWalkAnimNameCapacity) return;
        NamedWalkSpeed* free = nullptr;
        for (NamedWalkSpeed& slot : host_.actor.walkSpeeds) {
            // Length 0 marks a free slot. The first is remembered, but the scan goes on because
            // the same name may sit in a later slot and must be updated there, not entered twice.
            if (slot.animationLength == 0) {
                if (!free) free = &slot;
                continue;
            }
            if (text::equalsIgnoreCase(std::string_view(slot.animation.data(), slot.animationLength), name)) {
                slot.speed = *speed;
                return;
            }
        }
        // The table is full and the name is new, so the speed is dropped.
        if (!free) return;
        free->speed = *speed;
        std::memcpy(free->animation.data(), name.data(), name.size());
        free->animationLength = static_cast<uint8_t>(name.size());
    }

    void idle(const Expr& record, uint8_t stance)
    {
        const Expr* weightField = blockExprs::recordField(record, "weight");
        const std::optional<int32_t> weight = weightField ? schema::literalInt(*weightField) : std::nullopt;
        // An idle needs a literal whole-number weight; without one it takes no place in the set.
        if (!weight) return;
        IdleSet& set = look_.idles[stance];
        if (set.count >= kIdlesPerStance) return;
        const std::string_view name = nameField(record, "anim");
        // Weights below 1 are stored as 0, so -3 becomes 0 while the idle still uses up one of the
        // stance's places.
        set.entries[set.count] = IdleEntry{name, *weight < 1 ? 0 : *weight, name.size() > kLongIdleName ? uint8_t{1} : uint8_t{0}};
        ++set.count;
    }

    World& world_;
    Host& host_;
    ActorLook& look_;
};

} // namespace

// The block's own look item decides first, then the archetype, then same_as. Both kinds of step
// raise the depth, so a loop through either ends in ArchetypeCycle.
Result<std::optional<core::BlockRef>> applyLook(World& world, const core::BlockRef& ref, uint32_t depth)
{
    if (depth > kMaxChainDepth) return Error::ArchetypeCycle;
    const Checker* checker = blocks::checkerOf(world.runtime);
    if (!checker) return std::optional<core::BlockRef>();
    if (const BlockField* look = core::findField(*ref.block, "look")) {
        // A look item that is not a path ends the search with none; the archetype is not asked.
        if (look->value->kind != ExprKind::Path) return std::optional<core::BlockRef>();
        return blocks::findOfKind(*checker, *ref.decl, "look", look->value->path.text);
    }
    if (!ref.block->archetype.empty()) {
        const std::optional<core::BlockRef> archetype = archetypeOf(world, ref);
        // Naming an archetype that cannot be found is an error, not a reason to try same_as.
        if (!archetype) return Error::NoArchetype;
        QM_TRY_ASSIGN(const std::optional<core::BlockRef> found, applyLook(world, *archetype, depth + 1));
        // A look item anywhere in the archetype chain settles the matter even if it led to no
        // block. Only a chain without one lets the search go on to same_as.
        if (found || chainHasItem(world, *archetype, "look")) return found;
    }
    if (isTopLevel(ref)) {
        if (const std::optional<core::BlockRef> target = sameAsTarget(world, *ref.block))
            return applyLook(world, *target, depth + 1);
    }
    return std::optional<core::BlockRef>();
}

Error applyActor(World& world, Object& object, const core::BlockRef& look)
{
    // Block values are applied even to an object without a host; only the tables further down need
    // one.
    QM_TRY(world::warnScriptFault(world.runtime, object,
                                  world::applyBlockValues(world, object, *look.decl, *look.block, world::BlockSource::Modules)));
    if (!object.host) return Error::None;
    ActorWriter writer(world, *object.host);
    // Walk, idle and slot tables are written for actor hosts only, the reference and the
    // not_in_place names for a host of any kind.
    if (object.host->kind == HostKind::Actor) QM_TRY(writer.items(*look.block));
    return writer.extras(*look.block);
}

} // namespace qm::classes
