// Id-keyed text maps of the classic kind: a 32-bit classic text id to the
// 8-bit text bytes. An entry may hold no text at all (a null slice), which
// the "or default" lookups treat as missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace qm::core {

struct TextSlice {
    const char* data = nullptr; // null: no text
    size_t size = 0;

    std::string_view view() const { return data ? std::string_view(data, size) : std::string_view(); }
};

class TextMap {
public:
    // Puts the text under the id, replacing what was there; the bytes are
    // borrowed and must outlive the map's use of them.
    void put(uint32_t id, std::string_view text) { entries_[id] = TextSlice{text.data(), text.size()}; }
    void putSlice(uint32_t id, TextSlice slice) { entries_[id] = slice; }
    const TextSlice* find(uint32_t id) const
    {
        const auto found = entries_.find(id);
        return found == entries_.end() ? nullptr : &found->second;
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    std::unordered_map<uint32_t, TextSlice> entries_;
};

namespace textMap {

// The stored slice, as stored (also when it holds no text); an empty slice
// for a null or empty map or a missing id.
TextSlice get(const TextMap* map, uint32_t id);
// The text of the id; `fallback` for a null or empty map, a missing id or an
// entry without text.
std::string_view getOr(const TextMap* map, uint32_t id, std::string_view fallback);

} // namespace textMap

} // namespace qm::core
