/*
 * Turns the script expression of a projectile flight into a `Flight` by means of field tables:
 * each entry pairs a field name with the setter that reads its value and writes one member.
 * `readFlight` walks the outer shape; its `pr` entry goes through `paramsField` into the shape of
 * the numbers, and its `set` entry through `readOverrides` into a list of override records.
 * Setters get the row as `void*` and cast it back, so a table is only valid with the struct named
 * in its `shapeOf` call. The first failing field ends the read with an error and no `Flight` is
 * returned.
 */
#include "rules/rows/flight.h"

#include "rules/reader/row_reader.h"

namespace qm::rows {

// The number beside a word is what a `set` entry stores, and `scalarFields` in flight_set.cpp uses
// the same number as its index. Moving or renumbering a word therefore needs the same change
// there: `speed` is 5 here and `fields[5]` there. The words cover 0 to 48, which is why the count
// is 49.
const std::array<Word, kFlightFieldCount> kFlightFieldWords = {{
    {"id", 0},           {"pos", 1},          {"start", 2},        {"target", 3},       {"dir", 4},
    {"speed", 5},        {"max_speed", 6},    {"accel", 7},        {"accel_delay", 8},  {"angle", 9},
    {"ball_ms", 10},     {"arc", 11},         {"floor", 12},       {"light_range", 13}, {"light_rgb", 14},
    {"t", 15},           {"flight", 16},      {"vh", 17},          {"vz", 18},          {"speed_scale", 19},
    {"ticks", 20},       {"mesh", 21},        {"mesh_scale", 22},  {"spin", 23},        {"roll", 24},
    {"effect", 25},      {"size", 26},        {"flame", 27},       {"trail", 28},       {"trail_len", 29},
    {"trail_size", 30},  {"trail_size_fade", 31}, {"trail_fade", 32}, {"trail_disp", 33}, {"trail_period", 34},
    {"trail_rgb", 35},   {"trail_back", 36},  {"trail_as", 37},    {"rocket", 38},      {"bullet", 39},
    {"hold", 40},        {"grow", 41},        {"k", 42},           {"ball", 43},        {"owner", 44},
    {"hold_links", 45},  {"charge", 46},      {"lying", 47},       {"done", 48},
}};

namespace {

using tunables::Adjust;

// Has its own setter because `trailLen` is a `uint8_t`. The number is read as a signed 32-bit
// value and checked before it is narrowed: 255 is stored, while 256 gives OutOfRange instead of
// wrapping to 0, and -1 instead of wrapping to 255.
Status trailLenField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(const int32_t length, readInt(value, context));
    if (length < 0 || length > 255) return context.fail(ValueError::OutOfRange);
    static_cast<FlightParams*>(row)->trailLen = static_cast<uint8_t>(length);
    return success();
}

// Sets the fourth member of the descriptor, which the plain entries leave at its default. A setter
// with a comma in its template arguments must be wrapped in parentheses when passed here, as
// `ball` and `hold_links` are, or the preprocessor splits it into two macro arguments.
#define QM_EXACT_FIELD(name, read) FieldDesc{name, read, Need::None, true}

// Only the three positions `pos`, `start` and `target` are marked `Need::Always`. `optionalField`
// assigns whatever its reader returns, so it serves both real optionals such as `angle` and the
// plain pair `holdLinks`.
const std::array kParamsFields = {
    FieldDesc{"id", &unsignedField<&FlightParams::id>},
    FieldDesc{"pos", &vec3Field<&FlightParams::pos>, Need::Always},
    FieldDesc{"start", &vec3Field<&FlightParams::start>, Need::Always},
    FieldDesc{"target", &vec3Field<&FlightParams::target>, Need::Always},
    FieldDesc{"dir", &vec3Field<&FlightParams::dir>},
    FieldDesc{"speed", &floatField<&FlightParams::speed>},
    FieldDesc{"max_speed", &floatField<&FlightParams::maxSpeed>},
    FieldDesc{"accel", &floatField<&FlightParams::accel>},
    FieldDesc{"accel_delay", &unsignedField<&FlightParams::accelDelay>},
    FieldDesc{"angle", &optionalField<&FlightParams::angle, &readFloat>},
    FieldDesc{"ball_ms", &optionalField<&FlightParams::ballMs, &readFloat>},
    FieldDesc{"arc", &boolField<&FlightParams::arc>},
    FieldDesc{"floor", &floatField<&FlightParams::floor>},
    FieldDesc{"light_range", &floatField<&FlightParams::lightRange>},
    FieldDesc{"light_rgb", &vec3Field<&FlightParams::lightRgb>},
    FieldDesc{"t", &floatField<&FlightParams::t>},
    FieldDesc{"flight", &floatField<&FlightParams::flight>},
    FieldDesc{"vh", &floatField<&FlightParams::vh>},
    FieldDesc{"vz", &floatField<&FlightParams::vz>},
    FieldDesc{"speed_scale", &floatField<&FlightParams::speedScale>},
    FieldDesc{"ticks", &unsignedField<&FlightParams::ticks>},
    FieldDesc{"mesh", &stringField<&FlightParams::mesh>},
    FieldDesc{"mesh_scale", &floatField<&FlightParams::meshScale>},
    FieldDesc{"spin", &floatField<&FlightParams::spin>},
    FieldDesc{"roll", &floatField<&FlightParams::roll>},
    FieldDesc{"effect", &stringField<&FlightParams::effect>},
    FieldDesc{"size", &floatField<&FlightParams::size>},
    FieldDesc{"flame", &boolField<&FlightParams::flame>},
    FieldDesc{"trail", &stringField<&FlightParams::trail>},
    FieldDesc{"trail_len", &trailLenField},
    FieldDesc{"trail_size", &floatField<&FlightParams::trailSize>},
    FieldDesc{"trail_size_fade", &floatField<&FlightParams::trailSizeFade>},
    FieldDesc{"trail_fade", &floatField<&FlightParams::trailFade>},
    FieldDesc{"trail_disp", &floatField<&FlightParams::trailDisp>},
    FieldDesc{"trail_period", &unsignedField<&FlightParams::trailPeriod>},
    FieldDesc{"trail_rgb", &vec3Field<&FlightParams::trailRgb>},
    FieldDesc{"trail_back", &floatField<&FlightParams::trailBack>},
    QM_EXACT_FIELD("trail_as", &floatField<&FlightParams::trailAs>),
    QM_EXACT_FIELD("rocket", &boolField<&FlightParams::rocket>),
    QM_EXACT_FIELD("bullet", &boolField<&FlightParams::bullet>),
    QM_EXACT_FIELD("hold", &unsignedField<&FlightParams::hold>),
    QM_EXACT_FIELD("grow", &floatField<&FlightParams::grow>),
    QM_EXACT_FIELD("k", &floatField<&FlightParams::k>),
    QM_EXACT_FIELD("ball", (&optionalField<&FlightParams::ball, &readBallLook>)),
    // owner is the engine's: not accepted by name.
    QM_EXACT_FIELD("hold_links", (&optionalField<&FlightParams::holdLinks, &readNamePair>)),
    QM_EXACT_FIELD("charge", &boolField<&FlightParams::charge>),
    QM_EXACT_FIELD("lying", &boolField<&FlightParams::lying>),
    QM_EXACT_FIELD("done", &boolField<&FlightParams::done>),
};
// Takes its values from the member initialisers of `FlightParams`, so a default is changed in the
// struct and not here. The fields and the defaults stand above the shape because objects of one
// source file are initialised in the order they are defined.
const FlightParams kParamsDefaults{};
const RowShape kParamsShape = shapeOf<FlightParams>(kParamsFields, {}, kParamsDefaults, true);

constexpr std::array kBallFields = {
    FieldDesc{"a", &floatField<&BallLook::a>},        FieldDesc{"da", &floatField<&BallLook::da>},
    FieldDesc{"b", &floatField<&BallLook::b>},        FieldDesc{"db", &floatField<&BallLook::db>},
    FieldDesc{"f1", &unsignedField<&BallLook::f1>},   FieldDesc{"f2", &unsignedField<&BallLook::f2>},
};
constexpr BallLook kBallDefaults{};
const RowShape kBallShape = shapeOf<BallLook>(kBallFields, {}, kBallDefaults);

// Both parts are needed for an entry to mean anything: `f` becomes the number of the field, so
// `"speed"` is stored as 5, and `v` is kept as an unevaluated Adjust until `applyFlightSet` runs.
constexpr std::array kOverrideFields = {
    FieldDesc{"f", &wordField<&FlightOverride::field, kFlightFieldWords>, Need::Always},
    FieldDesc{"v", &optionalField<&FlightOverride::value, &readAdjustValue>, Need::Always},
};
const FlightOverride kOverrideDefaults{};
const RowShape kOverrideShape = shapeOf<FlightOverride>(kOverrideFields, {}, kOverrideDefaults, true);

// `Flight::set` keeps only the returned span, so the records it points at have to outlive the
// flight.
Result<std::span<const FlightOverride>> readOverrides(const Expr& value, ReadContext& context)
{
    return readRecordList<FlightOverride>(value, kOverrideShape, context);
}

// Reads the nested record straight into `pr` without a temporary. A failure can leave `pr` partly
// filled, which does no harm in `readFlight`, where the whole local flight is dropped.
Status paramsField(void* row, const Expr& value, ReadContext& context)
{
    return readRecord(&static_cast<Flight*>(row)->pr, value, kParamsShape, context);
}

// The numbers are written out by hand and must equal the enumerators of `FlightLook`, and those
// below the enumerators of `FlightCode`. A new enumerator needs a word here as well.
constexpr std::array kLookWords = {Word{"plain", 0}, Word{"ball", 1}};
constexpr std::array kCodeWords = {Word{"none", 0}, Word{"ball", 1}, Word{"orbital", 2}};

// Some names also occur inside `pr` with another type: `hold` here is a pair of strings and there
// an unsigned number, `grow` here is an Adjust and there a float. The two tables are separate, so
// the nesting decides which one applies.
const std::array kFlightFields = {
    FieldDesc{"pr", &paramsField, Need::Always},
    FieldDesc{"start", &optionalField<&Flight::start, &readAdjustVec3>},
    FieldDesc{"start2", &optionalField<&Flight::start2, &readAdjustVec3>},
    FieldDesc{"set", &optionalField<&Flight::set, &readOverrides>},
    FieldDesc{"trail_rgb", &optionalField<&Flight::trailRgb, &readColorAdjust>},
    FieldDesc{"start_at", &optionalField<&Flight::startAt, &readPlacement>},
    FieldDesc{"hold", &optionalField<&Flight::hold, &readNamePair>},
    FieldDesc{"grow", &optionalField<&Flight::grow, &readAdjustValue>},
    FieldDesc{"grow_from", &floatField<&Flight::growFrom>},
    FieldDesc{"rocket_trail", &boolField<&Flight::rocketTrail>},
    FieldDesc{"look", &wordField<&Flight::look, kLookWords>},
    FieldDesc{"code", &wordField<&Flight::code, kCodeWords>},
};
const Flight kFlightDefaults{};
const RowShape kFlightShape = shapeOf<Flight>(kFlightFields, {}, kFlightDefaults, true);

} // namespace

// The count is checked before either item is touched, so one or three strings give ListLength
// whatever the items are. With two items the first is read first, and its error wins if both are
// wrong. The pair holds views and owns no text.
Result<NamePair> readNamePair(const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    if (items.size() != 2) return context.fail(ValueError::ListLength);
    NamePair pair;
    QM_TRY_ASSIGN(pair.first, readString(*items[0], context));
    QM_TRY_ASSIGN(pair.second, readString(*items[1], context));
    return pair;
}

Result<BallLook> readBallLook(const Expr& value, ReadContext& context)
{
    BallLook ball;
    QM_TRY(readRecord(&ball, value, kBallShape, context));
    return ball;
}

// The local starts from the struct's defaults, so optional fields left out of the script keep
// values such as `growFrom` 0.1. It is returned only after the whole record has been read.
Result<Flight> readFlight(const Expr& value, ReadContext& context)
{
    Flight flight;
    QM_TRY(readRecord(&flight, value, kFlightShape, context));
    return flight;
}

} // namespace qm::rows
