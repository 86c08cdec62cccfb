/*
 * Breaks text into the pieces the output ring stores and keeps the history of run lines. Output
 * passes from printOutput through addLine to appendPiece, while an echo is pushed directly. An
 * echo or history entry that runs out of memory goes unreported.
 */
#include "console/console.h"

#include "platform/log.h"
#include "platform/text.h"

namespace qm::console {

void Console::appendPiece(std::string_view text, const LinePiece& piece)
{
    if (piece.nameLength == 0 && !piece.column) {
        output_.push(text.substr(piece.offset, piece.length));
        return;
    }
    scratch_.assign(text.substr(0, piece.nameLength));
    // The resize pads or cuts the name to exactly the column, so a name of 4 characters gets 26
    // blanks.
    scratch_.resize(kHelpColumn, ' ');
    scratch_.append(text.substr(piece.offset, piece.length));
    output_.push(scratch_);
}

Status Console::addLine(std::string_view text)
{
    if (text.empty()) return success();
    return catchOutOfMemory([&]() -> Status {
        cutLine(text, [&](const LinePiece& piece) {
            appendPiece(text, piece);
            // Counted per piece, not per text: a text cut into three pieces moves a scroll of 5 to
            // 8, while 0 stays 0.
            if (input_.scroll != 0) ++input_.scroll;
        });
        return success();
    });
}

void Console::addEcho(std::string_view line)
{
    (void)catchOutOfMemory([&]() -> Status {
        output_.push(text::cat("> ", line));
        return success();
    });
}

void Console::printOutput(std::string_view output, bool mirror)
{
    while (!output.empty()) {
        const size_t end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        output = end == std::string_view::npos ? std::string_view{} : output.substr(end + 1);
        if (line.empty()) continue;
        (void)addLine(line);
        if (mirror) log::warn(text::cat("console: ", line));
    }
}

void Console::rememberLine(std::string_view line)
{
    input_.scroll = 0;
    if (!line.empty() && (history_.empty() || history_.newest() != line)) {
        // A line that cannot be copied is simply not remembered.
        (void)catchOutOfMemory([&]() -> Status {
            history_.push(line);
            return success();
        });
    }
    input_.browse = static_cast<uint32_t>(history_.size());
}

} // namespace qm::console
