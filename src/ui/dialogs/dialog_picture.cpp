#include "ui/dialogs/dialog_picture.h"

#include <algorithm>

namespace qm::ui {

namespace {

constexpr size_t kSpeakerLabelCapacity = 64;
constexpr size_t kDebugRowBytes = 76;
constexpr size_t kDebugRowsMost = 8;
constexpr TextColour kSpeakerColour{3, 167, 175};
constexpr TextColour kDialogTextColour{181, 181, 181};

std::string_view withoutTrailingBlanks(std::string_view row)
{
    const size_t last = row.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : row.substr(0, last + 1);
}

} // namespace

std::string speakerLabel(std::string_view displayName)
{
    std::string label(displayName);
    label += ':';
    if (label.size() >= kSpeakerLabelCapacity) label.resize(kSpeakerLabelCapacity - 1);
    return label;
}

float dialogBoxTop(bool cinematic, bool dialogScene)
{
    if (cinematic) return 388.0f;
    return dialogScene ? 338.0f : 348.0f;
}

void rasteriseDialogText(const BitmapFont& font, PixelView picture, std::string_view label, std::string_view text,
                         std::span<const LineRow> rows)
{
    drawShadowed(font, picture, 70, 6, label, kSpeakerColour);
    int64_t top = 24;
    for (const LineRow& row : rows) {
        const size_t start = std::min<size_t>(row.start, text.size());
        const size_t end = std::clamp<size_t>(row.end, start, text.size());
        const std::string_view shown = withoutTrailingBlanks(text.substr(start, end - start));
        if (!shown.empty()) drawShadowed(font, picture, 110, top, shown, kDialogTextColour);
        top += 1 + static_cast<int64_t>(font.lineHeight);
    }
}

std::vector<std::string_view> debugDialogRows(std::string_view text)
{
    std::vector<std::string_view> rows;
    while (!text.empty() && rows.size() < kDebugRowsMost) {
        if (text.size() <= kDebugRowBytes) {
            rows.push_back(text);
            break;
        }
        const size_t blank = text.substr(0, kDebugRowBytes).find_last_of(' ');
        const size_t cut = blank == std::string_view::npos ? kDebugRowBytes : blank;
        rows.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
        const size_t next = text.find_first_not_of(' ');
        text.remove_prefix(next == std::string_view::npos ? text.size() : next);
    }
    return rows;
}

} // namespace qm::ui
