/*
 * Moves a floating text through its states one tick at a time, with speeds read from the tunables
 * and made sure to be usable. One phase value serves three states: it climbs to 1 in Appear, falls
 * to 0 in Tint, and falls from 1 again in Fade.
 */
#include "battle/rules/text_motion.h"

namespace qm::battle {
namespace {

float positiveStep(tunables::Lookup& tunables, std::string_view name, float fallback)
{
    const float value = tunables::readFloat(tunables, name, fallback);
    // The comparison is also false for NaN, which therefore takes the fallback.
    return value > 0.0f ? value : fallback;
}

} // namespace

TextSpeeds textSpeeds(tunables::Lookup& tunables)
{
    const TextSpeeds defaults;
    TextSpeeds speeds;
    speeds.grow = positiveStep(tunables, "teff_m1_step", defaults.grow);
    speeds.tint = positiveStep(tunables, "teff_m2_step", defaults.tint);
    speeds.fade = positiveStep(tunables, "teff_m3_step", defaults.fade);
    const int32_t hold = tunables::readIntLow32(tunables, "teff_m2_timelen", defaults.hold);
    speeds.hold = hold < 1 ? 0 : hold;
    return speeds;
}

bool stepText(const TextSpeeds& speeds, TextEffect& text)
{
    if (text.delay > 0) {
        --text.delay;
        return true;
    }
    switch (text.state) {
    case TextState::Appear:
        text.phase += speeds.grow;
        // With the default step of 0.15 the seventh tick passes 1 and is cut back to it, so Tint
        // starts from exactly 1.
        if (text.phase >= 1.0f) {
            text.phase = 1.0f;
            text.state = TextState::Tint;
        }
        return true;
    case TextState::Tint:
        text.phase -= speeds.tint;
        if (text.phase < 0.0f) {
            text.phase = 0.0f;
            text.state = TextState::Hold;
        }
        return true;
    case TextState::Hold:
        text.rise += 1.0f;
        ++text.holdTicks;
        // The tick is counted before the test, so a hold of 0 still lasts one tick, the same as a
        // hold of 1.
        if (text.holdTicks >= speeds.hold) {
            text.state = TextState::Fade;
            text.phase = 1.0f;
        }
        return true;
    case TextState::Fade:
        text.rise += 1.0f;
        text.phase -= speeds.fade;
        return text.phase > 0.0f;
    }
    return false;  // a state byte out of range: the text ends
}

} // namespace qm::battle
