// The words rule rows write for enumerations of the foundation source, with
// the numbers the foundation gives them (a test holds the two together).
#pragma once

#include "rules/convert.h"

#include <span>

namespace qm::rows {

// `Effect`: the states a hit applies (no word for 7).
std::span<const Word> effectWords();

} // namespace qm::rows
