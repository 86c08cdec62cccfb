/*
 * Turns an actor's animation time into a frame index of its model. The animation is found by name,
 * the time is cut to whole ticks, and the ticks are wrapped or clamped into the animation's
 * inclusive frame range, then mirrored when it plays backwards. modelFrame tries a stance's idle
 * first where the rules allow it and otherwise hands over to animFrame. The result depends on the
 * arguments alone; no state is kept between calls.
 */
#include "level/models/model_anim.h"

#include "platform/text.h"

#include <algorithm>
#include <cmath>

namespace qm::modelFrames {
namespace {

// Whole ticks of a time: negative and NaN times are 0, huge ones saturate
// far past any frame range.
uint64_t wholeTicks(float time)
{
    // Written as a negation so that NaN fails it too; converting NaN to an integer is undefined.
    if (!(time > 0.0f)) return 0;
    // 1e18 fits in 64 bits, so the cast stays defined even for infinity.
    return static_cast<uint64_t>(std::min(static_cast<double>(time), 1e18));
}

// One less than the number of frames. A reversed range counts as a single frame, so the modulo by
// span + 1 never divides by zero.
uint64_t span(const ModelAnimation& animation)
{
    return animation.lastFrame >= animation.firstFrame ? animation.lastFrame - animation.firstFrame : 0;
}

uint32_t looped(const ModelAnimation& animation, float time)
{
    // Frames 10 to 14 at time 7.9: 7 ticks % 5 = 2, so frame 12.
    return static_cast<uint32_t>(animation.firstFrame + wholeTicks(time) % (span(animation) + 1));
}

uint32_t mirrored(const ModelAnimation& animation, uint32_t frame)
{
    // Frames 10 to 14: frame 11 becomes 10 + 14 - 11 = 13. The sum is widened so that it cannot
    // overflow.
    return static_cast<uint32_t>(uint64_t{animation.firstFrame} + animation.lastFrame - frame);
}

// The last-found animation's stored time, wrapped into its length when it loops.
double storedTime(const LastModelAnimation& last, const ModelAnimation& animation)
{
    if (!last.looping) return last.time;
    const double length = static_cast<double>(span(animation) + 1);
    const double wrapped = std::fmod(std::floor(static_cast<double>(last.time)), length);
    // An infinite or NaN stored time has no remainder; it counts as the start.
    if (std::isnan(wrapped)) return 0.0;
    // fmod keeps the sign of its dividend: -3 over a length of 5 stays -3 and becomes 2 here.
    return wrapped < 0.0 ? wrapped + length : wrapped;
}

const ModelAnimation* idleOfStance(const IdleSet& stance, const Model& model)
{
    const size_t count = std::min<size_t>(stance.count, stance.entries.size());
    for (size_t i = 0; i < count; ++i) {
        const IdleEntry& entry = stance.entries[i];
        if (entry.off) continue;
        if (const ModelAnimation* animation = findAnimation(model, entry.animation)) return animation;
    }
    return nullptr;
}

} // namespace

const ModelAnimation* findAnimation(const Model& model, std::string_view name)
{
    for (const ModelAnimation& animation : model.animations)
        if (text::equalsIgnoreCase(animation.name, name)) return &animation;
    return nullptr;
}

uint32_t animFrame(const ActorState& state, const Model& model)
{
    if (model.animations.empty()) return 0;
    if (const ModelAnimation* current = findAnimation(model, state.animationName)) {
        const uint64_t ticks = wholeTicks(state.animationTime);
        const uint32_t frame = state.animationLooping
                                   ? looped(*current, state.animationTime)
                                   : static_cast<uint32_t>(current->firstFrame + std::min(ticks, span(*current)));
        return state.animationBackwards ? mirrored(*current, frame) : frame;
    }
    const LastModelAnimation& last = state.lastModelAnimation;
    const ModelAnimation* previous = findAnimation(model, last.name);
    if (!previous) return 0;
    // The last animation goes on from where it stood, then holds its end frame. Frames 10 to 14,
    // looping, stored time 12: wrapped to 2, plus 1.5 is 3.5, so frame 13.
    const double time = static_cast<double>(state.animationTime) + storedTime(last, *previous);
    const uint64_t ticks = wholeTicks(static_cast<float>(std::min(time, 1e18)));
    const uint32_t frame = static_cast<uint32_t>(previous->firstFrame + std::min(ticks, span(*previous)));
    return last.backwards ? mirrored(*previous, frame) : frame;
}

uint32_t modelFrame(const ActorState& state, const Model& model, bool engineRules)
{
    if (engineRules && !state.animationName.empty() && !model.animations.empty() &&
        !findAnimation(model, state.animationName)) {
        const auto& stances = state.look.idles;
        const ModelAnimation* idle = nullptr;
        if (state.animationSet < stances.size()) idle = idleOfStance(stances[state.animationSet], model);
        if (!idle) idle = idleOfStance(stances[0], model);
        // The backwards flag is not applied to an idle.
        if (idle) return looped(*idle, state.animationTime);
    }
    return animFrame(state, model);
}

} // namespace qm::modelFrames
