// The Setting row's colour value: a list of three numbers 0 to 255.
#pragma once

#include "rules/reader/convert.h"
#include "rules/tunables/tunables_lookup.h"

namespace qm::rows {

// list(r, g, b) or [r, g, b]: ExpectedList, ListLength, an item's
// ExpectedNumber, or OutOfRange below 0 or above 255.
Result<tunables::Rgb> readRgb(const Expr& value, ReadContext& context);

} // namespace qm::rows
