// The classic effect rows: the WeaponFx rows of the classic weapons and the
// FighterFx rows of the classic fighters.
#include "rules/classic_record.h"

namespace qm::rules::classic {

void putEffectRows(rows::RulesRecord&) {}

} // namespace qm::rules::classic
