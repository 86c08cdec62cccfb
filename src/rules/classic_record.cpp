#include "rules/classic_record.h"

#include "rules/rules_state.h"

namespace qm::rules {

const rows::RulesRecord& classicRecord()
{
    static const rows::RulesRecord record = [] {
        rows::RulesRecord built;
        classic::putInterfaceRows(built);
        classic::putBattleRows(built);
        classic::putEffectRows(built);
        return built;
    }();
    return record;
}

// The classic record has no Canvas row: the canvas is the row's own 640 x 480.
const StyleRecord& classicStyle()
{
    static const StyleRecord style = styleOf(classicRecord(), StyleRecord{});
    return style;
}

} // namespace qm::rules
