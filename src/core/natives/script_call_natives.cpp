/*
 * Finds objects by name or as "this", runs their script functions and repaints walk cells. Each
 * native stores its default answer first, so an early return for a missing object or World still
 * leaves a valid result. Both walk-circle natives share one helper that reads the radius, projects
 * the object and hands whole pixels to the lattice walk. Immediate calls by objectCall share
 * another helper that brings the answer home, and a link marks the calling World while a function
 * runs in another one. A queued call copies its texts first, because the queue only borrows them.
 */
#include "core/natives/script_call_natives.h"

#include "core/camera/projection.h"
#include "core/natives/native_args.h"
#include "core/objects/call_by_name.h"
#include "core/objects/host.h"
#include "core/world/world.h"
#include "loaders/store/safe_path.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"

#include <cmath>
#include <optional>
#include <span>

namespace qm::natives::scriptCalls {
namespace {

using Args = std::span<const Value>;

// Also the step between lattice points, so neighbouring points fall in neighbouring cells and one
// walk never touches a cell twice.
constexpr int64_t kCellSize = 8;
constexpr int32_t kSmallestRadius = 2;
constexpr uint8_t kWalkBits = 0x3;  // bit 0 walkable, bit 1 kept beside it
// A centre farther out than this leaves every lattice point of any 32-bit
// radius off a map of 32-bit size (at most 2^35 pixels a side).
constexpr int64_t kFarthestCentre = int64_t{1} << 40;
constexpr float kTruncationLimit = 9.2233720e18f;  // 2^63

// Sets the value and clears the error together; later code overwrites only the part that differs.
void answer(NativeResult& result, int32_t value)
{
    result.value = Value::ofInt(value);
    result.error = Error::None;
}

// Accepts null, so a lookup result can be passed straight in. Bit 0 of `deleted` rules an object
// out even while it can still be found.
bool isItem(const Object* object)
{
    return object && object->host && (object->host->kind == HostKind::Item || object->host->kind == HostKind::Weapon) &&
           (object->host->deleted & 1) == 0;
}

// A failed lookup becomes null, so callers treat an error like an absent object and keep their
// default answer.
Object* namedOrThis(World& world, Runtime& runtime, Object* caller, Args args)
{
    const Result<Object*> found = objectOrThis(runtime, world.missingNames, caller, args);
    return found ? *found : nullptr;
}

// A float truncated toward zero, 0 from a magnitude of 2^63 on.
int64_t truncated(float value)
{
    // The negated test also catches NaN, for which each comparison is false. Casting NaN or an
    // out-of-range float to int64_t would be undefined behaviour.
    if (!(std::fabs(value) < kTruncationLimit)) return 0;
    return static_cast<int64_t>(value);
}

// The radius as an integer; none for a value that gives no number.
std::optional<int32_t> radiusOf(const VarSlot* slot)
{
    if (!slot) return std::nullopt;
    const Value& value = slot->value;
    if (value.isInt()) return value.asInt();
    if (value.isFloat()) {
        if (!(std::fabs(value.asFloat()) < kTruncationLimit)) return std::nullopt;
        // Keeps the low 32 bits of the truncated number: 12.9 gives 12, and 4294968320.0 (2^32 +
        // 1024) gives 1024. The unsigned steps make that wrap explicit.
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(truncated(value.asFloat()))));
    }
    if (value.isString()) {
        // Spaces around the digits are dropped, so " 24 " gives 24. Text that does not parse means
        // no radius at all, not a radius of 0.
        const Result<int32_t> parsed = numbers::parseSigned<int32_t>(text::trim(value.asString(), " "));
        if (!parsed) return std::nullopt;
        return *parsed;
    }
    return std::nullopt;
}

void walkCircle(NativeResult& result, void* context, Runtime& runtime, Object* caller, Args args, bool walkable)
{
    // Stands as the answer on each path, whether or not a cell changes.
    answer(result, 0);
    if (!context) return;
    World& world = *static_cast<World*>(context);
    Object* const item = namedOrThis(world, runtime, caller, args);
    if (!item) return;
    const std::optional<int32_t> radius = radiusOf(getVar<"walk_block_radius">(*item));
    // A missing radius, one below 2 (negative ones included) and a World without a walk map all
    // stop here, before the projection is worked out.
    if (!radius || *radius < kSmallestRadius || !world.geometry.walk) return;
    const PicturePoint centre = projection::projectObject(world, *item);
    changeWalkCircle(*world.geometry.walk, truncated(centre.x), truncated(centre.y), *radius, walkable);
}

// The first lattice index k with start + 8k >= 0.
int64_t firstOnMap(int64_t start) { return start >= 0 ? 0 : (-start + kCellSize - 1) / kCellSize; }

// While a cross-World call runs, the called World sees the caller as its
// calling World; the link it had before comes back on every way out.
class CallingWorldLink {
public:
    // The old link is read before the body overwrites it, so cross-World calls can nest and each
    // level restores what it found.
    CallingWorldLink(World& called, World& caller) : called_(called), saved_(called.callingWorld)
    {
        called_.callingWorld = &caller;
    }
    ~CallingWorldLink() { called_.callingWorld = saved_; }
    // A copy would restore the saved link a second time, perhaps over a link set since.
    CallingWorldLink(const CallingWorldLink&) = delete;
    CallingWorldLink& operator=(const CallingWorldLink&) = delete;

private:
    World& called_;
    World* saved_;
};

// The object's function run in `target`; an answer from another runtime's
// scratch memory is copied into the calling runtime's.
void callFunction(NativeResult& result, Runtime& target, Runtime& home, Object& object, std::string_view function,
                  Args args)
{
    const CallResult called = world::callByName(target, object, function, args);
    // On an error, or when the function gives no answer, the value the caller stored beforehand
    // stays in the result.
    if (called.error != Error::None) {
        result.error = called.error;
        return;
    }
    if (!called.answered) return;
    if (&target == &home) {
        result.value = called.value;
        return;
    }
    // The clone takes its memory from the calling runtime's string arena, so the result does not
    // depend on the called runtime's scratch memory. A failed copy is reported as the call's
    // error.
    const Result<Value> copied = called.value.clone(home.stringArena);
    if (!copied) result.error = copied.error();
    else result.value = *copied;
}

} // namespace

void changeWalkCircle(WalkMap& map, int64_t cx, int64_t cy, int64_t radius, bool walkable)
{
    // Checked before any arithmetic: with the centre and radius within 2^40, the sums and
    // differences below stay within 2^41 and cannot overflow.
    if (radius <= 0 || cx > kFarthestCentre || cx < -kFarthestCentre || cy > kFarthestCentre ||
        cy < -kFarthestCentre || radius > kFarthestCentre)
        return;
    const int64_t mapWidth = static_cast<int64_t>(map.width) * kCellSize;
    const int64_t mapHeight = static_cast<int64_t>(map.height) * kCellSize;
    // Squares are compared, so no root is needed. For a 32-bit radius each square stays below 2^62
    // and the sum of two fits in 64 bits.
    const uint64_t limit = static_cast<uint64_t>(radius) * static_cast<uint64_t>(radius);
    const int64_t startX = cx - radius;
    const int64_t startY = cy - radius;
    // Starts at the first lattice point on the map instead of stepping through negative ones. With
    // centre 20 and radius 30 the start is -10, firstOnMap gives 2, and the walk begins at pixel
    // 6.
    for (int64_t py = startY + kCellSize * firstOnMap(startY); py <= cy + radius && py < mapHeight; py += kCellSize) {
        const auto dy = static_cast<uint64_t>(py > cy ? py - cy : cy - py);
        for (int64_t px = startX + kCellSize * firstOnMap(startX); px <= cx + radius && px < mapWidth;
             px += kCellSize) {
            const auto dx = static_cast<uint64_t>(px > cx ? px - cx : cx - px);
            // A point exactly on the circle is left out. With radius 16 the offsets are -16, -8,
            // 0, 8 and 16; (8, 8) gives 128 < 256 and counts, (16, 0) gives 256 and does not, so
            // nine points change on an open map.
            if (dx * dx + dy * dy >= limit) continue;
            const uint64_t index =
                static_cast<uint64_t>(py / kCellSize) * map.width + static_cast<uint64_t>(px / kCellSize);
            // Guards against a cell array shorter than width times height.
            if (index >= map.cells.size()) continue;
            uint8_t& flags = map.cells[index].flags;
            // Both bits change together and the other flags are kept: 0x5 becomes 0x7 when set and
            // 0x4 when cleared.
            flags = walkable ? static_cast<uint8_t>(flags | kWalkBits) : static_cast<uint8_t>(flags & ~kWalkBits);
        }
    }
}

void itemGetType(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                 uint32_t count)
{
    answer(result, -1);
    if (!context) return;
    const Object* const item = namedOrThis(*static_cast<World*>(context), runtime, caller, Args(args, count));
    if (isItem(item)) result.value = Value::ofInt(varInt<"kind">(*item));
}

void enableWalkCircle(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                      uint32_t count)
{
    walkCircle(result, context, runtime, caller, Args(args, count), true);
}

void disableWalkCircle(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                       uint32_t count)
{
    walkCircle(result, context, runtime, caller, Args(args, count), false);
}

void queueCall(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    answer(result, 0);
    if (!context) return;
    World& world = *static_cast<World*>(context);
    const Args given(args, count);
    Object* const actor = runtime.findObject(textArg(given, 0));
    if (!actor || !actor->host || actor->host->kind != HostKind::Actor) return;
    // The target must exist when the call is queued, but only its name is stored, not the pointer.
    if (!runtime.findObject(textArg(given, 1))) return;
    const Status queued = [&]() -> Status {
        // The action holds views, and it may run after the script's argument texts are gone, so
        // both names are copied before the push.
        QM_TRY_ASSIGN(const std::string_view object, arena::copyText(world.stringArena, textArg(given, 1)));
        QM_TRY_ASSIGN(const std::string_view function, arena::copyText(world.stringArena, textArg(given, 2)));
        QM_TRY(actor->host->actor.actions.push(world.runtime.worldArena(),
                                               ActorAction{.kind = ActionKind::Call, .text = object, .second = function}));
        // Reached only when both copies and the push succeeded.
        return world.services.animation->runActions(*actor);
    }();
    if (!queued) result.error = queued.error();
}

void actorCall(NativeResult& result, void*, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    answer(result, 0);
    if (count < 3 || !args[0].isString() || !args[1].isString() || !args[2].isString()) return;
    Object* const object = runtime.findObject(args[1].asString());
    if (!object) return;
    // The first argument is passed on as it stands; it need not name an existing object.
    const Value caller = args[0];
    const CallResult called = world::callByName(runtime, *object, args[2].asString(), std::span(&caller, 1));
    result.error = called.error;
}

void objectCall(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    answer(result, 0);
    const Args given(args, count);
    const std::string_view name = textArg(given, 0);
    const std::string_view function = textArg(given, 1);
    const Args rest = given.size() > 2 ? given.subspan(2) : Args();
    // An object in this runtime wins, so the resolver is asked only when the name is unknown here.
    if (Object* const object = runtime.findObject(name)) {
        callFunction(result, runtime, runtime, *object, function, rest);
        return;
    }
    if (!context) return;
    World& world = *static_cast<World*>(context);
    // The name is about to serve as a level name, so it must pass the path check first; a refused
    // name answers int 0 without an error.
    if (!world.resolver.present || !world.resolver.resolve || !SafePath::checkName(name)) return;
    const Result<World*> resolved = world.resolver.resolve(world.resolver.context, name);
    if (!resolved) {
        result.error = resolved.error();
        return;
    }
    World* const other = *resolved;
    if (!other || other == &world) return;
    Object* const object = other->runtime.findObject(name);
    if (!object) return;
    // Set only after the object is found, and held until the answer has been copied home.
    const CallingWorldLink link(*other, world);
    callFunction(result, other->runtime, runtime, *object, function, rest);
}

void anyHeroHasItem(NativeResult& result, void*, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    answer(result, 0);
    const Object* const item = runtime.findObject(textArg(Args(args, count), 0));
    if (!isItem(item)) return;
    const Object* const holder = runtime.findObject(varString<"owner">(*item));
    // Only bit 0 of the hero flags is answered: flags of 3 give 1, flags of 2 give 0.
    if (holder && holder->host) result.value = Value::ofInt(holder->host->heroFlags & 1);
}

} // namespace qm::natives::scriptCalls
