// Arbitrary texts and glyph-width tables through the dialog box's layout and
// timing. The input: a byte whose bit 0 says a width table follows, the
// table (256 little-endian 32-bit widths; missing bytes are 0), then the
// text. The pages must lie in the text in order, at most sixteen of them,
// and equal those of the box's rule measured the slow way (for texts short
// enough to measure so); the last page keeps at least its half second.
#include "fixtures/dialog_pages.h"
#include "level/scenes/dialog_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

namespace {

constexpr size_t kSlowTextLimit = 1024;

void hold(bool holds)
{
    if (!holds) std::abort();
}

bool samePages(const qm::DialogText& a, const qm::DialogText& b)
{
    if (a.pageCount != b.pageCount) return false;
    for (uint32_t page = 0; page < a.pageCount; ++page) {
        const qm::DialogPage& x = a.pages[page];
        const qm::DialogPage& y = b.pages[page];
        if (x.rowCount != y.rowCount || x.row0Start != y.row0Start || x.row0End != y.row0End || x.end != y.end)
            return false;
        if (x.rowCount == 2 && (x.row1Start != y.row1Start || x.row1End != y.row1End)) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    if (bytes.empty()) return 0;
    const bool withWidths = (bytes[0] & 1) != 0;
    bytes = bytes.subspan(1);
    qm::GlyphWidths widths{};
    if (withWidths) {
        const size_t table = std::min<size_t>(bytes.size(), widths.size() * 4);
        for (size_t i = 0; i < table; ++i) widths[i / 4] |= uint32_t{bytes[i]} << (i % 4 * 8);
        bytes = bytes.subspan(table);
    }
    const std::string_view line(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const qm::GlyphWidths* table = withWidths ? &widths : nullptr;

    qm::DialogText text;
    qm::level::dialogText::layout(text, table, line);
    hold(text.pageCount <= qm::kDialogPages);
    hold(text.currentPage == 0);
    uint32_t start = 0;
    for (uint32_t page = 0; page < text.pageCount; ++page) {
        const qm::DialogPage& shown = text.pages[page];
        hold(shown.rowCount == 1 || shown.rowCount == 2);
        hold(shown.row0Start == start && shown.row0Start <= shown.row0End);
        const uint32_t rowsEnd = shown.rowCount == 2 ? shown.row1End : shown.row0End;
        if (shown.rowCount == 2) hold(shown.row0End <= shown.row1Start && shown.row1Start <= shown.row1End);
        hold(rowsEnd <= shown.end && shown.end <= line.size());
        start = shown.end;
    }
    if (line.size() <= kSlowTextLimit) {
        qm::DialogText slow;
        qm::fixtures::slowDialogLayout(slow, table, line);
        hold(samePages(text, slow));
    }

    const auto length = static_cast<uint32_t>(line.size());
    const float seconds = static_cast<float>(std::max<uint64_t>(60, uint64_t{2} * length)) / 30.0f;
    qm::level::dialogText::timeLines(text, length, seconds);
    hold(text.seconds == seconds && text.elapsed == 0.0);
    for (uint32_t page = 0; page < text.pageCount; ++page) hold(text.pageSeconds[page] >= 0.0f);
    if (text.pageCount > 0) hold(text.pageSeconds[text.pageCount - 1] >= 0.49f);
    return 0;
}
