// A hash index from names to their first position in a list, matching names
// ASCII case-insensitively: archive and package lookups without a scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qm {

class NameIndex {
public:
    // `nameAt(i)` gives the i-th name; later names equal (ignoring ASCII case)
    // to an earlier one are not indexed, so lookups answer the first.
    template <class NameAt>
    void build(uint32_t count, NameAt nameAt)
    {
        reset(count);
        for (uint32_t i = 0; i < count; ++i) insert(nameAt(i), i, [&](uint32_t j) { return nameAt(j); });
    }

    // The position of the first name equal to `name` ignoring ASCII case.
    template <class NameAt>
    std::optional<uint32_t> find(std::string_view name, NameAt nameAt) const
    {
        if (slots_.empty()) return std::nullopt;
        const uint64_t hash = hashName(name);
        for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const Slot& s = slots_[slot];
            if (s.position == kEmpty) return std::nullopt;
            if (s.hash == static_cast<uint32_t>(hash) && equalsName(nameAt(s.position), name)) return s.position;
        }
    }

    static uint64_t hashName(std::string_view name);

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        uint32_t hash = 0;
        uint32_t position = kEmpty;
    };

    static bool equalsName(std::string_view a, std::string_view b);
    void reset(uint32_t count);

    template <class NameAt>
    void insert(std::string_view name, uint32_t position, NameAt nameAt)
    {
        const uint64_t hash = hashName(name);
        for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            Slot& s = slots_[slot];
            if (s.position == kEmpty) {
                s = {static_cast<uint32_t>(hash), position};
                return;
            }
            if (s.hash == static_cast<uint32_t>(hash) && equalsName(nameAt(s.position), name)) return;
        }
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

} // namespace qm
