/*
 * Cuts the credits text into views of its trimmed lines and carries the current font along, so a
 * font line changes what comes after it and adds no line of its own.
 */
#include "loaders/texts/credits_lines.h"

#include "platform/text.h"

namespace qm::classic {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<CreditsLine> split(std::string_view text, uint8_t language)
{
    std::vector<CreditsLine> lines;
    uint8_t font = language == 0 ? uint8_t{1} : language;
    size_t start = 0;
    // The "<=" lets a text that ends in a feed give one last empty line: "a\n" gives "a" and "".
    while (start <= text.size()) {
        const size_t feed = std::min(text.find('\n', start), text.size());
        const std::string_view line = text::trim(text.substr(start, feed - start), " \t\r");
        start = feed + 1;
        // Only the first digit counts, so "#12" selects font 1.
        if (line.size() >= 2 && line[0] == '#' && isDigit(line[1])) {
            font = static_cast<uint8_t>(line[1] - '0');
            continue;
        }
        lines.push_back(CreditsLine{line, line.find(':') != std::string_view::npos, font});
    }
    return lines;
}

} // namespace

Result<std::vector<CreditsLine>> splitCreditsLines(std::string_view text, uint8_t language)
{
    return catchOutOfMemory([&]() -> Result<std::vector<CreditsLine>> { return split(text, language); });
}

} // namespace qm::classic
