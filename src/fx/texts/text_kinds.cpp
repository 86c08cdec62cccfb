/*
 * Makes floating texts from a fixed table of looks and foretells when a text will have cleared its
 * spot. `init` fills a record from its kind's look and colour tunable, while `endTick` combines a
 * text's state with the steps from `readPace` to give the tick that a queue can wait for.
 */
#include "fx/texts/text_kinds.h"

#include "platform/checked.h"

#include <array>
#include <cmath>

namespace qm::textEffect {
namespace {

// Serves both as a height and as a count of ticks, so the forecast assumes a rise of one pixel a
// tick.
constexpr float kClearRise = 20.0f;

// The position in the table is the kind code, so an entry put in the middle would change the look
// of all kinds after it.
constexpr std::array<KindLook, 13> kLooks{{
    {"cfcHpLoss", {247, 83, 16}, 0.8f, 0, 0},
    {"cfcHpGain", {50, 160, 175}, 0.8f, 0, 0},
    {"cfcMiss", {95, 208, 179}, 0.75f, 0, 0},
    {"cfcExpGain", {207, 254, 251}, 0.6f, 40, 40},
    {"cfcLevelGain", {255, 255, 255}, 0.8f, 75, 75},
    {"cfcProt", {202, 230, 240}, 0.5f, 30, 30},
    {"cfcSkillGain", {155, 212, 255}, 0.6f, 0, 3},
    {"cfcOutofrange", {202, 230, 240}, 0.6f, 0, 0},
    {"cfcNoammo", {202, 230, 240}, 0.6f, 0, 0},
    {"cfcCriticalhit", {235, 252, 255}, 0.75f, 0, 0},
    {"cfcCounter", {184, 205, 247}, 1.0f, 0, 0},
    {"cfcPlayerTurn", {80, 164, 160}, 1.5f, 0, 0},
    {"cfcMonsterTurn", {200, 90, 50}, 1.5f, 0, 0},
}};

float positiveOr(tunables::Lookup& values, std::string_view name, float fallback)
{
    const float read = tunables::readFloat(values, name, fallback);
    // A value that is not a number fails this test too, so endTick does not divide by 0 or by such
    // a value.
    return read > 0.0f ? read : fallback;
}

} // namespace

const KindLook& kindLook(uint32_t kind)
{
    const uint32_t code = kind & 15u;
    // Kind 29 has low bits 13, which is past the table, and so gets look 0.
    return kLooks[code < kLooks.size() ? code : 0];
}

TextEffect init(tunables::Lookup& values, EffectPoint at, std::string_view text, uint32_t kind)
{
    const KindLook& look = kindLook(kind);
    const tunables::Rgb colour = tunables::readColour(values, look.colourName, look.colour);
    TextEffect made;
    made.x = at.x;
    made.y = at.y;
    made.z = at.z;
    made.scale = look.scale;
    made.delay = look.delay;
    made.phase = 0.0f;
    made.holdTicks = 0;
    made.rise = 0.0f;
    // Cut, not refused: a long label still shows its start.
    static_cast<void>(made.setText(text.substr(0, TextEffect::kTextCapacity)));
    made.color = {colour.red, colour.green, colour.blue};
    made.state = TextState::Appear;
    return made;
}

TextPace readPace(tunables::Lookup& values)
{
    const TextPace defaults;
    return {positiveOr(values, "teff_m1_step", defaults.appear), positiveOr(values, "teff_m2_step", defaults.tint)};
}

int32_t endTick(const TextEffect& text, const TextPace& pace)
{
    float remaining = 0.0f;
    switch (text.state) {
    case TextState::Appear:
        // For a fresh text under the default steps: 7 ticks to appear, 10 to tint and 20 to rise
        // make 37.
        remaining = std::ceil((1.0f - text.phase) / pace.appear) + std::ceil(1.0f / pace.tint) + kClearRise;
        break;
    case TextState::Tint:
        // The phase runs down in this state, so it is itself what remains: 0.5 at step 0.1 leaves
        // 5 ticks, plus 20.
        remaining = std::ceil(text.phase / pace.tint) + kClearRise;
        break;
    default:
        remaining = kClearRise - text.rise;
        // Written as a negation so that a rise that is not a number also ends up as 0.
        if (!(remaining > 0.0f)) remaining = 0.0f;
        break;
    }
    if (std::isnan(remaining)) remaining = 0.0f;
    return checked::truncateLow32(static_cast<double>(static_cast<float>(text.delay) + remaining));
}

} // namespace qm::textEffect
