// One tunable's entry kept between reads: code that reads the same names on
// every call (each spawned effect) finds them again only after the table has
// changed or when asked for another name.
#pragma once

#include "platform/text.h"
#include "rules/tunables/tunables_lookup.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace qm::tunables {

class KeptRead {
public:
    // The same answers as the plain reads, noted as used as they are.
    float readFloat(Lookup& table, std::string_view name, float fallback)
    {
        return floatOf(find(table, name), fallback);
    }
    Rgb readColour(Lookup& table, std::string_view name, Rgb fallback)
    {
        return colourOf(find(table, name), fallback);
    }

private:
    std::optional<Value> find(Lookup& table, std::string_view name)
    {
        // A table that counts its changes notes no reads (see Lookup::revision).
        if (revision_ != 0 && table.revision() == revision_ && sameName(name)) return value_;
        return findAgain(table, name);
    }
    std::optional<Value> findAgain(Lookup& table, std::string_view name);

    // The kept name's bytes compared eight at a time, the last eight
    // overlapping the word before them.
    bool sameName(std::string_view name) const
    {
        const std::string_view kept = name_.view();
        const size_t size = name.size();
        if (size != kept.size()) return false;
        if (size < 8) return name == kept;
        for (size_t at = 0; at + 8 < size; at += 8)
            if (word(name.data() + at) != word(kept.data() + at)) return false;
        return word(name.data() + size - 8) == word(kept.data() + size - 8);
    }
    static uint64_t word(const char* bytes)
    {
        uint64_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    // Longer names are looked up on every read.
    static constexpr size_t kNameCapacity = 48;

    uint64_t revision_ = 0;  // of the table the entry was found in; 0: none kept
    text::FixedString<kNameCapacity> name_;
    std::optional<Value> value_;
};

} // namespace qm::tunables
