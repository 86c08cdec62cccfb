/*
 * Decides which rules record counts as the classic one: the built-in record, built once on first
 * use, or a replacement set from outside. The style is derived from whichever record is in force.
 * One call changes the replacement and its style together, so the two getters agree.
 */
#include "rules/classic_record.h"

#include "rules/rules_state.h"

#include <utility>

namespace qm::rules {
namespace {

const rows::RulesRecord& builtInRecord()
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
StyleRecord classicStyleOf(const rows::RulesRecord& record) { return styleOf(record, StyleRecord{}); }

// Not owned: the caller keeps the record alive until another one, or null, takes its place.
const rows::RulesRecord* standInRecord = nullptr;
StyleRecord standInStyle;

} // namespace

const rows::RulesRecord& classicRecord() { return standInRecord ? *standInRecord : builtInRecord(); }

const StyleRecord& classicStyle()
{
    static const StyleRecord builtIn = classicStyleOf(builtInRecord());
    return standInRecord ? standInStyle : builtIn;
}

// Returns the record set before, or null if there was none, so a caller can put it back later;
// null brings back the built-in record and style.
const rows::RulesRecord* setClassicRecord(const rows::RulesRecord* record)
{
    standInStyle = record ? classicStyleOf(*record) : StyleRecord{};
    return std::exchange(standInRecord, record);
}

} // namespace qm::rules
