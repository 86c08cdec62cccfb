// Arbitrary console lines through the executor against the fixture writer's
// arena: an 8 × 6 grid, two heroes, two enemies (one two tiles wide), an
// explodable barrel and a fighter that leaves, made from its class files. The input is split into lines
// at line feeds, and each runs in turn; nothing may crash. Lines that run
// world ticks (wait, playscene) are left out: their count is the fuzzer's
// to choose and would only measure the tick.
#include "console/console.h"
#include "console/executor.h"
#include "console/tokens.h"
#include "core/world/world.h"
#include "fixtures/console_arena_world.h"
#include "fixtures/console_quiet_shell.h"
#include "platform/log.h"
#include "platform/text.h"

#include <cstdlib>
#include <string_view>

namespace {

using namespace qm;

bool runsTicks(std::string_view line)
{
    const std::string_view word = console::splitWord(line).word;
    return text::equalsIgnoreCase(word, "wait") || text::equalsIgnoreCase(word, "playscene");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (log::setLevel(0), true);
    (void)quiet;
    fixtures::ConsoleArena arena;
    if (!arena.made.ok()) std::abort();
    fixtures::QuietShell shell;
    shell.level = arena.world;
    ui::ConsoleInput input;
    console::Console record(input);
    console::Executor executor(record, shell);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!runsTicks(line)) (void)executor.runLine(line);
    }
    // Half the lines again without a level.
    shell.level = nullptr;
    (void)executor.runLine(std::string_view(reinterpret_cast<const char*>(data), size / 2));
    return 0;
}
