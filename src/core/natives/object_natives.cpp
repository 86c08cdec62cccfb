/*
 * Implements the general calls a script makes on text, values and named objects. A function that
 * may find nothing stores its default answer first and replaces it only once the lookup succeeds,
 * so an early return still leaves a complete result. Those that need the World take it from the
 * context word and keep their default when it is null. Enabling, disabling and deleting share one
 * helper that resolves the name and applies a small change.
 */
#include "core/natives/object_natives.h"

#include "core/natives/native_args.h"
#include "core/objects/host.h"
#include "core/objects/impulse.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/values/text_writer.h"

#include <algorithm>
#include <new>
#include <span>
#include <string>

namespace qm::natives::objectNatives {
namespace {

using Args = std::span<const Value>;

constexpr std::string_view kNoValue = "nil";

// Writes both fields so that nothing left in the result from before survives. Later code that
// replaces result.value alone relies on the error already being None.
void answer(NativeResult& result, const Value& value)
{
    result.value = value;
    result.error = Error::None;
}

// The object the first argument names; a miss is counted in the World's
// missing names, and a count that finds no memory is dropped (none all the same).
Object* namedObject(World& world, Runtime& runtime, Args args)
{
    const Result<Object*> found = objectArg(runtime, world.missingNames, args);
    return found ? *found : nullptr;
}

// The same with "this" for the calling object.
Object* namedOrThis(World& world, Runtime& runtime, Object* caller, Args args)
{
    const Result<Object*> found = objectOrThis(runtime, world.missingNames, caller, args);
    return found ? *found : nullptr;
}

// Switching on and off acts on world objects only: a component has no host.
template <class Change>
void changeNamed(NativeResult& result, void* context, Runtime& runtime, const Value* args, uint32_t count,
                 Change change)
{
    // The 0 goes in before the checks: a null context, an unknown name and an object without a
    // host all answer the same as a completed change, so a script cannot tell them apart.
    answer(result, Value::ofInt(0));
    if (!context) return;
    Object* const object = namedObject(*static_cast<World*>(context), runtime, Args(args, count));
    // deleteObject's change dereferences the host unchecked, so this test has to come first.
    if (object && object->host) change(*object);
}

} // namespace

int32_t compareIgnoringCase(std::string_view a, std::string_view b)
{
    // Only the common length is compared byte by byte, so reading stays inside both texts. "abc"
    // against "abcd" finds no difference there and falls through to the lengths, 3 - 4 = -1.
    const size_t shorter = std::min(a.size(), b.size());
    for (size_t i = 0; i < shorter; ++i) {
        // Without the unsigned step, a byte above 127 would be negative where char is signed and
        // sort before ASCII. "Apple" against "apricot" first differs at the third byte: 112 - 114
        // = -2.
        const auto left = static_cast<unsigned char>(text::asciiLower(a[i]));
        const auto right = static_cast<unsigned char>(text::asciiLower(b[i]));
        if (left != right) return static_cast<int32_t>(left) - static_cast<int32_t>(right);
    }
    // Texts longer than 2^31 bytes do not reach a script: the difference fits.
    return static_cast<int32_t>(static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size()));
}

void stricmp(NativeResult& result, void*, Runtime&, Object*, const Value* args, uint32_t count)
{
    const Args given(args, count);
    answer(result, Value::ofInt(compareIgnoringCase(textArg(given, 0), textArg(given, 1))));
}

void equalsIgnoreCase(NativeResult& result, void*, Runtime&, Object*, const Value* args, uint32_t count)
{
    const Args given(args, count);
    answer(result, Value::ofInt(text::equalsIgnoreCase(textArg(given, 0), textArg(given, 1)) ? 1 : 0));
}

void print(NativeResult& result, void*, Runtime&, Object* caller, const Value* args, uint32_t count)
{
    answer(result, Value::ofInt(0));
    // This is an equality test, not a threshold: at every other level nothing is formatted or
    // logged, and the call still answers 0.
    if (log::level() != static_cast<uint8_t>(log::LogLevel::Info)) return;
    const std::string_view name = caller ? caller->name : std::string_view();
    // Building the strings can throw, and the catch turns that into an error in the result instead
    // of letting the exception leave the native.
    try {
        for (const Value& value : Args(args, count)) {
            std::string printed;
            StringWriter writer(printed);
            if (!value.format(writer)) {
                result.error = Error::OutOfMemory;
                return;
            }
            // The log writes control bytes and ESC as \xNN.
            log::info(text::cat(name, ": print ", printed));
        }
    } catch (const std::bad_alloc&) {
        result.error = Error::OutOfMemory;
    }
}

void getName(NativeResult& result, void*, Runtime&, Object* caller, const Value*, uint32_t)
{
    answer(result, Value::ofString(caller ? caller->name : std::string_view()));
}

void enableObject(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    changeNamed(result, context, runtime, args, count, [](Object& object) { object.enabled = 1; });
}

void disableObject(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    changeNamed(result, context, runtime, args, count, [](Object& object) { object.enabled = 0; });
}

void deleteObject(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    // Deletion is only a mark: bit 0 is set, the other bits of deleted are kept, and nothing is
    // freed here. A later enableObject turns enabled back on but leaves this bit set.
    changeNamed(result, context, runtime, args, count, [](Object& object) {
        object.enabled = 0;
        object.host->deleted |= 1;
    });
}

void impulse(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    answer(result, Value::ofInt(0));
    if (!context) return;
    World& world = *static_cast<World*>(context);
    Object* const object = namedObject(world, runtime, Args(args, count));
    if (object && object->host && object->host->kind == HostKind::ActiveAnim)
        activeAnim::impulse(*object, activeAnim::kToggle);
}

void isObject(NativeResult& result, void*, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    answer(result, Value::ofInt(runtime.findObject(textArg(Args(args, count), 0)) ? 1 : 0));
}

void isHere(NativeResult& result, void*, Runtime&, Object*, const Value* args, uint32_t count)
{
    // Each test protects the next: the count before args[0], the kind before asObject, and null
    // before the qualifier, since an object value may hold no object.
    const bool here = count > 0 && args[0].isObject() && args[0].asObject() && args[0].asObject()->qualifier.empty();
    answer(result, Value::ofInt(here ? 1 : 0));
}

void disableSelf(NativeResult& result, void*, Runtime&, Object* caller, const Value*, uint32_t)
{
    answer(result, Value::ofInt(0));
    if (caller && caller->host && caller->host->kind == HostKind::Actor) caller->enabled = 0;
}

void getNameId(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
               uint32_t count)
{
    answer(result, Value::ofInt(-1));
    if (!context) return;
    const Object* const object = namedOrThis(*static_cast<World*>(context), runtime, caller, Args(args, count));
    if (object) result.value = Value::ofInt(objectVars::classicIdInt(*object));
}

void getClass(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
              uint32_t count)
{
    answer(result, Value::ofString({}));
    if (!context) return;
    World& world = *static_cast<World*>(context);
    const Object* const object = namedOrThis(world, runtime, caller, Args(args, count));
    if (object && object->cls) result.value = Value::ofString(classNames::baseName(runtime, *object->cls, world.rules));
}

void str(NativeResult& result, void*, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    answer(result, Value::ofString(kNoValue));
    if (count == 0 || args[0].isNil()) return;
    const Result<std::string_view> text = args[0].toText(runtime.stringArena);
    // On failure the value stays "nil" beside the error.
    if (!text) result.error = text.error();
    else result.value = Value::ofString(*text);
}

void actionId(NativeResult& result, void* context, Runtime&, Object*, const Value* args, uint32_t count)
{
    answer(result, Value::ofInt(0));
    const std::string_view name = textArg(Args(args, count), 0);
    // The two fixed names are settled before the table and the context are touched, so they work
    // without a World, and a row called "none" or "walk" can never be returned.
    if (text::equalsIgnoreCase(name, "none")) return;
    if (text::equalsIgnoreCase(name, "walk")) {
        result.value = Value::ofInt(-1);
        return;
    }
    if (!context) return;
    const World& world = *static_cast<const World*>(context);
    // Rows are tried in table order, so among rows whose names differ only in case the first wins.
    // Running off the end keeps the 0 stored above, the same answer as "none".
    for (const rows::ActionRow& row : world.rules.lookupTables().rows<rows::ActionRow>()) {
        if (text::equalsIgnoreCase(row.name, name)) {
            result.value = Value::ofInt(row.classicId);
            return;
        }
    }
}

} // namespace qm::natives::objectNatives
