/*
 * Lays out the debug console and the status lines as boxes and text runs, then draws such a layout
 * through the renderer. The layout functions touch no renderer; layoutConsole's one side effect is
 * writing the clamped scroll back through the view. Positions assume a 640 pixel wide frame and 8
 * pixel characters. Over-long lines are left out whole, while console lines that pass are cut to
 * the visible width.
 */
#include "ui/screens/console_overlay.h"

#include "platform/text.h"

#include <algorithm>

namespace qm::ui {
namespace {

constexpr platform::Colour kConsoleInk{170, 230, 170, 255};
constexpr platform::Colour kHelpInk{150, 185, 235, 255};
constexpr platform::Colour kMoreInk{255, 210, 80, 255};
constexpr platform::Colour kStatusInk{255, 220, 120, 255};
constexpr platform::Colour kInputInk{255, 255, 255, 255};
// 79 characters of 8 pixels starting at x 4 end at 636, just inside the 640 pixel box.
constexpr size_t kConsoleShownBytes = 79;
constexpr size_t kHelpTextColumn = 30;
constexpr size_t kConsoleLineBuffer = 200;  // with its terminating zero
constexpr size_t kStatusLineBuffer = 256;
constexpr float kScrollTrack = 408.0f;

// Where a help-style line's description starts: column 30, or none.
bool splitsAtColumn(std::string_view line)
{
    if (line.empty()) return false;
    if (line[0] == ' ') {
        // A continuation line: 30 blanks, then at least one more character.
        return line.size() >= 31 && line.substr(0, kHelpTextColumn).find_first_not_of(' ') == std::string_view::npos;
    }
    // A name long enough to leave a single blank before column 30 has no double space to find, so
    // it is tested apart.
    if (line.size() >= 31 && line[29] == ' ' && line[30] != ' ') return true;
    const size_t pair = line.find("  ");
    if (pair == std::string_view::npos) return false;
    // The text after the first double space must start at column 30 or later: "give" padded to 30
    // splits, "give  item" with its text at column 6 does not.
    const size_t text = line.find_first_not_of(' ', pair);
    return text != std::string_view::npos && text >= kHelpTextColumn;
}

} // namespace

OverlayLayout layoutConsole(const ConsoleView& view)
{
    OverlayLayout layout;
    layout.boxes.push_back({{0.0f, 0.0f, 640.0f, 416.0f}, {0, 0, 0, 200}});
    const size_t n = view.lineCount;
    const size_t stored = view.scroll != nullptr ? *view.scroll : 0;
    const size_t s = std::min(stored, n > kConsoleRows ? n - kConsoleRows : 0);
    if (view.scroll != nullptr) *view.scroll = static_cast<uint32_t>(s);
    const size_t first = n > s + kConsoleRows ? n - s - kConsoleRows : 0;
    const size_t end = n - s;
    if (n > kConsoleRows) {
        layout.boxes.push_back({{634.0f, 4.0f, 3.0f, kScrollTrack}, {60, 80, 60, 255}});
        // 16320 is 408 × 40, so the thumb covers the visible share of the track: 163.2 pixels for
        // 100 lines, and never under 8.
        const float thumb = std::max(16320.0f / static_cast<float>(n), 8.0f);
        const float y = 4.0f + (kScrollTrack - thumb) * static_cast<float>(first) / static_cast<float>(n - kConsoleRows);
        layout.boxes.push_back({{633.0f, y, 5.0f, thumb}, kConsoleInk});
    }
    for (size_t i = first; i < end && view.line; ++i) {
        const std::string_view whole = view.line(i);
        // A skipped line leaves its row blank, because y follows the line's index.
        if (whole.size() + 1 > kConsoleLineBuffer) continue;
        const std::string_view shown = whole.substr(0, kConsoleShownBytes);
        const float y = 4.0f + 10.0f * static_cast<float>(i - first);
        if (splitsAtColumn(whole) && shown.size() > kHelpTextColumn) {
            layout.texts.push_back({4.0f, y, std::string(shown.substr(0, kHelpTextColumn)), kConsoleInk});
            layout.texts.push_back({4.0f + 8.0f * kHelpTextColumn, y, std::string(shown.substr(kHelpTextColumn)), kHelpInk});
        } else {
            layout.texts.push_back({4.0f, y, std::string(shown), kConsoleInk});
        }
    }
    if (s > 0) layout.texts.push_back({410.0f, 404.0f, text::cat("-- ", s, " more below (End) --"), kMoreInk});
    // The cursor shows for 400 ms and hides for 400 ms; a blank takes its place.
    const bool cursorOn = (view.nowMs / 400) % 2 == 0;
    layout.texts.push_back({4.0f, 404.0f, text::cat("] ", view.input, cursorOn ? "_" : " "), kInputInk});
    return layout;
}

std::string statusLine(const DebugStatus& status)
{
    return text::cat("level ", status.level, ": tick ", status.tick, status.paused ? " (paused)" : "",
                     status.speed >= 2 ? " >>" : "", "  scroll ", static_cast<int64_t>(status.scroll.x), ",",
                     static_cast<int64_t>(status.scroll.y), "  model scale ",
                     static_cast<int64_t>(status.modelScale * 100.0f), "%  hero ", status.hero);
}

OverlayLayout layoutStatus(const DebugStatus& status)
{
    OverlayLayout layout;
    layout.boxes.push_back({{0.0f, 0.0f, 640.0f, 22.0f}, {0, 0, 0, 180}});
    std::string first = statusLine(status);
    if (first.size() < kStatusLineBuffer) layout.texts.push_back({4.0f, 2.0f, std::move(first), kStatusInk});
    std::string second = text::cat("[", status.entryIndex + 1, "/", status.entryCount, "] ", status.entryName);
    if (second.size() < kStatusLineBuffer) layout.texts.push_back({4.0f, 12.0f, std::move(second), kStatusInk});
    return layout;
}

Status drawOverlay(platform::Renderer& renderer, const OverlayLayout& layout)
{
    // Blending must be on before the boxes, whose alpha lets the picture show through; text
    // follows so that it lies on top.
    if (!renderer.setDrawBlendMode(platform::BlendMode::Blend)) return Error::Sdl;
    for (const OverlayBox& box : layout.boxes) {
        if (!renderer.setDrawColour(box.colour) || !renderer.fillRect(box.rect)) return Error::Sdl;
    }
    for (const OverlayText& run : layout.texts) {
        if (!renderer.setDrawColour(run.colour) || !renderer.debugText(run.x, run.y, run.text)) return Error::Sdl;
    }
    return success();
}

} // namespace qm::ui
