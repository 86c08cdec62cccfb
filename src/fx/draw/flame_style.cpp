/*
 * Resolves the five flame settings into a FlameStyle. load asks tunableOf for one name at a time,
 * and tunableOf tries the object's override, then the table, and rejects values of the wrong kind.
 * The small converters then turn the raw 32-bit payload into a number, a whole number or a colour;
 * a setting that finds nothing keeps the struct's default.
 */
#include "fx/draw/flame_style.h"

#include "rules/lookups/object_tunables.h"
#include "rules/lookups/rules_state.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace qm::effects {
namespace {

// The value of the name: the object's override when asked for, else the
// table's (its use noted).
std::optional<tunables::Value> tunableOf(rules::RulesState& rules, std::string_view name, const rules::RowKey& key,
                                         bool objectKey, bool colour)
{
    const auto fits = [colour](const tunables::Value& value) {
        return colour ? value.kind == tunables::Kind::Colour : value.kind != tunables::Kind::Colour;
    };
    if (objectKey) {
        // An override of the wrong kind does not end the search: the table is still asked.
        const std::optional<tunables::Value> own = tunables::forObject(rules, name, key);
        if (own && fits(*own)) return own;
    }
    tunables::TunableTable& table = rules.tunables();
    // Noted before the lookup, so a name that the table lacks is noted as well.
    table.noteUsed(name);
    const std::optional<tunables::Value> value = table.find(name);
    if (value && fits(*value)) return value;
    return std::nullopt;
}

// The payload holds raw bits, so the kind decides how they are read. Colours must be filtered out
// beforehand, or their bytes would be read as a float.
float floatOf(const tunables::Value& value)
{
    if (value.kind == tunables::Kind::Int) return static_cast<float>(std::bit_cast<int32_t>(value.payload));
    return std::bit_cast<float>(value.payload);
}

// An int as it is; a float truncated toward 0, or 0 when it does not fit 64 bits.
float wholeOf(const tunables::Value& value)
{
    if (value.kind == tunables::Kind::Int) return static_cast<float>(std::bit_cast<int32_t>(value.payload));
    const float number = std::bit_cast<float>(value.payload);
    // The negated test also catches NaN, for which the cast below would be undefined. Otherwise
    // 8.9 becomes 8 and -2.7 becomes -2.
    if (!(std::fabs(number) < 9.2233720e18f)) return 0.0f;
    return static_cast<float>(static_cast<int64_t>(number));
}

// Red is the lowest byte and the top byte is ignored: 0x0000a0ff gives (255, 160, 0).
std::array<float, 3> colourOf(const tunables::Value& value)
{
    return {static_cast<float>(value.payload & 0xffu), static_cast<float>((value.payload >> 8) & 0xffu),
            static_cast<float>((value.payload >> 16) & 0xffu)};
}

} // namespace

FlameStyle FlameStyle::load(rules::RulesState& rules, const rules::RowKey& key, bool objectKey)
{
    FlameStyle style;
    if (const auto value = tunableOf(rules, "attack_flame_scale", key, objectKey, false)) style.scale = floatOf(*value);
    if (const auto value = tunableOf(rules, "attack_flame_add", key, objectKey, false)) style.add = wholeOf(*value);
    if (const auto value = tunableOf(rules, "attack_flame_range", key, objectKey, false)) style.range = wholeOf(*value);
    if (const auto value = tunableOf(rules, "attack_flame_col", key, objectKey, true)) style.colour1 = colourOf(*value);
    if (const auto value = tunableOf(rules, "attack_flame_col2", key, objectKey, true)) style.colour2 = colourOf(*value);
    return style;
}

} // namespace qm::effects
