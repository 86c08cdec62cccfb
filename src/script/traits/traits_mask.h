// The 256-bit set of trait bits that an object, a class or an ability carries:
// bit n stands for bit name n of the traits table.
#pragma once

#include <cstdint>

namespace qm {

struct TraitMask {
    static constexpr uint32_t kBitCount = 256;

    uint64_t words[4] = {0, 0, 0, 0};

    constexpr void set(uint32_t bit) { words[(bit >> 6) & 3] |= uint64_t{1} << (bit & 63); }
    constexpr bool test(uint32_t bit) const { return bit < kBitCount && ((words[bit >> 6] >> (bit & 63)) & 1) != 0; }
    constexpr void clear() { words[0] = words[1] = words[2] = words[3] = 0; }
    constexpr bool empty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
    constexpr TraitMask& operator|=(const TraitMask& other)
    {
        for (int i = 0; i < 4; ++i) words[i] |= other.words[i];
        return *this;
    }
    friend constexpr bool operator==(const TraitMask&, const TraitMask&) = default;
};

} // namespace qm
