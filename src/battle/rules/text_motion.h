// The motion of floating texts: each tick a text grows in, takes its colour,
// holds while it rises and fades away, at speeds the rules' tunables set.
// The world tick and the battle tick step their lists through `TextSteps`.
#pragma once

#include "core/world/effect_list.h"
#include "core/world/tick_services.h"
#include "rules/tunables/tunables_lookup.h"

namespace qm::battle {

// The speeds of the motion as the tunables give them: "teff_m1_step" (0.15),
// "teff_m2_step" (0.1), "teff_m3_step" (0.05) per tick, and "teff_m2_timelen"
// (30) ticks of holding. A step that is not above 0 (or not a number) takes
// its default, since it would never end a text; a colour takes its default;
// a hold below 1 counts as 0.
struct TextSpeeds {
    float grow = 0.15f;
    float tint = 0.1f;
    int32_t hold = 30;
    float fade = 0.05f;
};
TextSpeeds textSpeeds(tunables::Lookup& tunables);

// One tick of the text's motion at those speeds (in f32); false once it has
// ended. A start delay is counted down first and leaves the rest unchanged.
bool stepText(const TextSpeeds& speeds, TextEffect& text);

// The tick's text motion, reading the speeds afresh at every step.
class TextSteps final : public TextMotion {
public:
    explicit TextSteps(tunables::Lookup& tunables) : tunables_(&tunables) {}
    bool step(TextEffect& text) override { return !stepText(textSpeeds(*tunables_), text); }

private:
    tunables::Lookup* tunables_;
};

} // namespace qm::battle
