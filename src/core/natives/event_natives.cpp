#include "core/natives/event_natives.h"

#include "core/natives/native_args.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "script/runtime/events.h"
#include "script/runtime/runtime.h"
#include "script/values/text_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <new>
#include <span>
#include <vector>

namespace qm::natives::eventNatives {
namespace {

using Args = std::span<const Value>;

void answer(NativeResult& result, int32_t value, Error error = Error::None)
{
    result.value = Value::ofInt(value);
    result.error = error;
}

bool sameSubscription(const Subscription& a, const Subscription& b)
{
    return a.component == b.component && a.methodId == b.methodId && a.event == b.event;
}

// A subscription an emit collected, with where it stood in the list then.
struct Collected {
    Subscription subscription;
    uint32_t index = 0;
};

// How many collected subscriptions an emit keeps on the stack.
constexpr size_t kCollectedInPlace = 32;

// Whether an identical subscription is still in the list: surely when the
// list has not changed since the emit collected it, else where it stood
// then, else anywhere.
bool stillSubscribed(const Runtime& runtime, const Collected& wanted, uint64_t changesWhenCollected)
{
    const SubscriptionList& list = runtime.subscriptions;
    if (list.changes() == changesWhenCollected) return true;
    if (wanted.index < list.size() && sameSubscription(list[wanted.index], wanted.subscription)) return true;
    return std::any_of(list.begin(), list.end(),
                       [&](const Subscription& present) { return sameSubscription(present, wanted.subscription); });
}

// Raises the runtime's emit depth for as long as one emit runs.
class EmitDepth {
public:
    explicit EmitDepth(Runtime& runtime) : runtime_(runtime) { ++runtime_.emitDepth; }
    ~EmitDepth() { --runtime_.emitDepth; }
    EmitDepth(const EmitDepth&) = delete;
    EmitDepth& operator=(const EmitDepth&) = delete;

private:
    Runtime& runtime_;
};

void logEmit(void* context, std::string_view event, uint32_t count)
{
    if (!context) return;
    BattleState& battle = static_cast<World*>(context)->battle;
    if (!battle.active || !battle.battleLog) return;
    try {
        std::string line = "  emit ";
        text::appendEscaped(line, event);
        line += text::cat(" n=", count, "\n");
        (void)battle.battleLog->write(line);
    } catch (const std::bad_alloc&) {
        // The log loses the line.
    }
}

// Runs the handlers collected for one emit; answers how many ran.
Result<uint32_t> runHandlers(Runtime& runtime, std::span<const Collected> collected, Args handlerArgs)
{
    const uint64_t changesWhenCollected = runtime.subscriptions.changes();
    // The owners are looked at one handler after another, between calls;
    // asking for them all first lets their memory arrive together.
    for (const Collected& wanted : collected)
        if (const Object* const owner = wanted.subscription.component->owner) __builtin_prefetch(owner);
    uint32_t called = 0;
    for (const Collected& wanted : collected) {
        if (!stillSubscribed(runtime, wanted, changesWhenCollected)) continue;
        Object& component = *wanted.subscription.component;
        if (!component.owner || !component.owner->enabled) continue;
        ClassMethod* const method = component.cls ? component.cls->findMethod(wanted.subscription.methodId) : nullptr;
        if (!method) continue;
        ++called;
        Value out;
        const Error error = runtime.invoke(component, *method, handlerArgs, out);
        if (error == Error::None) continue;
        if (error == Error::OutOfMemory) return error;
        const std::string_view methodName = method->body ? method->body->name : method->name;
        if (error == Error::ScriptFault) events::warnScriptError(runtime.lastError, component.name, methodName);
        else events::warnCallFailed(component.name, methodName, error);
    }
    return called;
}

} // namespace

void subscribe(NativeResult& result, void*, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    answer(result, 0);
    if (!runtime.currentObject) {
        result.error = Error::NotInComponent;
        return;
    }
    const Args given(args, count);
    const Result<bool> added = runtime.subscribe(*runtime.currentObject, textArg(given, 0), textArg(given, 1));
    if (!added) result.error = added.error();
    else result.value = Value::ofInt(*added ? 1 : 0);
}

void unsubscribe(NativeResult& result, void*, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    answer(result, 0);
    const Object* const current = runtime.currentObject;
    if (!current) {
        result.error = Error::NotInComponent;
        return;
    }
    const Args given(args, count);
    const std::string_view event = textArg(given, 0);
    std::optional<names::NameId> handler;
    if (given.size() > 1) {
        handler = names::find(textArg(given, 1));
        if (!handler) return;
    }
    const uint32_t before = runtime.subscriptions.size();
    runtime.subscriptions.retainIf([&](const Subscription& subscription) {
        return subscription.component != current || subscription.event != event ||
               (handler && subscription.methodId != *handler);
    });
    answer(result, static_cast<int32_t>(before - runtime.subscriptions.size()));
}

void emit(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* args, uint32_t count)
{
    answer(result, 0);
    const Args given(args, count);
    const std::string_view event = textArg(given, 0);
    if (runtime.emitDepth >= kMaxEmitDepth) {
        result.error = Error::EmitTooDeep;
        return;
    }
    const EmitDepth depth(runtime);
    // Subscriptions of detached components go first; then the event's own
    // are copied, so that handlers may change the list while they run.
    runtime.subscriptions.dropDetached();
    const Result<std::span<const uint32_t>> positions = runtime.subscriptions.positionsOf(event);
    if (!positions) {
        result.error = positions.error();
        return;
    }
    // Most emits collect few enough to need no heap memory.
    alignas(Collected) std::array<std::byte, kCollectedInPlace * sizeof(Collected)> room;
    std::pmr::monotonic_buffer_resource roomResource(room.data(), room.size());
    std::pmr::vector<Collected> collected(&roomResource);
    const Status made = catchOutOfMemory([&]() -> Status {
        collected.reserve(positions->size());
        return success();
    });
    if (!made) {
        result.error = made.error();
        return;
    }
    for (const uint32_t position : *positions) collected.push_back(Collected{runtime.subscriptions[position], position});
    const Result<uint32_t> called = runHandlers(runtime, collected, given.empty() ? given : given.subspan(1));
    if (!called) {
        result.error = called.error();
        return;
    }
    logEmit(context, event, *called);
    answer(result, static_cast<int32_t>(*called));
}

} // namespace qm::natives::eventNatives
