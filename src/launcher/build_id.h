// Which build this is, as the launcher's footer and about text name it.
#pragma once

#include <string_view>

namespace qm::launcher {

// The short commit id the build was configured from, or "dev".
std::string_view buildId();
// "BUILD " and the id.
std::string_view buildText();

} // namespace qm::launcher
