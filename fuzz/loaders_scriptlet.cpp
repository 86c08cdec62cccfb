// The scriptlet readers on arbitrary text: the command file up to the first
// NUL byte, the point file after it. Line numbers never run backwards.
#include "loaders/texts/scriptlet.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view commandText = input.substr(0, split);
    const std::string_view pointText = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const auto commands = qm::scriptlets::parseCommands(commandText);
    if (commands) {
        uint32_t last = 0;
        for (const qm::ScriptletCommand& command : *commands) {
            if (command.line <= last) std::abort();
            last = command.line;
        }
    }
    const auto points = qm::scriptlets::parsePoints(pointText);
    if (points && points->size() > pointText.size()) std::abort();
    return 0;
}
