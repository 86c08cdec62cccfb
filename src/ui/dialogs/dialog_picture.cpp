/*
 * Turns a speaker and the rows of a line into RGBA pixels, finds the part that has ink and packs
 * that part for upload; separately it wraps plain text into debug rows. The picture steps run in
 * the order rasteriseDialogText, inkedArea, cropToArea, and the last overwrites the picture it
 * reads. Only a pixel's fourth byte, its alpha, decides whether it counts as ink.
 */
#include "ui/dialogs/dialog_picture.h"

#include <algorithm>
#include <cstring>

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

bool pixelHasInk(const uint8_t* row, uint32_t x) { return row[size_t{x} * 4 + 3] != 0; }

// Whether any pixel of the row has ink: one pass the compiler makes wide.
bool rowHasInk(const uint8_t* row, uint32_t width)
{
    uint8_t alpha = 0;
    for (uint32_t x = 0; x < width; ++x) alpha |= row[size_t{x} * 4 + 3];
    return alpha != 0;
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
        // Clamping from start upwards keeps the range valid: a row of 10 to 5 becomes the empty 10
        // to 10 rather than a huge length.
        const size_t end = std::clamp<size_t>(row.end, start, text.size());
        const std::string_view shown = withoutTrailingBlanks(text.substr(start, end - start));
        if (!shown.empty()) drawShadowed(font, picture, 110, top, shown, kDialogTextColour);
        // An empty row still takes its height, so the next one keeps its place: with line height
        // 15 the tops are 24 and 40.
        top += 1 + static_cast<int64_t>(font.lineHeight);
    }
}

InkedArea inkedArea(PixelView picture)
{
    // Dividing the size avoids a product that could overflow. A picture with too few pixels for
    // its height gives the default single pixel.
    if (picture.width == 0 || picture.height == 0 || picture.pixels.size() / 4 / picture.width < picture.height)
        return {};
    uint32_t left = picture.width;
    uint32_t right = 0;
    uint32_t top = picture.height;
    uint32_t bottom = 0;
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.pixels.data() + size_t{y} * picture.width * 4;
        if (!rowHasInk(row, picture.width)) continue;
        // Neither scan needs a bound, since rowHasInk has found a pixel in this row.
        uint32_t first = 0;
        while (!pixelHasInk(row, first)) ++first;
        uint32_t last = picture.width - 1;
        while (!pixelHasInk(row, last)) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    // The edges start crossed, so they are still crossed when no row had ink.
    if (top > bottom) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// The area must lie inside the picture. Rows are moved from the top down and land at or before
// their source, so no row is overwritten before it is read; a row may overlap itself, hence
// memmove.
PixelView cropToArea(PixelView picture, const InkedArea& area)
{
    const size_t rowBytes = size_t{area.width} * 4;
    for (uint32_t row = 0; row < area.height; ++row)
        std::memmove(picture.pixels.data() + row * rowBytes,
                     picture.pixels.data() + (size_t{area.y + row} * picture.width + area.x) * 4, rowBytes);
    return {picture.pixels.first(rowBytes * area.height), area.width, area.height};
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
        // A last blank at 70 gives a row of 70 bytes and the next starts after the blanks.
        const size_t cut = blank == std::string_view::npos ? kDebugRowBytes : blank;
        rows.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
        const size_t next = text.find_first_not_of(' ');
        text.remove_prefix(next == std::string_view::npos ? text.size() : next);
    }
    return rows;
}

} // namespace qm::ui
