// The debug console as the shell uses it: one typed line at a time.
#pragma once

#include "platform/result.h"

#include <string_view>

namespace qm::console {

class ConsoleHost {
public:
    virtual ~ConsoleHost() = default;
    // Runs the line as typed (history, echo, command); an unknown command only writes its message.
    virtual Status runLine(std::string_view line) = 0;
};

} // namespace qm::console
