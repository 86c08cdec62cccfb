/*
 * Both functions have empty bodies, so calling them changes no state.
 */
#include "rules/classic_rules.h"

namespace qm::rules {

void resetRulesToClassic() {}

void readClassicTunables(Io&, DirHandle) {}

} // namespace qm::rules
