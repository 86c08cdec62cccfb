#include "level/models/smoothing_groups.h"

#include <bit>

namespace qm::smoothing {
namespace {

constexpr uint32_t kSignBit = 0x80000000u;
constexpr uint32_t kExponentBits = 0x7F800000u;
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

bool isNaN(uint32_t bits) { return (bits & ~kSignBit) > kExponentBits; }

// Bits that are equal exactly when the floats are: -0 becomes 0.
uint32_t comparable(uint32_t bits) { return bits == kSignBit ? 0u : bits; }

using Key = std::array<uint32_t, 3>;

Key keyOf(const VertexBits& v) { return {comparable(v[0]), comparable(v[1]), comparable(v[2])}; }

// Float bits of round values end in zeros: every input bit is spread over
// the low bits the table index takes.
uint64_t mix(uint64_t h)
{
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

uint64_t hashOf(const Key& key) { return mix((uint64_t{key[0]} << 32 | key[1]) ^ mix(key[2])); }

bool samePosition(const VertexBits& a, const VertexBits& b)
{
    return std::bit_cast<float>(a[0]) == std::bit_cast<float>(b[0]) &&
           std::bit_cast<float>(a[1]) == std::bit_cast<float>(b[1]) &&
           std::bit_cast<float>(a[2]) == std::bit_cast<float>(b[2]);
}

} // namespace

std::vector<uint32_t> groups(std::span<const VertexBits> vertices)
{
    std::vector<uint32_t> out(vertices.size());
    // Open addressing over a power-of-two table at most half full; a slot
    // holds the first vertex seen at its position, whose bits are compared
    // in place (the table stays small enough for the cache).
    size_t capacity = 16;
    while (capacity < vertices.size() * 2) capacity *= 2;
    std::vector<uint32_t> slots(capacity, kEmpty);
    const size_t mask = capacity - 1;
    for (size_t k = 0; k < vertices.size(); ++k) {
        const VertexBits& v = vertices[k];
        out[k] = static_cast<uint32_t>(k);
        if (isNaN(v[0]) || isNaN(v[1]) || isNaN(v[2])) continue;
        const Key key = keyOf(v);
        size_t at = static_cast<size_t>(hashOf(key)) & mask;
        while (slots[at] != kEmpty && keyOf(vertices[slots[at]]) != key) at = (at + 1) & mask;
        if (slots[at] == kEmpty) slots[at] = static_cast<uint32_t>(k);
        else out[k] = slots[at];
    }
    return out;
}

std::vector<uint32_t> groupsByScan(std::span<const VertexBits> vertices)
{
    std::vector<uint32_t> out(vertices.size());
    for (size_t k = 0; k < vertices.size(); ++k) {
        out[k] = static_cast<uint32_t>(k);
        for (size_t l = 0; l < k; ++l) {
            if (samePosition(vertices[l], vertices[k])) {
                out[k] = out[l];
                break;
            }
        }
    }
    return out;
}

FaceLists faceLists(std::span<const uint32_t> groups, std::span<const std::array<uint32_t, 3>> triangles)
{
    const size_t count = groups.size();
    const auto valid = [&](const std::array<uint32_t, 3>& tri) { return tri[0] < count && tri[1] < count && tri[2] < count; };
    FaceLists out;
    out.starts.assign(count + 1, 0);
    for (const auto& tri : triangles)
        if (valid(tri))
            for (uint32_t corner : tri) ++out.starts[groups[corner] + 1];
    for (size_t g = 0; g < count; ++g) out.starts[g + 1] += out.starts[g];
    out.triangles.resize(out.starts[count]);
    std::vector<uint32_t> next(out.starts.begin(), out.starts.end() - 1);
    for (size_t t = 0; t < triangles.size(); ++t)
        if (valid(triangles[t]))
            for (uint32_t corner : triangles[t]) out.triangles[next[groups[corner]]++] = static_cast<uint32_t>(t);
    return out;
}

} // namespace qm::smoothing
