// The command line on arbitrary arguments: the input is split at NUL bytes
// into the arguments that follow the program path.
#include "app/config/options.h"
#include "platform/log.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Lowers the log level once at start-up, then turns each input into an argument list, parses it
// and aborts when accepted options break a range or a dependency between fields.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::log::setLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments(1, "quillmoor");
    // Empty input leaves the program path alone, while a single NUL byte gives two empty arguments
    // after it.
    if (size > 0) arguments.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    // The pointers are taken only once the list is complete, since growing it could move the
    // strings.
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());

    const qm::Result<qm::Options> options = qm::Options::parse(argv);
    if (!options) return 0;
    if (options->consoleCount > qm::Options::kMaxConsoleCommands) std::abort();
    if (options->walkLayer > 3) std::abort();
    if (options->loadSlot && *options->loadSlot == 0) std::abort();
    if (options->frameCount > 0 && !options->framesDir) std::abort();
    if (argv.size() == 1 && !options->play) std::abort();
    return 0;
}
