/*
 * Lines up floating texts so that those at one spot show one after another, and works out where
 * and in what colour each is drawn. `show` makes a text and passes it to `queue`, which sets its
 * delay and pushes later texts back. `place` then turns a text's state, phase and rise into a
 * placement once its delay is 0. Counting delays down and changing states are left to the code
 * that moves the texts.
 */
#include "fx/texts/combat_texts.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"

#include <algorithm>
#include <limits>

namespace qm::combatText {
namespace {

constexpr float kTopEdge = 80.0f;
constexpr float kBelowEdge = 50.0f;

// Exact comparison works because texts made over an object that has not moved copy the same x and
// y. Height is not compared.
bool sameSpot(const TextEffect& a, const TextEffect& b) { return a.x == b.x && a.y == b.y; }

std::array<float, 3> colourOf(const TextEffect& text)
{
    return {text.color[0] / 255.0f, text.color[1] / 255.0f, text.color[2] / 255.0f};
}

} // namespace

Status queue(std::pmr::vector<TextEffect>& texts, TextEffect text, int32_t startDelay,
             const textEffect::TextPace& pace)
{
    int32_t delay = startDelay;
    // A fresh text with delay 0 ends at tick 37 under the default pace, so a second one at its
    // spot gets delay 37.
    for (const TextEffect& other : texts)
        if (sameSpot(other, text) && other.delay <= delay) delay = std::max(delay, textEffect::endTick(other, pace));

    // Those queued to start later follow one behind the other, nearest first.
    TextEffect current = text;
    int32_t after = delay;
    for (;;) {
        TextEffect* next = nullptr;
        for (TextEffect& other : texts)
            if (sameSpot(other, text) && other.delay > after && (next == nullptr || other.delay < next->delay))
                next = &other;
        if (next == nullptr) break;
        // `current` is a copy that carries the settled delay into endTick. With the new text at 37
        // and a fresh one waiting at 40, the latter moves to 74; one that already starts late
        // enough keeps its delay. The search above wants a delay strictly beyond `after`, so a
        // moved text is not found twice and the loop ends.
        current.delay = after;
        after = std::max(next->delay, textEffect::endTick(current, pace));
        next->delay = after;
        current = *next;
    }

    text.delay = delay;
    return catchOutOfMemory([&]() -> Status {
        // Appended last, so the new text is not met in its own queue and `next` never points into
        // a list that has grown. If this fails, the others keep their new delays.
        texts.push_back(text);
        return success();
    });
}

TextEffect made(World& world, const Object& object, std::string_view text, uint32_t kind)
{
    const objectVars::Position at = objectVars::position(object);
    return textEffect::init(world.rules.tunables(), {at.x, at.y, at.z}, text, kind);
}

Status show(World& world, const Object& object, std::string_view text, uint32_t kind)
{
    // The look's queueDelay is the starting point here; the delay that `made` set is overwritten
    // by the queue.
    return queue(world.battle.textEffects, made(world, object, text, kind), textEffect::kindLook(kind).queueDelay,
                 textEffect::readPace(world.rules.tunables()));
}

PlacementView placementView(World& world, float viewX, float viewY)
{
    PlacementView view;
    view.camera = &world.camera;
    view.viewX = viewX;
    view.viewY = viewY;
    view.actorScale = projection::actorScale(world.currentLevel);
    view.height = tunables::readInt(world.rules.tunables(), "teff_height", view.height);
    return view;
}

std::optional<TextPlacement> place(const TextEffect& text, const PlacementView& view)
{
    if (text.delay != 0) return std::nullopt;
    TextPlacement placed;
    placed.scale = text.scale;
    placed.text = text.shown();
    const std::array<float, 3> colour = colourOf(text);
    switch (text.state) {
    case TextState::Appear:
        placed.colour = {1.0f, 1.0f, 1.0f};
        placed.alpha = text.phase;
        break;
    case TextState::Tint:
        // The phase counts down from white at 1 to the text's own colour at 0. A channel of 80 is
        // 0.314, and at phase 0.5 it shows as 0.657.
        for (size_t i = 0; i < 3; ++i) placed.colour[i] = colour[i] + text.phase * (1.0f - colour[i]);
        placed.alpha = 1.0f;
        break;
    case TextState::Hold:
        placed.colour = colour;
        placed.alpha = 1.0f;
        break;
    default:
        placed.colour = colour;
        placed.alpha = text.phase;
        break;
    }
    const float z = text.z + view.actorScale * static_cast<float>(view.height);
    Camera fixedView;
    const ProjectedPoint at = projection::project(view.camera ? *view.camera : fixedView, {text.x, text.y, z});
    placed.x = at.x - view.viewX;
    const float fromTop = at.y - view.viewY;
    // The test uses the height before the rise, so with a still camera a text does not change
    // direction midway. With a rise of 10, a text 100 from the top is drawn at 90, and one 60 from
    // the top at 50 + 10 = 60.
    placed.y = fromTop < kTopEdge ? kBelowEdge + text.rise : fromTop - text.rise;
    return placed;
}

} // namespace qm::combatText
