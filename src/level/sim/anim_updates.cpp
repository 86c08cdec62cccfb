/*
 * Advances sprite frames once per tick for looping anims and for active anims with a playback
 * state. Both steps turn "frames_per_second" into whole frames through a remainder kept in the
 * object's host, so slow rates add up over several ticks. An active anim also runs its scripted
 * move, which overwrites the object's position before playback is stepped. Both steps read the
 * host without a check, so the caller must pass objects that have one.
 */
#include "level/sim/anim_updates.h"

#include "core/objects/host.h"
#include "level/actors/actor_anim.h"
#include "platform/checked.h"
#include "script/runtime/hook_families.h"

#include <cstdint>

namespace qm::level::animUpdates {
namespace {

constexpr uint32_t kTicksPerSecond = 30;

// The whole frames the frame rate gives this tick; the rest stays gathered.
uint32_t framesThisTick(Object& anim)
{
    // At 12 frames per second the totals run 12, 24, 36: the third tick gives one frame and keeps
    // 6. Call this once per object and tick, since each call adds the rate again.
    uint32_t& gathered = anim.host->spriteAccumulator;
    const uint32_t total = static_cast<uint32_t>(varInt<"frames_per_second">(anim)) + gathered;
    gathered = total % kTicksPerSecond;
    return total / kTicksPerSecond;
}

Result<uint32_t> frameCount(World& world, const Object& anim)
{
    const actorAnim::FrameCount frames = actorAnim::spriteFrameCount(world, varString<"sprite">(anim));
    QM_TRY(frames.status);
    return frames.count;
}

// Moves "pos_x" and "pos_y" one step along the scene's line; the end point
// is written on the tick the progress reaches 1.
void stepScriptedMove(Object& anim)
{
    ScriptedMove& move = anim.host->scriptedMove;
    const auto along = [&](int32_t from, int32_t to) {
        const double at = static_cast<double>(from) +
                          (static_cast<double>(to) - static_cast<double>(from)) * static_cast<double>(move.progress);
        return checked::truncateLow32(at);
    };
    setVarInt<"pos_x">(anim, along(move.startX, move.endX));
    setVarInt<"pos_y">(anim, along(move.startY, move.endY));
    // The position above uses the progress from before this step, so the first tick of a move that
    // begins at progress 0 writes the start point.
    move.progress += move.step;
    if (move.progress >= 1.0f) {
        setVarInt<"pos_x">(anim, move.endX);
        setVarInt<"pos_y">(anim, move.endY);
        // Resetting the record also clears `active`, so the next tick leaves the position alone.
        move = {};
    }
}

} // namespace

Status stepAnim(World& world, Object& anim)
{
    QM_TRY_ASSIGN(const uint32_t frames, frameCount(world, anim));
    // Unsigned sums: a frame a script set near the int limit wraps.
    uint32_t frame = static_cast<uint32_t>(varInt<"frame">(anim)) + framesThisTick(anim);
    // A sprite without frames would make this a division by zero; the frame then just counts on.
    if (frames != 0) frame %= frames;
    setVarInt<"frame">(anim, static_cast<int32_t>(frame));
    return success();
}

Status stepActiveAnim(World& world, Object& anim)
{
    if (anim.host->scriptedMove.active) stepScriptedMove(anim);
    QM_TRY_ASSIGN(const uint32_t frames, frameCount(world, anim));
    if (frames == 0) {
        setVarInt<"frame">(anim, 0);
        return success();
    }
    const int32_t last = static_cast<int32_t>(frames - 1);
    const uint32_t step = framesThisTick(anim);
    int32_t frame = varInt<"frame">(anim);
    switch (varInt<"state">(anim)) {
    case 0: frame = 0; break;
    case 1:
        frame = static_cast<int32_t>(static_cast<uint32_t>(frame) + step);
        // With 4 frames a one-shot shows frame 3 and ends on reaching 4, while the other kind
        // stops as soon as it reaches 3.
        if (varInt<"one_shot">(anim) != 0) {
            if (frame >= static_cast<int32_t>(frames)) {
                setVarInt<"state">(anim, 0);
                frame = 0;
            }
        } else if (frame >= last) {
            setVarInt<"state">(anim, 2);
            frame = last;
        }
        break;
    case 2: frame = last; break;
    case 3:
        // The subtraction is done unsigned to avoid signed overflow; going below 0 comes back as a
        // negative number, which the test below catches.
        frame = static_cast<int32_t>(static_cast<uint32_t>(frame) - step);
        if (frame <= 0) {
            setVarInt<"state">(anim, 0);
            frame = 0;
        }
        break;
    default: break;
    }
    setVarInt<"frame">(anim, frame);
    return success();
}

} // namespace qm::level::animUpdates
