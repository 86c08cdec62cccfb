// A text element's words and lines: measured once when it is declared,
// broken into lines once its width is known. Widths add up as TextMeasure
// promises, so a line's width comes from its words without measuring it again.
#pragma once

#include "launcher/layout/element.h"
#include "launcher/layout/text_measure.h"

#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace qm::launcher::layout {

enum class Separator : uint8_t { End, Space, LineFeed };

// A run of the text between separators, and what follows it.
struct Word {
    uint32_t offset = 0;
    uint32_t length = 0;
    float width = 0.0f;
    Separator separator = Separator::End;
};

struct Line {
    uint32_t offset = 0;
    uint32_t length = 0;
    float width = 0.0f;
};

struct TextMetrics {
    float preferredWidth = 0.0f; // the widest line without wrapping at spaces
    float minWidth = 0.0f;       // the narrowest the text can be wrapped to
    float lineHeight = 0.0f;     // the height of one line
    float spaceWidth = 0.0f;
};

// Measures the text's words (appended to `words`) for its wrap mode: at
// spaces and line feeds for Words, at line feeds for Newlines, whole for None.
TextMetrics measureWords(std::string_view text, const TextConfig& config, const TextMeasure& measure,
                         std::pmr::vector<Word>& words);

// Appends the lines of the measured words laid into `width`; returns their count.
uint32_t breakLines(std::span<const Word> words, const TextMetrics& metrics, const TextConfig& config, float width,
                    std::pmr::vector<Line>& lines);

} // namespace qm::launcher::layout
