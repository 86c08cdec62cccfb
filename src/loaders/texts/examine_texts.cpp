/*
 * Gathers the descriptions under marker headers into a map by class id, in one pass with at most
 * one entry open. Every way an entry can end goes through close, which stores it and leaves none
 * open.
 */
#include "loaders/texts/examine_texts.h"

#include "platform/numbers.h"
#include "platform/text.h"

#include <optional>

namespace qm::classic {
namespace {

struct OpenEntry {
    uint32_t id = 0;
    std::string text;
    bool hasText = false;
};

// Does nothing when no entry is open. A later entry with the same id replaces the earlier one.
void close(std::optional<OpenEntry>& open, ExamineTexts& texts)
{
    if (!open) return;
    texts[open->id] = std::move(open->text);
    open.reset();
}

Result<ExamineTexts> readTexts(std::string_view text, std::string_view marker)
{
    ExamineTexts texts;
    std::optional<OpenEntry> open;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t feed = std::min(text.find('\n', start), text.size());
        const std::string_view line = text::trim(text.substr(start, feed - start), " \t\r");
        start = feed + 1;

        if (line.starts_with(marker)) {
            // The old entry is closed before the id is read, so a bad id leaves none open and the
            // lines under it are not added to the previous description.
            close(open, texts);
            const auto id = numbers::parseSigned<int32_t>(text::trimBlanks(line.substr(marker.size())));
            // Negative ids keep their bits: -1 becomes 4294967295.
            if (id) open = OpenEntry{static_cast<uint32_t>(*id), {}, false};
        } else if (line.empty() || line.front() == '#') {
            close(open, texts);
        } else if (open) {
            if (open->hasText) open->text.push_back(' ');
            open->text.append(line);
            open->hasText = true;
        }
    }
    // Stores an entry whose text runs to the end without a final line feed.
    close(open, texts);
    return texts;
}

} // namespace

Result<ExamineTexts> readExamineTexts(std::string_view text, std::string_view marker)
{
    return catchOutOfMemory([&] { return readTexts(text, marker); });
}

} // namespace qm::classic
