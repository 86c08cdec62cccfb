/*
 * Builds each message as one complete string, then passes it to the installed sink or writes it to
 * descriptor 2. The level is checked before g_lock is taken, and the lock is then held until the
 * line is out, so lines do not mix and the sink cannot change midway. A sink runs under that lock
 * and must not log or replace the sink itself.
 */
#include "platform/log.h"

#include "platform/text.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qm::log {
namespace {

std::atomic<uint8_t> g_level{1};
std::mutex g_lock;
Sink g_sink;
bool g_sinkColour = false;
// -1 until the first line that needs it, then 0 or 1; later changes to the environment have no
// effect.
std::atomic<int> g_stderrColour{-1};

enum class Word { Error, Warning, Info };

bool useColour()
{
    if (g_sink) return g_sinkColour;
    int cached = g_stderrColour.load();
    if (cached < 0) {
        cached = stderrWantsColour() ? 1 : 0;
        g_stderrColour.store(cached);
    }
    return cached == 1;
}

void emitLocked(const std::string& line)
{
    if (g_sink) {
        g_sink(line);
        return;
    }
    const char* p = line.data();
    size_t left = line.size();
    // A write may accept only part of the line, so the loop goes on from there; on an error the
    // rest is dropped.
    while (left > 0) {
        const ssize_t n = ::write(2, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void writeLine(Word word, std::string_view prefix, std::string_view text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    const bool colour = useColour();
    std::string line;
    // The longest decoration is 35 bytes (5 + 4 for colour and bold, 7 for "warning", 18 around
    // the colon, 1 line feed), so only escaping can outgrow this.
    line.reserve(prefix.size() + text.size() + 48);
    const char* name = word == Word::Error ? "error" : word == Word::Warning ? "warning" : "info";
    if (colour) {
        line += word == Word::Error ? "\x1b[31m" : word == Word::Warning ? "\x1b[33m" : "\x1b[32m";
        line += "\x1b[1m";
        line += name;
        line += "\x1b[0m\x1b[2m\x1b[1m: \x1b[0m";
    } else {
        line += name;
        line += ": ";
    }
    text::appendEscaped(line, prefix);
    text::appendEscaped(line, text);
    line.push_back('\n');
    emitLocked(line);
}

} // namespace

uint8_t level() { return g_level.load(std::memory_order_relaxed); }
// Only the low two bits count: 4 becomes 0 and silences the log, while 3 acts like 2.
void setLevel(uint8_t value) { g_level.store(value & 3, std::memory_order_relaxed); }

void error(std::string_view text)
{
    if (level() >= 1) writeLine(Word::Error, {}, text);
}

void warn(std::string_view text)
{
    if (level() >= 1) writeLine(Word::Warning, {}, text);
}

void info(std::string_view text)
{
    if (level() >= 2) writeLine(Word::Info, {}, text);
}

// The qualified name picks the function that returns the text, not this one.
void errorName(Error err) { error(qm::errorName(err)); }

void sdlError(std::string_view text)
{
    if (level() >= 1) writeLine(Word::Error, "SDL: ", text);
}

void audioWarning(std::string_view text)
{
    if (level() >= 1) writeLine(Word::Warning, "audio: ", text);
}

void printLine(std::string_view text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::string line;
    text::appendEscaped(line, text);
    line.push_back('\n');
    emitLocked(line);
}

void setSink(Sink sink, bool colour)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_sink = std::move(sink);
    g_sinkColour = colour;
}

void resetSink() { setSink(nullptr, false); }

bool stderrWantsColour()
{
    // The order decides: a non-empty NO_COLOR beats CLICOLOR_FORCE, which in turn gives colour
    // even when the stream is a pipe.
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour != nullptr && noColour[0] != '\0') return false;
    const char* force = std::getenv("CLICOLOR_FORCE");
    if (force != nullptr && force[0] != '\0' && std::strcmp(force, "0") != 0) return true;
    const char* term = std::getenv("TERM");
    if (term == nullptr || std::strcmp(term, "dumb") == 0) return false;
    return ::isatty(2) == 1;
}

Capture::Capture() : savedLevel_(level())
{
    setSink(
        [this](std::string_view line) {
            std::lock_guard<std::mutex> guard(mutex_);
            // Drops the line feed that every emitted line ends with, so the size is at least 1
            // here.
            lines_.emplace_back(line.substr(0, line.size() - 1));
        },
        false);
}

Capture::~Capture()
{
    // Waits for a line in progress, so the sink no longer uses this object when its members go.
    // Output returns to the default stream, not to an earlier sink.
    resetSink();
    setLevel(savedLevel_);
}

std::vector<std::string> Capture::lines() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
}

std::string Capture::text() const
{
    std::string out;
    for (const std::string& line : lines()) {
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace qm::log
