// The error lines of a --start value the project cannot open.
#pragma once

#include <string_view>

namespace qm::startOption {

// The value fits none of the three forms; the line lists them.
void reportBadValue(std::string_view value);

// A battle was asked of a project that has none.
void reportNoBattle(std::string_view value);

} // namespace qm::startOption
