#include "level/scenes/dialog_text.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace qm::level::dialogText {
namespace {

uint64_t glyphCost(const GlyphWidths& widths, char byte)
{
    const uint32_t width = widths[static_cast<uint8_t>(byte)];
    return width == 0 ? 0 : uint64_t{width} - 1;
}

// A run of spaces, not reaching below the row's start.
struct SpaceRun {
    size_t first = 0;
    size_t last = 0;
};

SpaceRun runAround(std::string_view text, size_t start, size_t space)
{
    SpaceRun run{space, space};
    while (run.first > start && text[run.first - 1] == ' ') --run.first;
    while (run.last + 1 < text.size() && text[run.last + 1] == ' ') ++run.last;
    return run;
}

// The last space at or before `at` and not before `start`.
std::optional<size_t> lastSpace(std::string_view text, size_t start, size_t at)
{
    for (size_t i = at + 1; i > start; --i)
        if (text[i - 1] == ' ') return i - 1;
    return std::nullopt;
}

// The box cuts a row that is too wide just before the last space ahead of
// the row's last byte, again and again. A space right before the current
// end is never a cut, so within a run of spaces only every second one is:
// from the run's last space down (its last but one when the run ends the
// text, so that a lone space at the very end is none).
std::optional<size_t> topCut(const SpaceRun& run, size_t length)
{
    if (run.last + 1 < length) return run.last;
    if (run.last == run.first) return std::nullopt;
    return run.last - 1;
}

size_t lowestCut(const SpaceRun& run, size_t top) { return top - ((top - run.first) & ~size_t{1}); }

// The end of the row that starts at `start`: the rest of the text when it
// is narrower than the box, else the first cut, from the end downward,
// whose row is narrower, else the last cut there is (a word wider than the
// box), else the rest of the text. The widths grow with the row, so one
// forward pass finds `fits`, the longest narrower row, and the cuts near it
// decide: the work is that of measuring the row once.
size_t rowEnd(const GlyphWidths& widths, std::string_view text, size_t start)
{
    const size_t length = text.size();
    uint64_t width = 0;
    size_t fits = start;
    while (fits < length) {
        const uint64_t wider = width + glyphCost(widths, text[fits]);
        if (wider >= kBoxWidth) break;
        width = wider;
        ++fits;
    }
    if (fits == length) return length;

    if (const std::optional<size_t> space = lastSpace(text, start, fits)) {
        const SpaceRun run = runAround(text, start, *space);
        const std::optional<size_t> top = topCut(run, length);
        if (top) {
            const size_t drop = *top > fits ? (*top - fits + 1) & ~size_t{1} : 0;
            if (drop <= *top - run.first) return *top - drop;
        }
        // The cuts go on below the run at the next run's last space.
        if (run.first > start)
            if (const std::optional<size_t> below = lastSpace(text, start, run.first - 1)) return *below;
        return top ? lowestCut(run, *top) : length;
    }
    // No cut fits: the row ends at the lowest cut, in the first run of spaces after `fits`.
    size_t first = fits + 1;
    while (first < length && text[first] != ' ') ++first;
    if (first >= length) return length;
    const SpaceRun run = runAround(text, first, first);
    const std::optional<size_t> top = topCut(run, length);
    return top ? lowestCut(run, *top) : length;
}

size_t skipSpaces(std::string_view text, size_t pos)
{
    while (pos < text.size() && text[pos] == ' ') ++pos;
    return pos;
}

} // namespace

void layout(DialogText& text, const GlyphWidths* widths, std::string_view line)
{
    line = line.substr(0, std::min<size_t>(line.size(), std::numeric_limits<uint32_t>::max()));
    const auto length = static_cast<uint32_t>(line.size());
    text.text = line;
    text.length = length;
    text.currentPage = 0;
    if (widths == nullptr) {
        text.pages[0] = {0, length, 0, 0, length, 1};
        text.pageCount = 1;
        return;
    }
    text.pageCount = 0;
    if (line.empty()) return;
    size_t pos = 0;
    for (uint32_t page = 0; page < kDialogPages; ++page) {
        DialogPage& out = text.pages[page];
        out = {};
        for (uint32_t row = 0; row < 2; ++row) {
            const size_t end = rowEnd(*widths, line, pos);
            (row == 0 ? out.row0Start : out.row1Start) = static_cast<uint32_t>(pos);
            (row == 0 ? out.row0End : out.row1End) = static_cast<uint32_t>(end);
            pos = skipSpaces(line, end);
            ++out.rowCount;
            if (pos >= line.size()) {
                out.end = length;
                text.pageCount = page + 1;
                return;
            }
        }
        out.end = static_cast<uint32_t>(pos);
    }
    text.pageCount = kDialogPages;
}

void timeLines(DialogText& text, uint32_t length, float seconds)
{
    text.seconds = seconds;
    text.elapsed = 0.0;
    if (!(seconds > 0.0f) || text.pageCount == 0) return;
    const uint32_t count = std::min(text.pageCount, kDialogPages);
    double given = 0.0;
    for (uint32_t page = 0; page + 1 < count; ++page) {
        const DialogPage& shown = text.pages[page];
        const double bytes = shown.end - shown.row0Start;
        text.pageSeconds[page] = length == 0 ? 0.0f : static_cast<float>(bytes / length * seconds);
        given += text.pageSeconds[page];
    }
    text.pageSeconds[count - 1] = static_cast<float>(seconds - given + 0.5);
}

} // namespace qm::level::dialogText
