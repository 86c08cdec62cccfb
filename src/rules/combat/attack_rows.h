// The damage-kind word of attack rows, read into the foundation's WeaponKind number.
#pragma once

#include "rules/reader/convert.h"

#include <cstdint>

namespace qm::rows {

// A word of WeaponKind (bare, classic:: or a string). Errors: BadRow with
// ExpectedString or UnknownName.
Result<uint32_t> readDamageKind(const Expr& value, ReadContext& context);

} // namespace qm::rows
