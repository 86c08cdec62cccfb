// The named tunables as engine code reads them: a lookup by exact,
// case-sensitive name giving a 32-bit payload and its kind, and the typed
// reads with a compiled default. The rules' table is the real one; code that
// runs before any rules exist reads an empty table.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::tunables {

enum class Kind : uint8_t { Int = 0, Float = 1, Colour = 2 };

struct Value {
    uint32_t payload = 0;
    Kind kind = Kind::Colour;

    static Value ofInt(int32_t v) { return {std::bit_cast<uint32_t>(v), Kind::Int}; }
    static Value ofFloat(float v) { return {std::bit_cast<uint32_t>(v), Kind::Float}; }
    // Red in byte 0, green in byte 1, blue in byte 2; byte 3 is 0.
    static Value ofColour(uint8_t red, uint8_t green, uint8_t blue)
    {
        return {uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16), Kind::Colour};
    }
};

class Lookup {
public:
    virtual ~Lookup() = default;
    // Records the name as used; called before every read. Changes no answer.
    virtual void noteUsed(std::string_view name) = 0;
    virtual std::optional<Value> find(std::string_view name) const = 0;
    // Changes with every change of the entries and differs between tables,
    // so an answer found while it stays the same still holds. 0 when answers
    // must not be kept: a table that counts no changes, or one noting reads.
    virtual uint64_t revision() const { return 0; }
};

// The table while no rules have put a value: every read gives its default.
class EmptyLookup final : public Lookup {
public:
    void noteUsed(std::string_view) override {}
    std::optional<Value> find(std::string_view) const override { return std::nullopt; }
};

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The start-up's read: a float payload truncates toward zero to 64 bits; one
// of magnitude 2^63 or more (or not a number) reads as 0. Colours and missing
// names give the default.
int64_t readInt(Lookup& table, std::string_view name, int64_t fallback);
// The rules' int read: as readInt, then only the low 32 bits are kept (the
// classic engine's conversion), so 3e9 reads as -1,294,967,296.
int32_t readIntLow32(Lookup& table, std::string_view name, int32_t fallback);
// An int payload converts to float. Colours and missing names give the default.
float readFloat(Lookup& table, std::string_view name, float fallback);
// Only a colour entry answers; anything else gives the default.
Rgb readColour(Lookup& table, std::string_view name, Rgb fallback);

// The reads above of an entry already found (none: the name is missing).
float floatOf(std::optional<Value> value, float fallback);
Rgb colourOf(std::optional<Value> value, Rgb fallback);

} // namespace qm::tunables
