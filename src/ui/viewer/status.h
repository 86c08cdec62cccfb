// The viewer's one line of status text about what it shows, and the debug
// text line (a dark box with light text) that the viewer and overlays draw.
#pragma once

#include "platform/error.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::viewer {

inline constexpr size_t kStatusCapacity = 255;

struct StatusFacts {
    uint64_t entry = 0; // counted from 1
    uint64_t entries = 0;
    std::string_view name;
    uint64_t frame = 0; // counted from 1
    uint64_t frames = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool playing = false;
};

// NoSpaceLeft when the text passes 255 bytes.
Result<std::string> statusLine(const StatusFacts& facts);
Result<std::string> errorLine(uint64_t entry, uint64_t entries, std::string_view name, Error error);
std::string_view noImagesText();

// One line at (x, y) over its box; a text of 160 bytes or more draws nothing,
// and a renderer failure is logged, not returned.
void drawDebugText(platform::Renderer& renderer, std::string_view text, float x, float y);

} // namespace qm::viewer
