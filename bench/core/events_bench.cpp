// events::Emit of an event with 10 handlers among 1,000 subscriptions over
// 50 events, beside the 10 direct Runtime::invoke calls of the same handlers
// (goal: within 1.5x). The ratio is printed as x_invoke.
#include "core/natives/event_natives.h"

#include "bench_rounds.h"
#include "script/front/parser.h"
#include "script/runtime/runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

namespace qm::eventsBench {
namespace {

constexpr int kEvents = 50;
// Spread in turn over 50 events, this gives each event 20 subscriptions.
constexpr int kSubscriptions = 1000;
constexpr std::string_view kSource = "component Listener for level {\n"
                                     "    fn OnEvent(n) { return n; }\n"
                                     "}\n";

// A runtime whose 1,000 components each subscribe OnEvent to one of 50
// events in turn: "event0" gets every 50th, 20 in all, of which the emit
// runs the first 10 (the others' owners are disabled).
struct Listeners {
    // One ClassMethod serves all 1,000 components. Each component gets a host of its own, so that
    // one listener's owner can be disabled without touching the others.
    Listeners()
    {
        ParseDiagnostic diagnostic;
        Module* module = *parseModule(tree, kSource, "listener.qms", diagnostic);
        FnDecl* handler = module->decls[0].components[0]->fns[0];
        Class* cls = *runtime.makeClass("Listener", nullptr);
        auto* method = static_cast<ClassMethod*>(runtime.worldArena().allocate(sizeof(ClassMethod), alignof(ClassMethod)));
        // The storage from the arena is raw, so the method has to be constructed before its fields
        // are set.
        std::construct_at(method);
        method->body = handler;
        method->owner = cls;
        method->name = handler->name;
        (void)cls->methods.insert(runtime.worldArena(), *names::intern(handler->name), method);
        onEvent = method;
        Class* hostClass = *runtime.makeClass("host", nullptr);
        for (int i = 0; i < kSubscriptions; ++i) {
            Object* host = *Object::make(runtime.worldArena(), "host" + std::to_string(i), hostClass);
            Object* component = *Object::make(runtime.worldArena(), "listener" + std::to_string(i), cls);
            (void)host->attach(runtime.worldArena(), *component);
            (void)runtime.subscribe(*component, "event" + std::to_string(i % kEvents), "OnEvent");
            if (i % kEvents == 0) {
                // Event0 belongs to i = 0, 50, 100 and so on. The first ten, up to 450, are kept
                // as handlers; the ten from 500 to 950 have their hosts disabled but stay
                // subscribed, so the emit still has to pass over them.
                if (handlers.size() < 10) handlers.push_back(component);
                else host->enabled = 0;
            }
        }
    }

    // Declared before the runtime so that it is destroyed later: the method's body points into
    // this tree.
    std::pmr::monotonic_buffer_resource tree;
    Runtime runtime;
    ClassMethod* onEvent = nullptr;
    // Exactly the components that the emit is expected to reach, so the direct calls do the same
    // handler work.
    std::vector<Object*> handlers;
};

void emitRound(Listeners& listeners)
{
    // The event name comes first and the handler's own argument after it. The count passed to emit
    // covers both, so it must change together with this array.
    const Value args[] = {Value::ofString("event0"), Value::ofInt(1)};
    NativeResult result;
    natives::eventNatives::emit(result, nullptr, listeners.runtime, nullptr, args, 2);
    benchmark::DoNotOptimize(result.value);
}

void invokeRound(Listeners& listeners)
{
    // Just the value for n, without the event name, because invoke is already given the component
    // and the method.
    const Value args[] = {Value::ofInt(1)};
    for (Object* component : listeners.handlers) {
        // A fresh result for each call, so no value carries over from the previous handler.
        Value out;
        benchmark::DoNotOptimize(listeners.runtime.invoke(*component, *listeners.onEvent, args, out));
        benchmark::DoNotOptimize(out);
    }
}

void BM_EmitTenOfThousandSubscriptions(benchmark::State& state)
{
    // Kept across the repeated calls the library makes, so the 1,000 subscriptions are set up
    // once. The direct benchmark has a separate set of its own.
    static Listeners listeners;
    // Direct calls are timed on the same listeners as the emits, which keeps the object layout
    // equal on both sides.
    const double reference = qm::bench::secondsPerRound([&] { invokeRound(listeners); }, 2000);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) emitRound(listeners);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // The ratio is the mean time of one emit over that of ten direct calls, and is skipped when it
    // would divide by zero.
    if (reference > 0 && state.iterations() > 0)
        state.counters["x_invoke"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

void BM_TenDirectInvokes(benchmark::State& state)
{
    static Listeners listeners;
    for (auto _ : state) invokeRound(listeners);
}

BENCHMARK(BM_TenDirectInvokes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmitTenOfThousandSubscriptions)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qm::eventsBench
