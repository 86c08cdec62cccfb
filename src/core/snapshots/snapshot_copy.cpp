/*
 * Turns a running level into arena-held records, copies whole snapshots, and adds carried items to
 * the current level's record. `captureLevel` walks the world's objects, subscriptions and walk
 * changes and appends one level record; `clone` rebuilds each level in a new arena through
 * `copyLevel` and then runs `carryItems`. Values on both paths go through `copyAt`, where the
 * context decides whether a live object reference gets the level's name in front. Records are
 * filled before they are appended, because `append` stores a bitwise copy.
 */
#include "core/snapshots/snapshot_copy.h"

#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/row_priority.h"
#include "script/runtime/runtime.h"
#include "script/runtime/runtime_class.h"
#include "script/values/arena.h"
#include "script/values/names.h"

#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm::snapshot {
namespace {

// An item or weapon with exactly this `place` counts as the party's without a look at its owner.
constexpr int32_t kPartyPlace = 200;

// Either mark is enough, and the other bits of `heroFlags` are ignored. The `heroFlag` that
// `captureLevel` stores comes from the low bit alone.
bool travelsWithParty(const Host& host) { return (host.heroFlags & 1u) != 0 || host.hero != 0; }

// Null means that the name has no id or that the object has no variable under it; `keptByParty`
// treats both alike.
const Value* varValue(const Object& object, std::string_view name)
{
    const std::optional<names::NameId> id = names::find(name);
    if (!id) return nullptr;
    const VarSlot* const slot = object.varById(*id);
    return slot ? &slot->value : nullptr;
}

// A live reference stays unqualified when its target (a component's owner)
// is in the party's keeping.
bool keptByParty(const World& world, const Object& referenced)
{
    const Object& target = referenced.owner ? *static_cast<Object*>(referenced.owner) : referenced;
    if (!target.host) return false;
    if (travelsWithParty(*target.host)) return true;
    if (target.host->kind != HostKind::Item && target.host->kind != HostKind::Weapon) return false;
    const Value* const place = varValue(target, "place");
    if (!place || !place->isInt()) return false;
    // A place of 200 is kept at once, 3 goes on to the owner lookup, and 0 or a negative number
    // ends here.
    if (place->asInt() == kPartyPlace) return true;
    if (place->asInt() <= 0) return false;
    const Value* const owner = varValue(target, "owner");
    if (!owner || !owner->isString()) return false;
    // The owner is held as a text, so it is looked up among the running objects; a name that finds
    // none leaves the reference to be qualified.
    const Object* const holder = world.runtime.findObject(owner->asString());
    return holder && holder->host && travelsWithParty(*holder->host);
}

// The cell keeps the view and not a copy of the text, so `name` must already live in the arena or
// outlast it.
Result<Value> reference(std::pmr::memory_resource& arena, std::string_view name)
{
    QM_TRY_ASSIGN(ObjectCell* const cell, arena::allocateArray<ObjectCell>(arena, 1));
    *cell = ObjectCell{name, {}, nullptr};
    return Value::ofObject(cell);
}

Result<Value> copyReference(std::pmr::memory_resource& arena, const ObjectCell& cell, const CaptureContext& context)
{
    // The cell already says which level it belongs to, so its own qualifier is used and the
    // context's level name is not added.
    if (!cell.qualifier.empty()) {
        QM_TRY_ASSIGN(const std::string_view joined, names::joinColons(arena, cell.qualifier, cell.name));
        return reference(arena, joined);
    }
    // Cells made by `reference` arrive here when a snapshot is copied again: the joined text is
    // already in `name` and the qualifier is empty, so nothing is qualified twice.
    if (!cell.object) {
        QM_TRY_ASSIGN(const std::string_view name, arena::copyText(arena, cell.name));
        return reference(arena, name);
    }
    QM_TRY_ASSIGN(const std::string_view name, qualifiedName(arena, *cell.object));
    // The party test needs a world; when `qualify` is set without one, a live reference gets the
    // level's name.
    if (!context.qualify || (context.world && keptByParty(*context.world, *cell.object))) return reference(arena, name);
    QM_TRY_ASSIGN(const std::string_view joined, names::joinColons(arena, context.levelName, name));
    return reference(arena, joined);
}

Result<Value> copyAt(std::pmr::memory_resource& arena, const Value& value, const CaptureContext& context,
                     uint32_t depth)
{
    switch (value.tag) {
    case ValueTag::Object: return copyReference(arena, *value.asObject(), context);
    case ValueTag::List: {
        // The outermost list or record has depth 0, so 64 nested ones pass (depths 0 to 63) and a
        // 65th gives BadSave, while a plain value inside the 64th is still copied. The limit also
        // ends the recursion should a list contain itself.
        if (depth >= kMaxValueDepth) return Error::BadSave;
        const std::span<Value> items = value.asList();
        QM_TRY_ASSIGN(Value* const copy, arena::allocateArray<Value>(arena, items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            QM_TRY_ASSIGN(copy[i], copyAt(arena, items[i], context, depth + 1));
        }
        return Value::ofList(copy, items.size());
    }
    case ValueTag::Record: {
        if (depth >= kMaxValueDepth) return Error::BadSave;
        const RecordBody& body = *value.asRecord();
        QM_TRY_ASSIGN(RecordBody* const copy, arena::allocateArray<RecordBody>(arena, 1));
        *copy = RecordBody{};
        // Keys and values are copied by their own counts, so a body where the two differ keeps
        // both as they are. Keys go through `copyAt` as well, so a reference used as a key is
        // rewritten like one used as a value.
        QM_TRY_ASSIGN(copy->keys, arena::allocateArray<Value>(arena, body.keyCount));
        for (uint64_t i = 0; i < body.keyCount; ++i) {
            QM_TRY_ASSIGN(copy->keys[i], copyAt(arena, body.keys[i], context, depth + 1));
        }
        copy->keyCount = body.keyCount;
        QM_TRY_ASSIGN(copy->values, arena::allocateArray<Value>(arena, body.valueCount));
        for (uint64_t i = 0; i < body.valueCount; ++i) {
            QM_TRY_ASSIGN(copy->values[i], copyAt(arena, body.values[i], context, depth + 1));
        }
        copy->valueCount = body.valueCount;
        return Value::ofRecord(copy);
    }
    // `clone` gets no context, so a tag that needs its references rewritten must have its own case
    // above.
    default: return value.clone(arena);
    }
}

// The name the object is made from again: a World with the archetype
// resolver makes it from its rule-row name once the rules worked that out;
// a classic World only from its class file's own name.
std::string_view classWord(const World& world, const Object& object)
{
    // Without a class there is no rule name or class name to take, so the object's own name stands
    // in.
    if (!object.cls) return object.name;
    if (world.archetypeResolver && !object.cls->ruleName.empty()) return object.cls->ruleName;
    return object.cls->name;
}

bool skipped(std::string_view name, std::span<const std::string_view> skip)
{
    for (const std::string_view other : skip)
        if (text::equalsIgnoreCase(name, other)) return true;
    return false;
}

Result<std::string_view> copyText(LevelSnapshot& snapshot, std::string_view text)
{
    return arena::copyText(snapshot.memory(), text);
}

// A variable's name in the arena: objects of a level mostly hold the same
// names in the same order, so a name equal to the one at the same position
// of `alike` (in the same arena) shares its text instead of another copy.
Result<std::string_view> sharedName(std::pmr::memory_resource& arena, std::string_view name,
                                    const ArenaList<VarEntry>* alike, uint32_t position)
{
    // The comparison is exact, since sharing a text that differed in case would change the saved
    // spelling. If `alike` holds place, owner and this object holds place, idle, the first name is
    // shared and the second is copied.
    if (alike && position < alike->count && (*alike)[position].name == name) return (*alike)[position].name;
    return arena::copyText(arena, name);
}

// A record's class word: objects of a level often come in runs of one
// class, so a word equal to the previous record's shares its text.
Result<std::string_view> sharedClassName(std::pmr::memory_resource& arena, std::string_view className,
                                         const ArenaList<ObjectRecord>& records)
{
    // Only the last record is compared, so classes A, A, B, A store three texts: the second A is
    // shared and the last one is copied again.
    if (!records.empty() && records.back().className == className) return records.back().className;
    return arena::copyText(arena, className);
}

Result<ArenaList<VarEntry>> copyVars(std::pmr::memory_resource& arena, const ArenaList<VarEntry>& vars,
                                     const ArenaList<VarEntry>* alike)
{
    ArenaList<VarEntry> copy;
    QM_TRY(reserve(arena, copy, vars.size()));
    // Recorded references hold a name and no live object, so `copyReference` settles them before
    // it reads the context, and a default one will do.
    const CaptureContext plain;
    for (const VarEntry& entry : vars) {
        VarEntry made;
        QM_TRY_ASSIGN(made.name, sharedName(arena, entry.name, alike, copy.count));
        QM_TRY_ASSIGN(made.value, copyAt(arena, entry.value, plain, 0));
        QM_TRY(append(arena, copy, made));
    }
    return copy;
}

// The first object of that name in the level; none when it has none.
const ObjectRecord* firstNamed(const LevelRecord& level, std::string_view name)
{
    for (const ObjectRecord& object : level.objects)
        if (text::equalsIgnoreCase(object.name, name)) return &object;
    return nullptr;
}

const VarEntry* findEntry(const ObjectRecord& object, std::string_view name)
{
    for (const VarEntry& entry : object.variables)
        if (text::equalsIgnoreCase(entry.name, name)) return &entry;
    return nullptr;
}

// Records by name, ASCII case ignored; the names are the records' own.
using NameIndex = std::unordered_map<std::string_view, const ObjectRecord*, rules::FoldedHash, rules::FoldedEqual>;
using NameSet = std::unordered_set<std::string_view, rules::FoldedHash, rules::FoldedEqual>;

// The first object of each name in the level.
NameIndex firstsOf(const LevelRecord& level)
{
    // The keys are views of the records' names and the values point into the level's object list,
    // so the index describes that list only until it grows.
    NameIndex firsts;
    firsts.reserve(level.objects.size());
    // `try_emplace` leaves an existing key alone, so a later object with the same name does not
    // displace the first.
    for (const ObjectRecord& object : level.objects) firsts.try_emplace(object.name, &object);
    return firsts;
}

// The owner a record names when it is held: a non-empty "owner" text and a
// "place" (an int, or a float cut toward zero) above 0.
std::optional<std::string_view> carrierOwner(const ObjectRecord& object)
{
    const VarEntry* const owner = findEntry(object, "owner");
    const VarEntry* const place = findEntry(object, "place");
    if (!owner || !place || !owner->value.isString() || owner->value.asString().empty()) return std::nullopt;
    // An int 1 or a float 1.5 (cut to 1) counts as held; an int 0, a float 0.9 (cut to 0) and a
    // value of another type do not.
    if (place->value.isInt()) {
        if (place->value.asInt() <= 0) return std::nullopt;
    } else if (place->value.isFloat()) {
        // Below one, a float cuts to 0 or less; NaN is not above anything.
        if (!(place->value.asFloat() >= 1.0f)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return owner->value.asString();
}

} // namespace

// Each call starts again at depth 0, so the nesting limit applies to one variable's value and not
// to an object as a whole.
Result<Value> copyValue(std::pmr::memory_resource& arena, const Value& value, const CaptureContext& context)
{
    return copyAt(arena, value, context, 0);
}

// A component Lock owned by Chest gives "Chest#Lock"; an object without an owner keeps its plain
// name. The level's name is not part of this, `copyReference` adds it.
Result<std::string_view> qualifiedName(std::pmr::memory_resource& arena, const Object& object)
{
    if (!object.owner) return arena::copyText(arena, object.name);
    return arena::concat(arena, {object.owner->name, "#", object.name});
}

Result<ArenaList<VarEntry>> captureVars(std::pmr::memory_resource& arena, const CaptureContext& context,
                                        const Object& object, std::span<const std::string_view> skip,
                                        const ArenaList<VarEntry>* alike)
{
    ArenaList<VarEntry> vars;
    // Room for all variables, skipped ones included, means that `append` never grows the list here
    // and leaves no outgrown array behind in the arena.
    QM_TRY(reserve(arena, vars, object.variables.size()));
    for (const auto& entry : object.variables.entries()) {
        const std::string_view name = names::text(entry.id);
        if (skipped(name, skip)) continue;
        VarEntry made;
        // The position is the count of names written so far, so skipped variables do not shift the
        // match against an `alike` list captured with the same skips.
        QM_TRY_ASSIGN(made.name, sharedName(arena, name, alike, vars.count));
        QM_TRY_ASSIGN(made.value, copyValue(arena, entry.value.value, context));
        QM_TRY(append(arena, vars, made));
    }
    return vars;
}

Result<ArenaList<ComponentRecord>> captureComponents(std::pmr::memory_resource& arena, const CaptureContext& context,
                                                     std::span<Object* const> components)
{
    ArenaList<ComponentRecord> records;
    for (const Object* const component : components) {
        // A component without variables leaves no record, so the recorded list can be shorter than
        // the live one.
        if (!component || component->variables.empty()) continue;
        ComponentRecord record;
        QM_TRY_ASSIGN(record.name, arena::copyText(arena, component->name));
        QM_TRY_ASSIGN(record.variables, captureVars(arena, context, *component));
        QM_TRY(append(arena, records, record));
    }
    return records;
}

// An empty optional is not a failure: `captureLevel` leaves that subscription out and carries on.
Result<std::optional<SubscriptionRecord>> methodRef(std::pmr::memory_resource& arena, const Subscription& subscription)
{
    const Object* const component = subscription.component;
    // The record names its subscriber through the owner and its method through the class, so both
    // must exist. The owner also needs a host, because `captureLevel` writes no record for an
    // object without one.
    if (!component || !component->owner || !component->owner->host || !component->attached() || !component->cls)
        return std::optional<SubscriptionRecord>();
    const ClassMethod* const method = component->cls->findMethod(subscription.methodId);
    if (!method) return std::optional<SubscriptionRecord>();
    SubscriptionRecord record;
    QM_TRY_ASSIGN(record.subscriber, qualifiedName(arena, *component));
    QM_TRY_ASSIGN(record.event, arena::copyText(arena, subscription.event));
    QM_TRY_ASSIGN(record.method, arena::copyText(arena, method->name));
    return std::optional<SubscriptionRecord>(record);
}

Status captureLevel(LevelSnapshot& snapshot, const World& world)
{
    std::pmr::memory_resource& arena = snapshot.memory();
    // With `qualify` on, a reference to Chest captured in level Cave gets a name joined from both,
    // while a reference to something the party keeps stays bare.
    const CaptureContext context{world.levelName, &world, true};
    LevelRecord level;
    QM_TRY(reserve(arena, level.objects, static_cast<uint32_t>(world.runtime.objects.size())));
    for (const Object* const object : world.runtime.objects) {
        if (!object || !object->host || object->host->kind == HostKind::Ambient) continue;
        const Host& host = *object->host;
        ObjectRecord record;
        // The record appended last serves as the pattern for variable names. `back` must not be
        // called on an empty list, hence the null for the first object.
        QM_TRY_ASSIGN(record.variables,
                      captureVars(arena, context, *object, {}, level.objects.empty() ? nullptr
                                                                                : &level.objects.back().variables));
        QM_TRY_ASSIGN(record.name, arena::copyText(arena, object->name));
        QM_TRY_ASSIGN(record.className, sharedClassName(arena, classWord(world, *object), level.objects));
        QM_TRY_ASSIGN(record.idle, arena::copyText(arena, host.actor.forcedIdle));
        // The mask drops the high bits, so a host kind of 0x16 would be recorded as 6, which is
        // `kRecordKindWeapon`.
        record.kind = static_cast<uint8_t>(static_cast<uint8_t>(host.kind) & 0x0fu);
        record.enabled = object->enabled != 0;
        record.deleted = (host.deleted & 1u) != 0;
        record.placed = host.actor.placed != 0;
        record.heroFlag = (host.heroFlags & 1u) != 0;
        record.spareFlag = host.spareFlag != 0;
        record.battleGrid = host.actor.onBattleFloor != 0;
        record.state = host.actorState;
        record.animFlag = host.actor.animationLooping != 0;
        if (host.kind == HostKind::Item || host.kind == HostKind::Weapon) {
            QM_TRY_ASSIGN(record.anim, arena::copyText(arena, host.actor.animationName));
        }
        // Nothing is reserved here: the list starts with room for 4 and doubles, so five skills
        // end with a capacity of 8.
        for (const SkillEntry& skill : host.weaponSkills) QM_TRY(append(arena, record.skills, skill));
        QM_TRY_ASSIGN(record.components,
                      captureComponents(arena, context, std::span<Object* const>(object->components.begin(),
                                                                                 object->components.size())));
        record.levelPoints = host.levelPoints;
        QM_TRY(append(arena, level.objects, record));
    }
    for (const Subscription& subscription : world.runtime.subscriptions) {
        QM_TRY_ASSIGN(const std::optional<SubscriptionRecord> made, methodRef(arena, subscription));
        if (made) QM_TRY(append(arena, level.subscriptions, *made));
    }
    for (const AreaWalkChange& change : world.walk.areaChanges) {
        AreaWalkOverride walk;
        QM_TRY_ASSIGN(walk.areaName, arena::copyText(arena, change.area));
        walk.grid = change.grid;
        walk.walkable = change.walkable != 0;
        QM_TRY(append(arena, level.walkOverrides, walk));
    }
    QM_TRY_ASSIGN(level.name, arena::copyText(arena, world.levelName));
    // The level joins the snapshot as the last step, so a failure above leaves `snapshot.levels`
    // unchanged. An older record of the same name has to be gone beforehand if this one is to be
    // found, as `findLevel` returns the first match.
    return append(arena, snapshot.levels, level);
}

Status copyLevel(LevelSnapshot& snapshot, const LevelRecord& source)
{
    std::pmr::memory_resource& arena = snapshot.memory();
    LevelRecord level;
    QM_TRY_ASSIGN(level.name, copyText(snapshot, source.name));
    QM_TRY(reserve(arena, level.objects, source.objects.size()));
    for (const ObjectRecord& object : source.objects) {
        // This brings the flags and numbers over, but the texts and lists still point into the
        // source's arena and each has to be replaced below.
        ObjectRecord made = object;
        // The three lists are emptied first because `append` would otherwise add to the source's
        // items and could write into its storage.
        made.variables = {};
        made.skills = {};
        made.components = {};
        QM_TRY_ASSIGN(made.name, copyText(snapshot, object.name));
        QM_TRY_ASSIGN(made.className, sharedClassName(arena, object.className, level.objects));
        QM_TRY_ASSIGN(made.idle, copyText(snapshot, object.idle));
        QM_TRY_ASSIGN(made.anim, copyText(snapshot, object.anim));
        // The pattern is the previous record of the copy, not of the source: a shared name must
        // live in the arena of the snapshot being built.
        QM_TRY_ASSIGN(made.variables,
                      copyVars(arena, object.variables, level.objects.empty() ? nullptr : &level.objects.back().variables));
        for (const SkillEntry& skill : object.skills) QM_TRY(append(arena, made.skills, skill));
        for (const ComponentRecord& component : object.components) {
            ComponentRecord copy;
            QM_TRY_ASSIGN(copy.name, copyText(snapshot, component.name));
            QM_TRY_ASSIGN(copy.variables, copyVars(arena, component.variables, nullptr));
            QM_TRY(append(arena, made.components, copy));
        }
        QM_TRY(append(arena, level.objects, made));
    }
    for (const AreaWalkOverride& walk : source.walkOverrides) {
        AreaWalkOverride copy = walk;
        QM_TRY_ASSIGN(copy.areaName, copyText(snapshot, walk.areaName));
        QM_TRY(append(arena, level.walkOverrides, copy));
    }
    for (const SubscriptionRecord& sub : source.subscriptions) {
        SubscriptionRecord copy;
        QM_TRY_ASSIGN(copy.subscriber, copyText(snapshot, sub.subscriber));
        QM_TRY_ASSIGN(copy.event, copyText(snapshot, sub.event));
        QM_TRY_ASSIGN(copy.method, copyText(snapshot, sub.method));
        QM_TRY(append(arena, level.subscriptions, copy));
    }
    return append(arena, snapshot.levels, level);
}

Result<LevelSnapshot> clone(const LevelSnapshot& source, std::pmr::memory_resource& allocator)
{
    // The half-made copy goes with its arena whenever a step fails.
    return catchOutOfMemory([&]() -> Result<LevelSnapshot> {
        QM_TRY_ASSIGN(LevelSnapshot copy, LevelSnapshot::make(allocator));
        QM_TRY_ASSIGN(copy.current, copyText(copy, source.current));
        QM_TRY_ASSIGN(copy.hero, copyText(copy, source.hero));
        QM_TRY_ASSIGN(copy.name, copyText(copy, source.name));
        copy.immunity = source.immunity;
        for (const LevelRecord& level : source.levels) QM_TRY(copyLevel(copy, level));
        // This comes last because it finds the current level by name among the copied levels. The
        // clone can therefore hold more objects in its current level than the source does.
        QM_TRY(carryItems(copy));
        return copy;
    });
}

bool heldByCarrier(const LevelRecord& level, const ObjectRecord& object)
{
    if (object.deleted) return false;
    const std::optional<std::string_view> owner = carrierOwner(object);
    if (!owner) return false;
    // The first object with the owner's name decides: a hero further down the list with the same
    // name does not make the item held.
    const ObjectRecord* const holder = firstNamed(level, *owner);
    return holder && holder->heroFlag;
}

// Adds to the current level the items and weapons that other levels record as held by one of its
// heroes. The records in the other levels stay where they are, and a second run adds nothing,
// since the names are present by then.
Status carryItems(LevelSnapshot& snapshot)
{
    LevelRecord* const current = snapshot.currentLevel();
    if (!current) return success();
    return catchOutOfMemory([&]() -> Status {
        const NameIndex here = firstsOf(*current);
        // The names whose first object here is a hero: the owners that hold.
        NameSet heroes;
        for (const auto& [name, first] : here)
            if (first->heroFlag) heroes.insert(name);
        // Gives the answer of `heldByCarrier` for the current level, but from the prepared set
        // instead of a list scan. The owner must be a hero in the current level, even when the
        // object comes from another one.
        const auto held = [&](const ObjectRecord& object) {
            if (object.deleted || heroes.empty()) return false;
            const std::optional<std::string_view> owner = carrierOwner(object);
            return owner && heroes.contains(*owner);
        };
        // Whether every level's first object of a name is held, worked out
        // for all names at once when the first held item asks.
        struct Verdict {
            uint32_t level;
            bool held;
        };
        std::unordered_map<std::string_view, Verdict, rules::FoldedHash, rules::FoldedEqual> verdicts;
        bool judged = false;
        const auto heldEverywhere = [&](std::string_view name) {
            if (!judged) {
                judged = true;
                size_t objects = 0;
                for (const LevelRecord& level : snapshot.levels) objects += level.objects.size();
                verdicts.reserve(objects);
                for (uint32_t l = 0; l < snapshot.levels.size(); ++l) {
                    for (const ObjectRecord& object : snapshot.levels[l].objects) {
                        // A new name starts as held and each level's first object of that name can
                        // only lower it. A Sword held in level 0 but not in level 2 goes from true
                        // to false and stays false, whatever later levels say.
                        const auto [verdict, first] = verdicts.try_emplace(object.name, Verdict{l, true});
                        // A fresh entry already carries level `l`, so without the `first` test the
                        // object that created it would be passed over unjudged.
                        if (!first && verdict->second.level == l) continue; // not the level's first of that name
                        verdict->second.level = l;
                        verdict->second.held = verdict->second.held && held(object);
                    }
                }
            }
            const auto verdict = verdicts.find(name);
            return verdict == verdicts.end() || verdict->second.held;
        };
        // Finds are collected first and appended after the scan, because growing the current list
        // would move it away from the storage that `here` points into.
        std::vector<ObjectRecord> taken;
        NameSet takenNames;
        for (const LevelRecord& level : snapshot.levels) {
            // The comparison is by address, so only the record that `currentLevel` returned is
            // left out.
            if (&level == current) continue;
            for (const ObjectRecord& candidate : level.objects) {
                if (candidate.kind != kRecordKindItem && candidate.kind != kRecordKindWeapon) continue;
                if (!held(candidate)) continue;
                // Names are compared with case ignored, and an object already in the current level
                // wins over any candidate. Among the other levels the first in list order supplies
                // the record.
                if (here.contains(candidate.name) || takenNames.contains(candidate.name)) continue;
                if (!heldEverywhere(candidate.name)) continue;
                taken.push_back(candidate);
                takenNames.insert(candidate.name);
            }
        }
        // The new record shares its texts and lists with the one left in the other level, as both
        // use the same arena, so a value changed in place through one shows in the other.
        for (const ObjectRecord& object : taken) QM_TRY(append(snapshot.memory(), current->objects, object));
        return success();
    });
}

} // namespace qm::snapshot
