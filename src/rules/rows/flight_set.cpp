// The `set` entries of a flight applied at launch.
#include "rules/rows/flight.h"

#include "platform/checked.h"

namespace qm::rows {
namespace {

// The scalar fields by FlightField number: a float, an unsigned, or neither.
struct ScalarField {
    // At most one of the two pointers is set for a field. With both null the field cannot be
    // changed by `set`.
    float FlightParams::* asFloat = nullptr;
    uint32_t FlightParams::* asUnsigned = nullptr;
};

// Each index is the field's number in `kFlightFieldWords`. Vectors, strings, flags, optionals and
// the 8-bit `trailLen` (29) are left empty, and so is `owner` (44) although it is unsigned, so an
// entry naming it has no effect.
constexpr std::array<ScalarField, kFlightFieldCount> scalarFields()
{
    std::array<ScalarField, kFlightFieldCount> fields{};
    fields[0].asUnsigned = &FlightParams::id;
    fields[5].asFloat = &FlightParams::speed;
    fields[6].asFloat = &FlightParams::maxSpeed;
    fields[7].asFloat = &FlightParams::accel;
    fields[8].asUnsigned = &FlightParams::accelDelay;
    fields[12].asFloat = &FlightParams::floor;
    fields[13].asFloat = &FlightParams::lightRange;
    fields[15].asFloat = &FlightParams::t;
    fields[16].asFloat = &FlightParams::flight;
    fields[17].asFloat = &FlightParams::vh;
    fields[18].asFloat = &FlightParams::vz;
    fields[19].asFloat = &FlightParams::speedScale;
    fields[20].asUnsigned = &FlightParams::ticks;
    fields[22].asFloat = &FlightParams::meshScale;
    fields[23].asFloat = &FlightParams::spin;
    fields[24].asFloat = &FlightParams::roll;
    fields[26].asFloat = &FlightParams::size;
    fields[30].asFloat = &FlightParams::trailSize;
    fields[31].asFloat = &FlightParams::trailSizeFade;
    fields[32].asFloat = &FlightParams::trailFade;
    fields[33].asFloat = &FlightParams::trailDisp;
    fields[34].asUnsigned = &FlightParams::trailPeriod;
    fields[36].asFloat = &FlightParams::trailBack;
    fields[37].asFloat = &FlightParams::trailAs;
    fields[40].asUnsigned = &FlightParams::hold;
    fields[41].asFloat = &FlightParams::grow;
    fields[42].asFloat = &FlightParams::k;
    return fields;
}

constexpr std::array<ScalarField, kFlightFieldCount> kScalarFields = scalarFields();

// The divisor, flags and terms of the Adjust do not apply here.
uint32_t unsignedValue(const tunables::Adjust& value, tunables::Lookup& table)
{
    // The fallback is a float and loses its fraction before the lookup: 2.9 becomes 2. An entry
    // without a name takes this value directly and does not touch the table.
    const int32_t fallback = checked::truncateLow32(value.fallback);
    const int32_t read = value.name.empty() ? fallback : tunables::readIntLow32(table, value.name, fallback);
    // Clamps before the cast, since -3 converted to unsigned would become 4294967293 ticks or
    // periods.
    return read < 0 ? 0 : static_cast<uint32_t>(read);
}

} // namespace

// Each value comes from its entry alone and not from the number already in `params`, so when two
// entries name the same field the later one wins.
void applyFlightSet(FlightParams& params, std::span<const FlightOverride> set, tunables::Lookup& table)
{
    for (const FlightOverride& entry : set) {
        // `field` is a byte and can hold up to 255, but the table ends at 48. The check keeps an
        // entry built elsewhere than in the reader from indexing past it.
        if (entry.field >= kScalarFields.size()) continue;
        const ScalarField& field = kScalarFields[entry.field];
        if (field.asFloat != nullptr) params.*field.asFloat = tunables::adjustFloat(table, entry.value);
        else if (field.asUnsigned != nullptr) params.*field.asUnsigned = unsignedValue(entry.value, table);
    }
}

} // namespace qm::rows
