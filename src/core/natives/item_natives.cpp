#include "core/natives/item_natives.h"

#include "core/camera/named_list.h"
#include "core/camera/projection.h"
#include "core/classes/archetype_objects.h"
#include "core/hooks/host_fields.h"
#include "core/natives/native_args.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "loaders/store/safe_path.h"
#include "platform/checked.h"
#include "platform/text.h"
#include "script/values/arena.h"

#include <optional>
#include <span>

namespace qm::natives::items {
namespace {

using Args = std::span<const Value>;
using Body = AnswerBody;

constexpr int32_t kNoItem = -1;
constexpr int32_t kAnchorPoint = -1;      // the area's control point in place of one of its points
constexpr int64_t kApproachBelow = 20;    // the approach point lies this far below the item on screen

bool isLiveItem(const Object* object)
{
    return object && object->host &&
           (object->host->kind == HostKind::Item || object->host->kind == HostKind::Weapon) &&
           (object->host->deleted & 1) == 0;
}

bool isWeapon(const Object* object) { return object && object->host && object->host->kind == HostKind::Weapon; }

// The object the first argument names, or the caller for "this"; none
// without an engine record. A name no object has is counted as missing (a
// count that finds no memory is dropped: the answer is none all the same).
Object* itemArg(World& world, Runtime& runtime, Object* caller, Args args)
{
    const Result<Object*> found = objectOrThis(runtime, world.missingNames, caller, args);
    Object* const object = found ? *found : nullptr;
    return object && object->host ? object : nullptr;
}

// Writes a number into a variable keeping its declared kind: a float one
// takes the float, an int one the integer; others and none are left alone.
void storeNumber(VarSlot* slot, const Value& value)
{
    if (!slot) return;
    if (slot->kind == TypeKind::Float) slot->value = Value::ofFloat(value.toFloat());
    else if (slot->kind == TypeKind::Int) slot->value = Value::ofInt(value.toInt());
}

Result<int32_t> createItem(World& world, Args args, HostKind kind)
{
    const std::string_view name = textArg(args, 0);
    const std::string_view archetype = textArg(args, 1);
    // The class name becomes a file name: one that could leave the data
    // folder names no class.
    if (!isSafePath(archetype)) return 0;
    std::optional<std::string_view> owner;
    std::optional<int32_t> count;
    if (args.size() > 2) {
        if (args[2].isString()) owner = args[2].asString();
        else if (args[2].isNumber() || args[2].isBool()) count = args[2].toInt();
    }
    if (args.size() > 3) count = args[3].toInt();
    QM_TRY(world::createItem(world, name, archetype, owner, count, kind));
    return 0;
}

Result<int32_t> itemNewBody(World& world, Runtime&, Object*, Args args)
{
    return createItem(world, args, HostKind::Item);
}

Result<int32_t> weaponNewBody(World& world, Runtime&, Object*, Args args)
{
    return createItem(world, args, HostKind::Weapon);
}

Result<int32_t> animationBody(World& world, Runtime& runtime, Object* caller, Args args)
{
    Object* const item = itemArg(world, runtime, caller, args);
    if (!item) return 0;
    QM_TRY_ASSIGN(const std::string_view name, arena::copyText(world.stringArena, textArg(args, 1)));
    world.services.animation->playAnim(*item, name, false, false);
    ActorState& state = item->host->actor;
    state.idleLock = 1;
    state.animationLooping = args.size() > 2 && args[2].toInt() != 0 ? 1 : 0;
    return 0;
}

// The item on the floor under a point of a named area, and its approach
// point below it: `at` holds the area's name, the point and the height.
void placeAtAreaPoint(World& world, Object& item, Args at)
{
    const LevelArea* const area = list::findNamed40(world.geometry.areas, at[0].asString());
    if (!area) return;
    const int32_t index = at[1].toInt();
    float pointX = area->controlPoint[0];
    float pointY = area->controlPoint[1];
    if (index != kAnchorPoint) {
        if (index < 0 || static_cast<size_t>(index) >= area->points.size()) return;
        const levelText::Vec3& point = area->points[static_cast<size_t>(index)];
        pointX = point[0];
        pointY = point[1];
        storeNumber(getVar<"approach_angle">(item), Value::ofFloat(point[2]));
    }
    const int32_t x = checked::truncateLow32(pointX);
    const int32_t y = checked::truncateLow32(pointY);
    setVarInt<"approach_x">(item, x);
    setVarInt<"approach_y">(item, static_cast<int32_t>(static_cast<int64_t>(y) + kApproachBelow));
    const float screenX = static_cast<float>(x);
    const float screenY = static_cast<float>(y);
    const float floor = world.geometry.walk ? projection::sampleHeight(*world.geometry.walk, screenX, screenY) : 0.0f;
    const WorldPoint position = projection::unproject(world.camera, screenX, screenY, floor + at[2].toFloat());
    objectVars::setPosition(item, position.x, position.y, position.z);
}

Result<int32_t> setPosBody(World& world, Runtime& runtime, Object* caller, Args args)
{
    Object* const item = itemArg(world, runtime, caller, args);
    if (!item || args.size() < 4) return 0;
    if (args[1].isString())
        placeAtAreaPoint(world, *item, args.subspan(1));
    else
        objectVars::setPosition(*item, args[1].toFloat(), args[2].toFloat(), args[3].toFloat());
    return 0;
}

Result<int32_t> setAngleBody(World& world, Runtime& runtime, Object* caller, Args args)
{
    Object* const item = itemArg(world, runtime, caller, args);
    if (!item || args.size() < 2) return 0;
    // Not converted from degrees: the scripts that call this already pass
    // the value the drawing reads.
    storeNumber(objectVars::angle(*item), Value::ofFloat(args[1].toFloat()));
    return 0;
}

Result<int32_t> setNameIdBody(World& world, Runtime& runtime, Object* caller, Args args)
{
    Object* const item = itemArg(world, runtime, caller, args);
    if (item && args.size() >= 2) setVarInt<"classic_id">(*item, args[1].toInt());
    return 0;
}

Result<int32_t> getNameIdBody(World& world, Runtime& runtime, Object* caller, Args args)
{
    const Object* const item = itemArg(world, runtime, caller, args);
    return isLiveItem(item) ? varInt<"classic_id">(*item) : kNoItem;
}

Result<int32_t> setPlaceBody(World& world, Runtime& runtime, Object* caller, Args args)
{
    Object* const item = itemArg(world, runtime, caller, args);
    if (!isLiveItem(item) || args.size() < 2 || !args[1].isInt()) return 0;
    const int32_t place = args[1].asInt();
    VarSlot* const ownerSlot = objectVars::owner(*item);
    const std::string_view ownerName = varString<"owner">(*item);
    if (place == inventory::kInWorld && ownerSlot && !ownerName.empty()) {
        const int32_t oldPlace = objectVars::placeInt(*item);
        Object* owner = runtime.findObject(ownerName);
        if (owner && (!owner->host || owner->host->kind != HostKind::Actor)) owner = nullptr;
        ownerSlot->value = Value::ofString({});
        if (oldPlace == inventory::kInHand && owner) {
            Object* const held = inventory::itemInPlace(runtime.objects, *owner, inventory::kInHand);
            world.services.stance->updateWeaponStance(world, *owner, held);
        }
    }
    objectVars::setPlace(*item, place);
    return 0;
}

Result<int32_t> getPlaceBody(World& world, Runtime& runtime, Object* caller, Args args)
{
    const Object* const item = itemArg(world, runtime, caller, args);
    return isLiveItem(item) ? objectVars::placeInt(*item) : kNoItem;
}

Result<int32_t> setVisibleBody(World& world, Runtime& runtime, Object* caller, Args args)
{
    Object* const item = itemArg(world, runtime, caller, args);
    if (item && args.size() >= 2) setVarInt<"visible">(*item, args[1].toInt());
    return 0;
}

// The action number of a value: numbers and bools as integers, a name as
// its action; none for an unknown name.
std::optional<int32_t> actionOf(const rules::RulesState& rules, const Value& value)
{
    if (value.isInt() || value.isFloat() || value.isBool()) return value.toInt();
    if (!value.isString()) return 0;
    const std::string_view name = value.asString();
    if (text::equalsIgnoreCase(name, "none")) return 0;
    if (text::equalsIgnoreCase(name, "walk")) return -1;
    return actionCode(rules, name);
}

Result<int32_t> setFuncIdBody(World& world, Runtime& runtime, Object* caller, Args args)
{
    Object* const item = itemArg(world, runtime, caller, args);
    if (!item || args.size() < 2) return 0;
    if (const std::optional<int32_t> action = actionOf(world.rules, args[1])) setVarInt<"action">(*item, *action);
    return 0;
}

// Whether a live stack of the weapon's ammunition with a count above 0
// belongs to the owner; the empty owner name asks for a stack nobody owns.
bool ownsAmmo(std::span<Object* const> objects, std::string_view ownerName, const Object& weapon)
{
    const int32_t ammo = varInt<"ammo">(weapon);
    for (const Object* object : objects) {
        if (!isLiveItem(object) || varInt<"classic_id">(*object) != ammo || varInt<"count">(*object) <= 0) continue;
        const std::string_view owner = varString<"owner">(*object);
        if (ownerName.empty() ? owner.empty() : text::equalsIgnoreCase(owner, ownerName)) return true;
    }
    return false;
}

Result<int32_t> actorHasAmmoBody(World&, Runtime& runtime, Object*, Args args)
{
    const Object* const weapon = runtime.findObject(textArg(args, 1));
    if (!isWeapon(weapon)) return 0;
    return ownsAmmo(runtime.objects, textArg(args, 0), *weapon) ? 1 : 0;
}

Result<int32_t> anyHeroHasAmmoBody(World& world, Runtime& runtime, Object*, Args args)
{
    const Object* const weapon = runtime.findObject(textArg(args, 0));
    if (!isWeapon(weapon)) return 0;
    const world::Party party = world::party(world);
    for (const Object* member : party.objects())
        if (ownsAmmo(runtime.objects, member->name, *weapon)) return 1;
    return 0;
}

} // namespace

QM_NATIVE_IN_WORLD(itemNew, itemNewBody)
QM_NATIVE_IN_WORLD(weaponNew, weaponNewBody)
QM_NATIVE_IN_WORLD(animation, animationBody)
QM_NATIVE_IN_WORLD(setPos, setPosBody)
QM_NATIVE_IN_WORLD(setAngle, setAngleBody)
QM_NATIVE_IN_WORLD(setNameId, setNameIdBody)
QM_NATIVE_IN_WORLD(getNameId, getNameIdBody)
QM_NATIVE_IN_WORLD(setPlace, setPlaceBody)
QM_NATIVE_IN_WORLD(getPlace, getPlaceBody)
QM_NATIVE_IN_WORLD(setVisible, setVisibleBody)
QM_NATIVE_IN_WORLD(setFuncId, setFuncIdBody)
QM_NATIVE_IN_WORLD(actorHasAmmo, actorHasAmmoBody)
QM_NATIVE_IN_WORLD(anyHeroHasAmmo, anyHeroHasAmmoBody)


} // namespace qm::natives::items
