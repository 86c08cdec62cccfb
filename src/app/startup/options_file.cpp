/*
 * Turns a small text file into option values and back. Reading cuts the text into lines and each
 * line into two words, and lays the good ones over values the caller has already filled, so an
 * option the file leaves out keeps its earlier value. Writing builds the whole text in memory
 * before handing it to the atomic writer. Volumes run from 0 to 1 in memory and as whole percents
 * in the file; gamma has the same unit in both.
 */
#include "app/startup/options_file.h"

#include "app/startup/saves_folder.h"
#include "loaders/store/io.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qm::app {
namespace {

// Plain decimal digits only: a sign, an underscore or a carriage return
// makes the line unusable.
std::optional<uint32_t> parseValue(std::string_view word)
{
    if (word.empty()) return std::nullopt;
    uint64_t value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so the 64-bit value cannot wrap however long the word is:
        // 4294967295 passes, 4294967296 makes the line unusable.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// The next word separated by spaces (not tabs); empty at the end.
std::string_view nextWord(std::string_view& line)
{
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    // A last word has no blank after it; find then gives npos, the largest size_t, and the minimum
    // turns that into the line's size.
    const size_t end = std::min(line.find(' '), line.size());
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(end);
    return word;
}

// Words after the second are ignored, so "sfx 50 x" still sets 0.5. Of two good lines with one
// key, the later wins.
void applyLine(std::string_view line, OptionValues& values)
{
    const std::string_view key = nextWord(line);
    const std::optional<uint32_t> value = parseValue(nextWord(line));
    if (key.empty() || !value) return;
    // Capped as an integer before the division: 250 becomes 100 and then 1.0.
    const float volume = static_cast<float>(std::min<uint32_t>(*value, 100)) / 100.0f;
    if (key == "sfx") values.sfx = volume;
    else if (key == "music") values.music = volume;
    else if (key == "voice") values.voice = volume;
    else if (key == "shadows") values.shadows = *value != 0;
    else if (key == "gamma") values.gamma = static_cast<float>(std::min<uint32_t>(*value, 400));
}

// Rounded to the nearest whole number, halves away from zero, in the
// float arithmetic the values live in (0.005 × 100 is 0.5 and writes 1).
long wholeValue(float value, float most)
{
    // A NaN would pass through std::clamp unchanged and std::lround has no defined result for it,
    // so it is written as the maximum.
    if (std::isnan(value)) return static_cast<long>(most);
    return std::lround(std::clamp(value, 0.0f, most));
}

} // namespace

void applyOptionsText(std::string_view text, OptionValues& values)
{
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        applyLine(text.substr(0, end), values);
        // Steps over the newline as well; the minimum covers a last line without one, where end +
        // 1 would pass the end of the text.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

std::optional<std::string> optionsPath(std::string_view savesFolder)
{
    std::string path = text::cat(savesFolder, "/options.cfg");
    if (path.size() > kSavesPathCapacity) return std::nullopt;
    return path;
}

void readOptionsFile(Io& io, std::string_view savesFolder, OptionValues& values)
{
    const std::optional<std::string> path = optionsPath(savesFolder);
    if (!path) return;
    const Result<std::string> text = readWholeText(io, workingFolder(), *path, kOptionsFileLimit);
    if (text) applyOptionsText(*text, values);
}

std::string optionsText(const OptionValues& values)
{
    std::string text;
    const auto line = [&text](std::string_view key, long value) {
        text += key;
        text += ' ';
        text += std::to_string(value);
        text += '\n';
    };
    line("sfx", wholeValue(values.sfx * 100.0f, 100.0f));
    line("music", wholeValue(values.music * 100.0f, 100.0f));
    line("voice", wholeValue(values.voice * 100.0f, 100.0f));
    line("shadows", values.shadows ? 1 : 0);
    line("gamma", wholeValue(values.gamma, 400.0f));
    return text;
}

Status writeOptionsFile(std::string_view savesFolder, const OptionValues& values)
{
    const std::optional<std::string> path = optionsPath(savesFolder);
    if (!path) return Error::NoSpaceLeft;
    QM_TRY(files::makePath(savesFolder));
    return files::writeAtomic(*path, optionsText(values));
}

void saveOptions(const std::optional<std::string>& savesFolder, const OptionValues& values)
{
    if (!savesFolder) return;
    const Status written = catchOutOfMemory([&] { return writeOptionsFile(*savesFolder, values); });
    if (!written) log::warn(text::cat("options: ", errorName(written.error())));
}

} // namespace qm::app
