#include "launcher/layout/scrollbar.h"

namespace qm::launcher::layout {

std::optional<Scrollbar> scrollbarOf(Box, const ScrollData&, bool) { return std::nullopt; }
float draggedScrollPosition(Box, const ScrollData&, bool, float, float) { return 0.0f; }

} // namespace qm::launcher::layout
