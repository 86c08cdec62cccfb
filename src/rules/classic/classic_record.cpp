#include "rules/classic/classic_record.h"

#include "rules/lookups/rules_state.h"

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
        // One scene of the classic game waits for a character whose kneeling
        // idle would otherwise repeat for ever; its keys stand in for that scene's.
        static const rows::RepeatTrimRow kRepeatTrim{"classic_kneel_scene", "classic_kneeler", "knee_idle"};
        built.lists[static_cast<size_t>(rows::RepeatTrimRow::kSlot)] = {
            reinterpret_cast<const std::byte*>(&kRepeatTrim), 1};
        return built;
    }();
    return record;
}

// The classic record has no Canvas row: the canvas is the row's own 640 x 480.
StyleRecord classicStyleOf(const rows::RulesRecord& record) { return styleOf(record, StyleRecord{}); }

const rows::RulesRecord* standInRecord = nullptr;
StyleRecord standInStyle;

} // namespace

const rows::RulesRecord& classicRecord() { return standInRecord ? *standInRecord : builtInRecord(); }

const StyleRecord& classicStyle()
{
    static const StyleRecord builtIn = classicStyleOf(builtInRecord());
    return standInRecord ? standInStyle : builtIn;
}

const rows::RulesRecord* setClassicRecord(const rows::RulesRecord* record)
{
    standInStyle = record ? classicStyleOf(*record) : StyleRecord{};
    return std::exchange(standInRecord, record);
}

} // namespace qm::rules
