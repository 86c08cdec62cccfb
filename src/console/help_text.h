// The console's help text: page 1 (50 lines, no final line feed) and page 2
// (10 lines, ending in a line feed).
#pragma once

#include <string>

namespace qm::console {

void appendHelp(std::string& out);
// A line feed, then page 2.
void appendHelpMore(std::string& out);

} // namespace qm::console
