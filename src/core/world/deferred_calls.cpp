/*
 * Holds back native calls made while a level change is pending and runs them again in the new
 * world. deferIfSwitching weighs the switch target, the replaying flag and the run's serial, and
 * passes a call that must wait to hold, which stores it. replayDeferred turns each stored kind
 * back into a native's name and calls that native.
 */
#include "core/world/deferred_calls.h"

#include "script/values/arena.h"
#include "script/values/names.h"

#include <memory>

namespace qm::natives {
namespace {

// The call joins the list only after its last argument is copied, so a failed copy leaves the list
// as it was.
Status hold(DeferredCalls& deferred, DeferredKind kind, std::span<const Value> args)
{
    std::pmr::memory_resource& storage = deferred.storage();
    QM_TRY_ASSIGN(Value* const copies, arena::allocateArray<Value>(storage, args.size()));
    for (size_t i = 0; i < args.size(); ++i) {
        // A list or record argument points into the runtime's scratch arena,
        // which the next outer call releases: the copy is deep.
        QM_TRY_ASSIGN(const Value copy, args[i].copyInto(storage));
        std::construct_at(copies + i, copy);
    }
    return catchOutOfMemory([&]() -> Status {
        deferred.calls.push_back(DeferredCall{copies, args.size(), kind});
        return success();
    });
}

} // namespace

Result<Deferral> deferIfSwitching(DeferredCalls& deferred, std::string_view switchTarget, const Runtime& runtime,
                                  DeferredKind kind, std::span<const Value> args)
{
    if (switchTarget.empty()) return Deferral::ActNow;
    // With switchSerial 7, a call at depth 1 in outer call 7 is held, while one in outer call 8 is
    // not. Replaying skips this test, so a switch requested by one replayed call holds those after
    // it, whichever run they come from.
    if (!deferred.replaying && (runtime.depth == 0 || runtime.outerCalls != deferred.switchSerial))
        return kind == DeferredKind::LevelLoad ? Deferral::Ignore : Deferral::ActNow;
    QM_TRY(hold(deferred, kind, args));
    return Deferral::Deferred;
}

std::string_view replayName(DeferredKind kind)
{
    switch (kind) {
    case DeferredKind::LevelLoad: return "LEVEL_Load";
    case DeferredKind::PlaceHeroes: return "PlaceHeroes";
    case DeferredKind::PlaceActor: return "PlaceActor";
    case DeferredKind::FadeIn: return "FadeIn";
    case DeferredKind::DisableHeroes: return "DisableHeroes";
    }
    return {};
}

Status replayDeferred(DeferredCalls& newWorld, Runtime& runtime, Object* level, std::span<const DeferredCall> calls)
{
    struct Replaying {
        explicit Replaying(bool& flag) : flag_(flag) { flag_ = true; }
        ~Replaying() { flag_ = false; }
        Replaying(const Replaying&) = delete;
        Replaying& operator=(const Replaying&) = delete;
        bool& flag_;
    };
    // The destructor clears the flag on the early error returns too.
    const Replaying replaying(newWorld.replaying);
    // The span must not view newWorld.calls: a replayed native that is held again appends there,
    // which can move the list's memory.
    for (const DeferredCall& call : calls) {
        const std::optional<names::NameId> id = names::find(replayName(call.kind));
        const auto entry = id ? runtime.natives.find(*id) : runtime.natives.end();
        if (entry == runtime.natives.end()) return Error::NoSuchNative;
        NativeResult result;
        entry->second.fn(result, entry->second.context, runtime, level, call.args,
                         static_cast<uint32_t>(call.count));
        if (result.error != Error::None) return result.error;
    }
    return success();
}

} // namespace qm::natives
