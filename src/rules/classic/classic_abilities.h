// The classic game's fighter abilities: which built-in behaviour marks its
// fighters carry, by battle class, by classic id or by object name. These are
// the built-in Abilities rows of the classic rules; the code that picks a
// fighter's row (and the default and stationary rows it falls back on) lives
// with the marks.
#pragma once

#include "rules/rows/row_types.h"

#include <cstddef>
#include <span>

namespace qm::rules {

inline constexpr size_t kClassicAbilitiesCount = 16;

std::span<const rows::AbilitiesRow> classicAbilitiesRows();

} // namespace qm::rules
