// What the battle shows over its fighters: the state tags above each one
// (asleep, poisoned, soaked, enraged) and, with the hud debug layer, a small
// health bar; the countdown labels of timed objects.
#pragma once

#include "core/objects/host.h"
#include "core/world/battle_state.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/text/interface_text.h"

#include <functional>
#include <string>

namespace qm::core {
class TextMap;
}

namespace qm::ui::hud {

inline constexpr size_t kStateLabelCapacity = 96;

// The texts of the tags that apply, in order (tranquilized, poisoned by gas,
// poisoned by a bite, flammable, enraged; texts 526 to 530 when the map
// holds them), joined by " + "; a tag that no longer fits in 96 bytes ends
// the label.
std::string stateTagLabel(const BattleFighter& fighter, const core::TextMap* texts);

// The debug health bar at a marker point: a black back (x − 17, y − 1, 34,
// 5) and a fill (x − 16, y, 32 × ratio, 3), ratio = min(hp / d, 1) with d
// max_hp when at least 2, else 1; red for enemies, green for heroes.
struct HealthBar {
    platform::FRect back;
    platform::FRect fill;  // width 0 for no hp
    platform::Colour colour;
};
HealthBar healthBar(platform::FPoint marker, int32_t hp, int32_t maxHp, bool hero);

// Where the tags are centred: the middle and top of the object's picture on
// screen when it is known (moved by the view origin), else the marker point;
// lowered by the "fighter_stunned_level" tunable.
platform::FPoint tagPlace(const ScreenBox& box, platform::FPoint marker, float stunnedLevel,
                          platform::FPoint viewOrigin);

// "time " and the countdown.
std::string countdownLabel(int32_t countdown);

// The tags of every fighter but neutral, lifted and removed ones, centred at
// their place: with the interface font in (200, 60, 20) at half size, adding
// to what lies below; without it as debug text. `markerOf` gives a fighter's
// marker point in frame coordinates. Errors: those of the text drawing.
struct TagSources {
    const UiFont* font = nullptr;  // none: debug text
    const core::TextMap* texts = nullptr;
    float stunnedLevel = 8.0f;
    platform::FPoint viewOrigin;
};
Status drawStateTags(const BattleState& battle, platform::Renderer& renderer, const TagSources& sources,
                     const std::function<platform::FPoint(const BattleFighter&)>& markerOf);

// The debug health bar of each fighter that shows tags (neutral, lifted and
// removed ones have none) at its marker point. Sdl (logged).
Status drawHealthBars(const BattleState& battle, platform::Renderer& renderer,
                      const std::function<platform::FPoint(const BattleFighter&)>& markerOf);

// "time N" in white at 0.4 scale over each timed object that shows its
// countdown and whose picture's place on screen is known, centred on the
// picture's top-left corner moved by the view origin.
Status drawCountdowns(const BattleState& battle, platform::Renderer& renderer, const UiFont& font,
                      platform::FPoint viewOrigin);

} // namespace qm::ui::hud
