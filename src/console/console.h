// The console's record: the lines it printed, the lines run before, and the
// input side that the window types into (open flag, typed line, scroll
// offset, history position). Every printed line goes through addLine, which
// cuts long lines and lays help-style entries out in two columns.
#pragma once

#include "console/line_cut.h"
#include "console/line_ring.h"
#include "platform/result.h"
#include "ui/state/console_input.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qm::console {

inline constexpr size_t kOutputLines = 1000;
inline constexpr size_t kHistoryLines = 100;
inline constexpr size_t kHelpColumn = 30;  // where a help entry's description starts

class Console {
public:
    explicit Console(ui::ConsoleInput& input) : input_(input) {}

    // Adds the text as one or more lines; a scrolled-back view keeps showing
    // the same lines. OutOfMemory keeps the lines added so far.
    Status addLine(std::string_view text);
    // The output of one console line, split at line feeds; empty lines are
    // skipped, and each line is mirrored to the log when `mirror` is set.
    void printOutput(std::string_view output, bool mirror);
    // The echo of a typed line: stored as typed, uncut.
    void addEcho(std::string_view line);
    void clearOutput() { output_.clear(); }

    // A run line enters the history: not when empty or equal to the newest
    // entry. The scroll offset returns to 0 and browsing ends.
    void rememberLine(std::string_view line);

    size_t lineCount() const { return output_.size(); }
    std::string_view line(size_t index) const { return output_.at(index); }
    size_t historyCount() const { return history_.size(); }
    std::string_view historyEntry(size_t index) const { return history_.at(index); }

    ui::ConsoleInput& input() { return input_; }
    const ui::ConsoleInput& input() const { return input_; }

private:
    void appendPiece(std::string_view text, const LinePiece& piece);

    ui::ConsoleInput& input_;
    // Each line holds room for the longest piece from the start: a full
    // console's lines then never grow.
    LineRing output_{kOutputLines, kPieceWidth};
    LineRing history_{kHistoryLines};
    std::string scratch_;
};

} // namespace qm::console
