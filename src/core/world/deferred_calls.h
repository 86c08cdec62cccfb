// Native calls held back while a level change is pending, and the pending
// switch they wait on. The natives that move or reveal things ask
// deferIfSwitching first; the level switch runs the held calls again in the
// new level's world through replayDeferred.
#pragma once

#include "platform/result.h"
#include "script/runtime/runtime.h"
#include "script/values/value.h"

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>
#include <vector>

namespace qm::natives {

// Which native a held call runs again as.
enum class DeferredKind : uint8_t {
    LevelLoad = 0,  // recorded by LEVEL_Load and LEVEL_LoadAB
    PlaceHeroes = 1,
    PlaceActor = 2,
    FadeIn = 3,
    DisableHeroes = 4,
};

struct DeferredCall {
    const Value* args = nullptr;  // deep copies in the switch's storage
    uint64_t count = 0;
    DeferredKind kind = DeferredKind::LevelLoad;

    std::span<const Value> arguments() const { return {args, static_cast<size_t>(count)}; }
};

// The calls a world holds back for its pending level switch (the world's
// switch target), with the run that asked for the switch. Every copy it
// makes (the held calls' arguments, the list itself) lives in the storage it
// is given, which lasts as long as the world.
struct DeferredCalls {
    explicit DeferredCalls(std::pmr::memory_resource& storage) : calls(&storage) {}

    std::pmr::memory_resource& storage() const { return *calls.get_allocator().resource(); }

    uint64_t switchSerial = 0;  // the outer script call that asked for the switch
    bool replaying = false;     // the held calls of a level change are being run again
    std::pmr::vector<DeferredCall> calls;
};

enum class Deferral : uint8_t {
    ActNow = 0,
    Ignore = 1,    // a later run's level load while a switch is pending
    Deferred = 2,  // held back: the native does nothing more now
};

// With no switch pending (an empty target): act now. While replaying: held.
// Outside a script, or from another run than the one that asked for the
// switch: a level load is ignored, anything else acts now. From the run that
// asked: held. Holding copies every argument deeply (a list or record from
// the scratch arena survives the next outer call); OutOfMemory when that or
// the list fails.
Result<Deferral> deferIfSwitching(DeferredCalls& deferred, std::string_view switchTarget, const Runtime& runtime,
                                  DeferredKind kind, std::span<const Value> args);

// The classic name of the native that a kind runs again as.
std::string_view replayName(DeferredKind kind);

// Runs the held calls in list order in the new world: each kind's native from
// the runtime's natives map, with its context, the level object as caller and
// the copied arguments, while the new world's calls are marked as replaying.
// The first error of a native ends the replay and is returned. The calls'
// arguments must stay alive until this returns (the old world's storage).
Status replayDeferred(DeferredCalls& newWorld, Runtime& runtime, Object* level, std::span<const DeferredCall> calls);

} // namespace qm::natives
