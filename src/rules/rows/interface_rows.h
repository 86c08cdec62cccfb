// Readers of the interface rows' own value forms: a panel button word (the
// ten buttons and portrait0 to portrait63) and a window placement record.
#pragma once

#include "rules/rows/row_types.h"

#include <cstdint>

namespace qm::rows {

// A `PanelButton` word; portrait64 to portrait255 are PortraitSlot, other
// unlisted words UnknownName.
Result<uint8_t> readPanelButton(const Expr& value, ReadContext& context);
// Type(at = [x, y], from = [x, y], size = [w, h]), every field required.
Result<WindowPlace> readWindowPlace(const Expr& value, ReadContext& context);

} // namespace qm::rows
