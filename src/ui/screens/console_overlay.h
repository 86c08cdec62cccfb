// The console window over the upper part of the frame while the console is
// open, and the two debug status lines of the hud debug layer. Both are laid
// out first as plain data (filled boxes and coloured text runs) and then
// drawn in the renderer's 8 × 8 debug font.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::ui {

inline constexpr size_t kConsoleRows = 40;

// What the overlay reads of the console: its lines oldest first, the scroll
// (lines back from the newest; written back clamped) and the typed line.
struct ConsoleView {
    bool open = false;
    size_t lineCount = 0;
    std::function<std::string_view(size_t)> line;
    uint32_t* scroll = nullptr;
    std::string_view input;
    uint64_t nowMs = 0;
};

// What the status lines read of the App and the World.
struct DebugStatus {
    std::string_view level;
    uint64_t tick = 0;
    bool paused = false;
    uint32_t speed = 1;
    platform::FPoint scroll;
    float modelScale = 1.0f;
    std::string_view hero;
    uint32_t entryIndex = 0;
    uint32_t entryCount = 0;
    std::string_view entryName;
};

struct OverlayBox {
    platform::FRect rect;
    platform::Colour colour;
};

struct OverlayText {
    float x = 0.0f;
    float y = 0.0f;
    std::string text;
    platform::Colour colour;
};

struct OverlayLayout {
    std::vector<OverlayBox> boxes;
    std::vector<OverlayText> texts;
};

// The console window; the view's scroll is clamped and written back.
OverlayLayout layoutConsole(const ConsoleView& view);
// The two status lines.
OverlayLayout layoutStatus(const DebugStatus& status);
std::string statusLine(const DebugStatus& status);

// Errors: Sdl.
Status drawOverlay(platform::Renderer& renderer, const OverlayLayout& layout);

} // namespace qm::ui
