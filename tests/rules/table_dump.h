// A readable print of published rule tables for golden comparisons: every
// kind that holds rows, each row's key and the fields read so far.
#pragma once

#include "rules/row_kinds.h"
#include "rules/row_tables.h"

#include <cstring>
#include <string>

namespace qm::testing {

inline std::string dumpKey(const rows::RowShape& shape, const std::byte* row)
{
    std::string out;
    for (const rows::KeyPart& part : shape.key) {
        out += out.empty() ? "" : " ";
        switch (part.form) {
        case rows::KeyForm::Reference: {
            rows::RefKey key;
            std::memcpy(&key, row + part.offset, sizeof key);
            out += "\"" + std::string(key.name) + "\"#" + std::to_string(key.id);
            break;
        }
        case rows::KeyForm::Exact: {
            std::string_view text;
            std::memcpy(&text, row + part.offset, sizeof text);
            out += "\"" + std::string(text) + "\"";
            break;
        }
        case rows::KeyForm::Int: {
            int32_t number;
            std::memcpy(&number, row + part.offset, sizeof number);
            out += std::to_string(number);
            break;
        }
        case rows::KeyForm::Byte: out += std::to_string(static_cast<int>(row[part.offset])); break;
        }
    }
    return out;
}

inline std::string dumpFields(const rows::KindInfo& kind, const std::byte* row)
{
    using namespace rows;
    const auto text = [](std::string_view s) { return "\"" + std::string(s) + "\""; };
    if (kind.shape == &kCanvasShape) {
        const auto& r = *reinterpret_cast<const CanvasRow*>(row);
        return "width=" + std::to_string(r.width) + " height=" + std::to_string(r.height);
    }
    if (kind.shape == &kDistrictMusicShape) return "track=" + text(reinterpret_cast<const DistrictMusicRow*>(row)->track);
    if (kind.shape == &kKillIconShape) return "icon=" + text(reinterpret_cast<const KillIconRow*>(row)->icon);
    if (kind.shape == &kHealBonusShape) {
        const auto& r = *reinterpret_cast<const HealBonusRow*>(row);
        return "pct=" + std::to_string(r.pct) + " hit=" + std::to_string(r.hit) + " damage=" +
               std::to_string(r.damage) + " walk=" + std::to_string(r.walk);
    }
    if (kind.shape == &kWeaponClassShape) {
        const auto& r = *reinterpret_cast<const WeaponClassRow*>(row);
        return "kind=" + std::to_string(r.kind) + " recharge=" + std::to_string(r.recharge) +
               " number=" + std::to_string(r.classicId);
    }
    if (kind.shape == &kSettingShape) {
        const auto& r = *reinterpret_cast<const SettingRow*>(row);
        std::string out;
        if (r.intValue) out += " int=" + std::to_string(*r.intValue);
        if (r.floatValue) out += " float=" + std::to_string(*r.floatValue);
        if (r.rgba)
            out += " rgba=" + std::to_string(r.rgba->red) + "," + std::to_string(r.rgba->green) + "," +
                   std::to_string(r.rgba->blue);
        return out.empty() ? out : out.substr(1);
    }
    return {};
}

inline std::string dumpTables(const rows::RowTables& tables, const rows::RulesRecord& record)
{
    std::string out;
    for (const rows::KindInfo& kind : rows::allKinds()) {
        const rows::RowSlice slice = kind.group == rows::Group::Lookup ? tables.lists[kind.slot] : record.lists[kind.slot];
        if (slice.count == 0) continue;
        out += std::string(kind.name) + ":\n";
        for (uint32_t i = 0; i < slice.count; ++i) {
            const std::byte* row = slice.items + size_t{i} * kind.shape->size;
            out += "  [" + dumpKey(*kind.shape, row) + "] " + dumpFields(kind, row) + "\n";
        }
    }
    return out;
}

} // namespace qm::testing
