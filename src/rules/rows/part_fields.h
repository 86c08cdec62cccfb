// Field readers the effect-part tables share: an Adjust value, a placement
// and an animated channel, each read by its own value reader.
#pragma once

#include "rules/rows/media_rows.h"
#include "rules/rows/placement.h"
#include "rules/reader/row_reader.h"

namespace qm::rows {

template <auto Member>
constexpr FieldRead adjustField = &optionalField<Member, &readAdjustValue>;
template <auto Member>
constexpr FieldRead placementField = &optionalField<Member, &readPlacement>;
template <auto Member>
constexpr FieldRead channelField = &optionalField<Member, &readChannel>;

} // namespace qm::rows
