// The named tunables as the start-up reads them: a lookup by exact,
// case-sensitive name giving a 32-bit payload and its kind. The rules keep
// the real table; until they publish one the start-up reads an empty table.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::tunables {

enum class Kind : uint8_t { Int = 0, Float = 1, Other = 2 };

struct Value {
    uint32_t payload = 0;
    Kind kind = Kind::Other;

    static Value ofInt(int32_t v) { return {std::bit_cast<uint32_t>(v), Kind::Int}; }
    static Value ofFloat(float v) { return {std::bit_cast<uint32_t>(v), Kind::Float}; }
};

class Lookup {
public:
    virtual ~Lookup() = default;
    // Records the name as used; called before every read.
    virtual void noteUsed(std::string_view name) = 0;
    virtual std::optional<Value> find(std::string_view name) const = 0;
};

// The table while no rules have put a value: every read gives its default.
class EmptyLookup final : public Lookup {
public:
    void noteUsed(std::string_view) override {}
    std::optional<Value> find(std::string_view) const override { return std::nullopt; }
};

} // namespace qm::tunables
