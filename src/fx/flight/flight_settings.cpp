/*
 * Answers a read in a fixed order: the weapon's override, then the shared tunable, then the
 * caller's default. Both readers fetch the override through one helper and convert its payload by
 * its kind, so an override written as an int can serve a float read and the reverse.
 */
#include "fx/flight/flight_settings.h"

#include "platform/checked.h"
#include "rules/lookups/object_tunables.h"
#include "rules/lookups/rules_state.h"

#include <bit>
#include <optional>

namespace qm::effects {
namespace {

std::optional<tunables::Value> weaponOverride(const rules::RulesState& rules, std::string_view name,
                                              const rules::RowKey* key)
{
    if (key == nullptr) return std::nullopt;
    const std::optional<tunables::Value> value = tunables::forObject(rules, name, *key);
    if (!value || value->kind == tunables::Kind::Colour) return std::nullopt;
    return value;
}

} // namespace

float FlightSettings::readFloat(std::string_view name, float fallback) const
{
    if (const std::optional<tunables::Value> own = weaponOverride(rules_, name, key_)) {
        // The payload is raw bits, so it is reinterpreted first and converted second: an int 20
        // becomes 20.0f, while reading its bits as a float would give a number close to zero.
        if (own->kind == tunables::Kind::Int) return static_cast<float>(std::bit_cast<int32_t>(own->payload));
        return std::bit_cast<float>(own->payload);
    }
    return tunables::readFloat(rules_.tunables(), name, fallback);
}

int32_t FlightSettings::readInt(std::string_view name, int32_t fallback) const
{
    if (const std::optional<tunables::Value> own = weaponOverride(rules_, name, key_)) {
        if (own->kind == tunables::Kind::Int) return std::bit_cast<int32_t>(own->payload);
        return checked::truncateLow32(std::bit_cast<float>(own->payload));
    }
    return tunables::readIntLow32(rules_.tunables(), name, fallback);
}

} // namespace qm::effects
