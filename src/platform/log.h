// The process-wide log: "error", "warning" and "info" lines on the error
// stream, gated by the message level, one lock, whole lines only.
#pragma once

#include "platform/error.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qm::log {

enum class LogLevel : uint8_t { None = 0, Warn = 1, Info = 2 };

// The message level: 0 none, 1 errors and warnings (the start value), 2 info too.
uint8_t level();
void setLevel(uint8_t level);

void error(std::string_view text);
void warn(std::string_view text);
void info(std::string_view text);

// "error: " + the error's name: the last line of a failed run.
void errorName(Error error);

// The text and a line feed, whatever the message level (the frame-time report).
void printLine(std::string_view text);

// "SDL: " + text as an error line, "audio: " + text as a warning line.
void sdlError(std::string_view text);
void audioWarning(std::string_view text);

// Where lines go. The default writes to the error stream; a sink receives each
// whole line (with its line feed) under the log lock.
using Sink = std::function<void(std::string_view line)>;
void setSink(Sink sink, bool colour);
void resetSink();

// Collects the lines written while it lives, without colour, for tests.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> lines() const;
    std::string text() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    uint8_t savedLevel_;
};

// Whether the error stream is a colour terminal (NO_COLOR, CLICOLOR_FORCE, TERM=dumb).
bool stderrWantsColour();

} // namespace qm::log
