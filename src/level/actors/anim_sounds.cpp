// The sound events of an actor's animation.
#include "level/actors/actor_steps.h"

#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "crt_rand/crt_rand.h"
#include "level/models/model_anim.h"
#include "level/models/model_cache.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"

#include <algorithm>
#include <cmath>

namespace qm::level::actorSteps {
namespace {

// The classic game's silence, for a style that names none.
constexpr std::string_view kSilence = "silents";

// "sfx/step.wav" plays as "step": the base name without its extension.
std::string_view soundBaseName(std::string_view name)
{
    while (!name.empty() && name.back() == '/') name.remove_suffix(1);
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    // Only the part after the last slash counts, so "a/b/step.wav" leaves "step.wav".
    if (const size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // Only the last extension goes ("a.b.wav" gives "a.b"), and a name whose only dot comes first
    // is kept whole.
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
    return name;
}

// Maps the animation time to a model frame. With frames 10 to 19 and time 23.7, a looping
// animation gives 23 % 10 = 3, so frame 13, while a one-shot stops at frame 19. The caller must
// rule out a last frame below the first, which would wrap the span.
uint32_t animationFrame(const ActorState& state, const ModelAnimation& animation)
{
    const uint32_t span = animation.lastFrame - animation.firstFrame;
    const float time = std::max(state.animationTime, 0.0f);
    // A time past the 32-bit range rests on the last frame of a one-shot.
    const uint64_t t = time < 4294967296.0f ? static_cast<uint64_t>(time) : ~uint32_t{0};
    // The sum is made in 64 bits so that the largest span plus 1 cannot wrap to a zero divisor.
    const uint64_t along = state.animationLooping ? t % (uint64_t{span} + 1) : std::min<uint64_t>(t, span);
    return animation.firstFrame + static_cast<uint32_t>(along);
}

// Counts the events of the frame, draws one of them, then finds it in a second pass. A frame
// without events returns before the draw and so leaves the shared random sequence untouched.
Status soundFrame(World& world, const Object& actor, const ModelAnimation& animation, uint32_t eventFrame)
{
    uint32_t count = 0;
    for (const AnimationEvent& event : animation.events) count += event.value == eventFrame ? 1 : 0;
    if (count == 0) return success();
    uint32_t pick = static_cast<uint32_t>(crt_rand::global.next()) % count;
    const AnimationEvent* chosen = nullptr;
    for (const AnimationEvent& event : animation.events) {
        if (event.value != eventFrame) continue;
        // Counts down over matching events only: a pick of 1 passes the first match and takes the
        // second.
        if (pick-- == 0) {
            chosen = &event;
            break;
        }
    }
    const std::string_view name = soundBaseName(chosen->name);
    const std::string_view styled = world.rules.style().interfaceSounds.silence;
    // Silence is tested after the draw, so a silent event takes its share of the chance and uses
    // up a random number.
    if (text::equalsIgnoreCase(name, styled.empty() ? kSilence : styled)) return success();
    const PicturePoint at = projection::projectObject(world, actor);
    // The name lives in the model, which the App's cache keeps longer than
    // the queue, drained every frame, holds it.
    return catchOutOfMemory([&]() -> Status {
        world.sound.sounds.push_back(SoundRequest{name, at.x, at.y, 1, 0});
        return success();
    });
}

} // namespace

Status serveSoundEvents(World& world, Object& actor, const CachedModel& model)
{
    ActorState& state = actor.host->actor;
    const ModelAnimation* animation = modelFrames::findAnimation(model.model, state.animationName);
    if (!animation || animation->events.empty()) {
        // Remembering an animation without events makes a later return to the previous one start
        // again from its first frame.
        state.soundedAnimation = animation ? state.animationName : std::string_view();
        return success();
    }
    // Nothing is marked as served here, so frames passed during a pause or cross-fade are caught
    // up afterwards if the same animation goes on.
    if (state.paused || state.blendCounter != 0) return success();
    const uint32_t first = animation->firstFrame;
    const uint32_t last = animation->lastFrame;
    if (last < first) return success();
    const uint32_t frame = animationFrame(state, *animation);
    // While muted, the current frame is still recorded as served, so unmuting does not release a
    // backlog of sounds.
    if (state.soundsMuted) {
        state.soundedAnimation = state.animationName;
        state.soundedFrame = frame;
        state.restarted = 0;
        return success();
    }
    uint32_t start = first;
    if (state.soundedAnimation == state.animationName && !state.restarted) {
        if (frame == state.soundedFrame) return success();
        // Continues after the last served frame. With frames 0 to 9, frame 7 served and frame 2
        // now, the start is 8, and the wrap below serves 8, 9, 0, 1, 2.
        start = state.soundedFrame + 1;
    }
    state.restarted = 0;
    const auto serve = [&](uint64_t from, uint64_t to) -> Status {
        // The 64-bit counter lets the loop end even when the last frame is the largest 32-bit
        // value.
        for (uint64_t p = from; p <= to; ++p) {
            const uint32_t served = static_cast<uint32_t>(p);
            // Backwards playback mirrors the frame within the range: in frames 10 to 19, position
            // 12 stands for frame 17.
            QM_TRY(soundFrame(world, actor, *animation, state.animationBackwards ? first + last - served : served));
        }
        return success();
    };
    if (frame >= start) {
        QM_TRY(serve(start, frame));
    } else {
        // If the last frame was already served, the start lies one past it and this first call
        // serves nothing.
        QM_TRY(serve(start, last));
        QM_TRY(serve(first, frame));
    }
    state.soundedAnimation = state.animationName;
    state.soundedFrame = frame;
    return success();
}

} // namespace qm::level::actorSteps
