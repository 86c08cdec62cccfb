/*
 * Both functions return at once, reading no file and changing nothing.
 */
#include "app/classic_rules_seam.h"

namespace qm::app {

void resetRulesToClassic() {}

void readClassicTunables(Io&, DirHandle) {}

} // namespace qm::app
