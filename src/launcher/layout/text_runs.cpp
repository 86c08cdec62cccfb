#include "launcher/layout/text_runs.h"

#include <algorithm>
#include <span>

namespace qm::launcher::layout {

namespace {

// A piece of line being built: its width and whether it holds any code point,
// for widths join with the letter spacing only between code points.
struct Run {
    float width = 0.0f;
    bool empty = true;

    Run joined(float pieceWidth, bool pieceEmpty, float spacing) const
    {
        if (pieceEmpty) return *this;
        if (empty) return {pieceWidth, false};
        return {width + spacing + pieceWidth, false};
    }
};

// Allowance for widths that add up to the room in another order.
constexpr float kFitSlack = 0.01f;

} // namespace

TextMetrics measureWords(std::string_view text, const TextConfig& config, const TextMeasure& measure,
                         std::pmr::vector<Word>& words)
{
    TextMetrics metrics;
    const Dimensions space = measure.measure(" ", config);
    metrics.spaceWidth = space.width;
    metrics.lineHeight = space.height;

    if (config.wrap == WrapMode::None) {
        const Dimensions whole = measure.measure(text, config);
        words.push_back({0, static_cast<uint32_t>(text.size()), whole.width, Separator::End});
        metrics.preferredWidth = metrics.minWidth = whole.width;
        metrics.lineHeight = whole.height;
        return metrics;
    }

    const bool atSpaces = config.wrap == WrapMode::Words;
    Run line;
    size_t start = 0;
    for (size_t at = 0; at <= text.size(); ++at) {
        const bool end = at == text.size();
        const char c = end ? '\0' : text[at];
        if (!end && c != '\n' && !(atSpaces && c == ' ')) continue;
        const Separator separator = end ? Separator::End : c == '\n' ? Separator::LineFeed : Separator::Space;
        const std::string_view piece = text.substr(start, at - start);
        const float width = piece.empty() ? 0.0f : measure.measure(piece, config).width;
        words.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(piece.size()), width, separator});
        line = line.joined(width, piece.empty(), config.letterSpacing);
        metrics.minWidth = std::max(metrics.minWidth, atSpaces ? width : 0.0f);
        if (separator == Separator::Space) {
            line = line.joined(metrics.spaceWidth, false, config.letterSpacing);
        } else {
            metrics.preferredWidth = std::max(metrics.preferredWidth, line.width);
            line = {};
        }
        start = at + 1;
    }
    if (!atSpaces) metrics.minWidth = metrics.preferredWidth;
    return metrics;
}

uint32_t breakLines(std::span<const Word> words, const TextMetrics& metrics, const TextConfig& config, float width,
                    std::pmr::vector<Line>& lines)
{
    const float spacing = config.letterSpacing;
    const bool atSpaces = config.wrap == WrapMode::Words;
    uint32_t count = 0;
    // A line keeps the spaces that open its paragraph while its first word
    // fits after them, and drops those at a break: it starts at the word that
    // did not fit and ends at its last word.
    uint32_t lineStart = 0;
    uint32_t lineEnd = 0;
    Run text;       // the line up to its last word
    Run withSpaces; // and the spaces after it
    auto emit = [&] {
        lines.push_back({lineStart, lineEnd - lineStart, text.width});
        ++count;
    };
    for (const Word& word : words) {
        const bool empty = word.length == 0;
        const Run candidate = withSpaces.joined(word.width, empty, spacing);
        if (atSpaces && !empty && candidate.width > width + kFitSlack && !withSpaces.empty) {
            // Spaces opening a paragraph give way like those at a break.
            if (!text.empty) emit();
            lineStart = word.offset;
            text = withSpaces = Run{}.joined(word.width, false, spacing);
        } else if (!empty) {
            text = withSpaces = candidate;
        }
        if (!empty) lineEnd = word.offset + word.length;
        switch (word.separator) {
        case Separator::Space:
            withSpaces = withSpaces.joined(metrics.spaceWidth, false, spacing);
            break;
        case Separator::LineFeed:
        case Separator::End:
            emit();
            lineStart = lineEnd = word.offset + word.length + 1;
            text = withSpaces = Run{};
            break;
        }
    }
    return count;
}

} // namespace qm::launcher::layout
