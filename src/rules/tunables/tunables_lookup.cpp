/*
 * Gives typed reads over a Lookup: each read notes the name, finds its entry and turns the payload
 * bits into the wanted type, or returns the caller's fallback. The name is noted before the
 * search, so names without an entry are noted too. floatOf and colourOf do the conversion alone
 * and note nothing.
 */
#include "rules/tunables/tunables_lookup.h"

#include "platform/checked.h"

#include <bit>

namespace qm::tunables {

namespace {

// An int payload as it is, a float one by `fromFloat`; colours and missing names give the fallback.
template <class Int, class FromFloat>
Int readIntWith(Lookup& table, std::string_view name, Int fallback, FromFloat fromFloat)
{
    table.noteUsed(name);
    const std::optional<Value> value = table.find(name);
    if (!value) return fallback;
    switch (value->kind) {
    // The signed type matters when Int is 64 bits wide: payload 0xFFFFFFFF widens to -1, not to
    // 4294967295.
    case Kind::Int: return std::bit_cast<int32_t>(value->payload);
    case Kind::Float: return fromFloat(std::bit_cast<float>(value->payload));
    case Kind::Colour: break;
    }
    return fallback;
}

} // namespace

int64_t readInt(Lookup& table, std::string_view name, int64_t fallback)
{
    return readIntWith(table, name, fallback, [](float f) { return checked::truncate64(f); });
}

int32_t readIntLow32(Lookup& table, std::string_view name, int32_t fallback)
{
    return readIntWith(table, name, fallback, [](float f) { return checked::truncateLow32(f); });
}

float readFloat(Lookup& table, std::string_view name, float fallback)
{
    table.noteUsed(name);
    return floatOf(table.find(name), fallback);
}

Rgb readColour(Lookup& table, std::string_view name, Rgb fallback)
{
    table.noteUsed(name);
    return colourOf(table.find(name), fallback);
}

float floatOf(std::optional<Value> value, float fallback)
{
    if (!value) return fallback;
    switch (value->kind) {
    // A float holds 24 significant bits, so larger ints may round: 16777217 reads as 16777216.
    case Kind::Int: return static_cast<float>(std::bit_cast<int32_t>(value->payload));
    case Kind::Float: return std::bit_cast<float>(value->payload);
    case Kind::Colour: break;
    }
    return fallback;
}

Rgb colourOf(std::optional<Value> value, Rgb fallback)
{
    if (!value || value->kind != Kind::Colour) return fallback;
    // Each cast keeps the low byte: 0x00332211 gives red 0x11, green 0x22, blue 0x33.
    return {static_cast<uint8_t>(value->payload), static_cast<uint8_t>(value->payload >> 8),
            static_cast<uint8_t>(value->payload >> 16)};
}

} // namespace qm::tunables
