// Running one console line against the running game: the history and the
// echo, the display built-ins that work on the application itself, the
// command table's handlers, and the printing of their output.
#pragma once

#include "console/console.h"
#include "console/console_host.h"
#include "console/shell.h"

#include <string_view>

namespace qm::console {

class Executor final : public ConsoleHost {
public:
    Executor(Console& console, Shell& shell) : console_(console), shell_(shell) {}

    // Never fails: every result is printed.
    Status runLine(std::string_view line) override;

private:
    Console& console_;
    Shell& shell_;
};

} // namespace qm::console
