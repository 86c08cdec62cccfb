/*
 * Replaces the code words in stored effect rows with the plain parts and flight values they stand
 * for. expandEffectRows walks the weapon rows, then the fighter rows, and overwrites each with an
 * expanded copy. New lists are allocated in the arena and the rows hold only spans of them, so the
 * arena must outlive the rows. The templates hold no code parts and an expanded flight has its
 * code cleared, so a second run would change nothing.
 */
#include "rules/loading/effect_templates.h"

#include "rules/loading/built_in_parts.h"
#include "script/values/arena.h"

#include <algorithm>
#include <array>
#include <optional>

namespace qm::rules {
namespace {

using built_in::constant;
using built_in::tuned;
using rows::EffectPart;
using rows::EffectPartKind;
using rows::Flight;

// The FlightField number of `trail_period` (a test holds it against the word).
constexpr uint8_t kTrailPeriodField = 34;
// Checks only that the number lies within the range of fields, not that it still names the right
// one.
static_assert(rows::kFlightFieldCount > kTrailPeriodField);

constexpr rows::Placement kBallStart{rows::AdjustVec3{constant(0), constant(0), constant(0)}};
constexpr rows::Placement kOrbitalStart{rows::SkySpec{tuned("rv2_h", 1400), tuned("attack_rv2_dist", 6000)}};
constexpr rows::FlightOverride kOrbitalTrailPeriod{tuned("rv2_trail_update_speed", 1), kTrailPeriodField};

// The template parts a code part stands for; none for every other part.
std::optional<std::span<const EffectPart>> templateOf(const EffectPart& part)
{
    // The kind is tested first because std::get throws when the payload holds another type. "Not a
    // code" is nullopt, which differs from a code with an empty template.
    if (part.kind != EffectPartKind::Code) return std::nullopt;
    return codeTemplate(std::get<rows::EffectCode>(part.payload));
}

// Start, hold, growth and look are overwritten even if the row wrote its own; everything else in
// the flight is kept.
Flight ballFlight(Flight flight)
{
    flight.startAt = kBallStart;
    flight.hold = rows::NamePair{"kula1", "kula2"};
    flight.grow = tuned("attack_ball_ds", 0.08f);
    flight.look = rows::FlightLook::Ball;
    flight.code = rows::FlightCode::None;
    return flight;
}

// The row's overrides are only viewed through a span and cannot grow in place, so they are copied
// to a new array with the trail period added last: two overrides become three.
Result<Flight> orbitalFlight(Flight flight, std::pmr::memory_resource& arena)
{
    const size_t count = flight.set.size() + 1;
    QM_TRY_ASSIGN(rows::FlightOverride* const set, arena::allocateArray<rows::FlightOverride>(arena, count));
    std::copy(flight.set.begin(), flight.set.end(), set);
    set[count - 1] = kOrbitalTrailPeriod;
    flight.startAt = kOrbitalStart;
    flight.set = {set, count};
    flight.code = rows::FlightCode::None;
    return flight;
}

// Works in place and stops at the first failure, leaving the rows before it already expanded.
template <class Row>
Status expandRows(std::span<Row> stored, Result<Row> (*expand)(const Row&, std::pmr::memory_resource&),
                  std::pmr::memory_resource& arena)
{
    for (Row& row : stored) {
        QM_TRY_ASSIGN(row, expand(row, arena));
    }
    return success();
}

} // namespace

Result<rows::EffectParts> expandParts(rows::EffectParts parts, std::pmr::memory_resource& arena)
{
    // Counts first so that one allocation fits exactly: three parts, one of them the Current code,
    // need 1 + 2 + 1 = 4 places.
    size_t count = 0;
    bool coded = false;
    for (const EffectPart& part : parts) {
        const std::optional<std::span<const EffectPart>> stand = templateOf(part);
        coded = coded || stand.has_value();
        count += stand ? stand->size() : 1;
    }
    // Without a code the original span is returned, and the result shares its storage with the
    // input.
    if (!coded) return parts;
    QM_TRY_ASSIGN(EffectPart* const expanded, arena::allocateArray<EffectPart>(arena, count));
    EffectPart* out = expanded;
    // Must choose templates exactly as the counting loop does, or the writes would no longer match
    // the allocated size.
    for (const EffectPart& part : parts) {
        if (const std::optional<std::span<const EffectPart>> stand = templateOf(part))
            out = std::copy(stand->begin(), stand->end(), out);
        else
            *out++ = part;
    }
    return rows::EffectParts{expanded, count};
}

Result<Flight> expandFlight(const Flight& flight, std::pmr::memory_resource& arena)
{
    switch (flight.code) {
    case rows::FlightCode::Ball: return ballFlight(flight);
    case rows::FlightCode::Orbital: return orbitalFlight(flight, arena);
    case rows::FlightCode::None: break;
    }
    return flight;
}

Result<rows::WeaponFxRow> expandWeaponFxRow(const rows::WeaponFxRow& row, std::pmr::memory_resource& arena)
{
    rows::WeaponFxRow expanded = row;
    QM_TRY_ASSIGN(expanded.pre, expandParts(row.pre, arena));
    QM_TRY_ASSIGN(expanded.shot, expandParts(row.shot, arena));
    QM_TRY_ASSIGN(expanded.flash, expandParts(row.flash, arena));
    QM_TRY_ASSIGN(expanded.hit, expandParts(row.hit, arena));
    // `launch` is expanded only when the row has a flight; otherwise it keeps the value copied
    // from the row.
    if (row.hasFlight) {
        QM_TRY_ASSIGN(expanded.launch, expandFlight(row.launch, arena));
    }
    return expanded;
}

Result<rows::FighterFxRow> expandFighterFxRow(const rows::FighterFxRow& row, std::pmr::memory_resource& arena)
{
    rows::FighterFxRow expanded = row;
    QM_TRY_ASSIGN(expanded.pre, expandParts(row.pre, arena));
    QM_TRY_ASSIGN(expanded.hit, expandParts(row.hit, arena));
    QM_TRY_ASSIGN(expanded.second, expandParts(row.second, arena));
    return expanded;
}

Status expandEffectRows(rows::RowStore& store, std::pmr::memory_resource& arena)
{
    QM_TRY(expandRows(store.styleRows<rows::WeaponFxRow>(), &expandWeaponFxRow, arena));
    return expandRows(store.styleRows<rows::FighterFxRow>(), &expandFighterFxRow, arena);
}

} // namespace qm::rules
