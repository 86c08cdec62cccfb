// What the play view writes beside the pointer: the name of what lies under
// it, the verb of a pending push, give or use with the target it would
// reach, the icon of the item carried, the hints of the HUD and its lists;
// and the message shown for two seconds at the frame's bottom.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "rules/rows/row_types.h"
#include "ui/hud/shutters.h"
#include "ui/state/play_cursor.h"
#include "ui/state/ui_resources.h"
#include "ui/text/label_cache.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm {
struct Object;
struct World;
namespace core {
class TextMap;
}
}

namespace qm::ui::play {

inline constexpr uint64_t kTimedMessageMs = 2000;

// The message of the frame's bottom. Each message posted replaces the one
// shown; nothing clears it before its expiry.
struct TimedMessage {
    std::string text;
    uint64_t expiryMs = 0;

    void post(std::string_view message, uint64_t nowMs);
    bool shown(uint64_t nowMs) const { return nowMs < expiryMs; }
};

// What the hints read besides the World.
struct HintQuery {
    const PlayCursor* cursor = nullptr;   // none: nothing chosen or held
    platform::FPoint pointer;             // in the 640 × 480 frame
    platform::FPoint levelPoint;          // the level picture point under it
    const core::TextMap* texts = nullptr; // the classic texts by id
    UiResources* resources = nullptr;     // none: a hover target, but no labels
    std::span<const rows::PanelPlaceRow> buttons; // the HUD bar's rows
    bool dialogWaiting = false;           // a scene waits for the dialog line
};

// The name the labels give an object: the classic text of its "classic_id",
// else its own name; an item's is its display name.
std::string_view hintName(World& world, const Object& object, const core::TextMap* texts);

// The name of what the pointer is over. Outside a battle, unless a scene
// waits for its dialog line: the party member of the HUD button under the
// pointer while an object is chosen, else the lying item, else the area
// (none when its "hint_hidden" is set), else the hero. In a battle: the
// party member as above, else, above y 400, the hero on the tile.
std::optional<std::string_view> hoverTarget(World& world, const HintQuery& query);

enum class HintTone : uint8_t {
    Verb,   // (210, 210, 192)
    Target, // (177, 177, 149)
};

struct HintLine {
    std::string text;
    platform::FPoint at;
    HintTone tone = HintTone::Verb;
};

// The labels of one frame. A line joined past 127 bytes is empty.
struct PointerHints {
    Object* icon = nullptr;  // the carried item whose icon (frame 1) shows at iconAt
    platform::FPoint iconAt;
    std::array<HintLine, 2> lines{};
    uint8_t lineCount = 0;
    // The plain hover label beside the pointer: a name, and for the HUD's
    // hints the second text and colour they left in the resources.
    std::optional<std::string_view> hover;
    std::string_view second;
    TextColour secondColour{255, 255, 255};
};

// The labels in their order of precedence: push mode in a battle, the item
// held, the object chosen, then the plain hover (a skills-panel row, the
// hover target, the quick-list row, the HUD button). Nothing without the
// resources.
PointerHints pointerHints(World& world, const HintQuery& query, const hud::ButtonEnabled& enabled);

// What the hints draw with.
struct HintLook {
    LabelCache labels;
    LabelFont font;              // the pointer-label font
    class IconCache* icons = nullptr;
};

// The labels of `pointerHints`, then the timed message while it shows (drawn
// even after a label failed). Errors: the label cache's and the icon's.
Status drawPointerHints(platform::Renderer& renderer, const PointerHints& hints, const HintLook& look,
                        platform::FPoint pointer);
void drawTimedMessage(platform::Renderer& renderer, const TimedMessage& message, uint64_t nowMs);

} // namespace qm::ui::play
