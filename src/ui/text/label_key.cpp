#include "ui/text/label_key.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace qm::ui {
namespace {

constexpr std::array<uint64_t, 4> kWyhashSecret{0xa0761d6478bd642full, 0xe7037ed1a0b428dbull, 0x8ebc6af09c88c6e3ull,
                                          0x589965cc75374cc3ull};

void wyMultiply(uint64_t& a, uint64_t& b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    a = static_cast<uint64_t>(product);
    b = static_cast<uint64_t>(product >> 64);
}

uint64_t wyMix(uint64_t a, uint64_t b)
{
    wyMultiply(a, b);
    return a ^ b;
}

uint64_t wyRead8(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

uint64_t wyRead4(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t wyRead3(const uint8_t* p, size_t k)
{
    return (static_cast<uint64_t>(p[0]) << 16) | (static_cast<uint64_t>(p[k >> 1]) << 8) | p[k - 1];
}

// The parts joined, then hashed. Short keys are gathered on the stack,
// longer ones on the heap.
uint64_t hashParts(std::initializer_list<std::span<const uint8_t>> parts, uint64_t seed)
{
    size_t size = 0;
    for (const std::span<const uint8_t> part : parts) size += part.size();
    std::array<uint8_t, 128> stack;
    std::vector<uint8_t> heap;
    uint8_t* bytes = stack.data();
    if (size > stack.size()) {
        heap.resize(size);
        bytes = heap.data();
    }
    size_t at = 0;
    for (const std::span<const uint8_t> part : parts) {
        if (!part.empty()) std::memcpy(bytes + at, part.data(), part.size());
        at += part.size();
    }
    return wyhash({bytes, size}, seed);
}

std::span<const uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The 16 bytes that tell the font: its role and its line height, 64 bits each.
void putFontIdentity(uint8_t* at, const LabelFont& font)
{
    const uint64_t role = static_cast<uint64_t>(font.role);
    const uint64_t lineHeight = font.font != nullptr ? font.font->lineHeight : 0;
    std::memcpy(at, &role, 8);
    std::memcpy(at + 8, &lineHeight, 8);
}

} // namespace

uint64_t wyhash(std::span<const uint8_t> bytes, uint64_t seed)
{
    const uint8_t* p = bytes.data();
    const size_t length = bytes.size();
    seed ^= wyMix(seed ^ kWyhashSecret[0], kWyhashSecret[1]);
    uint64_t a = 0;
    uint64_t b = 0;
    if (length <= 16) {
        if (length >= 4) {
            const size_t step = (length >> 3) << 2;
            a = (wyRead4(p) << 32) | wyRead4(p + step);
            b = (wyRead4(p + length - 4) << 32) | wyRead4(p + length - 4 - step);
        } else if (length > 0) {
            a = wyRead3(p, length);
        }
    } else {
        size_t left = length;
        if (left > 48) {
            uint64_t see1 = seed;
            uint64_t see2 = seed;
            do {
                seed = wyMix(wyRead8(p) ^ kWyhashSecret[1], wyRead8(p + 8) ^ seed);
                see1 = wyMix(wyRead8(p + 16) ^ kWyhashSecret[2], wyRead8(p + 24) ^ see1);
                see2 = wyMix(wyRead8(p + 32) ^ kWyhashSecret[3], wyRead8(p + 40) ^ see2);
                p += 48;
                left -= 48;
            } while (left > 48);
            seed ^= see1 ^ see2;
        }
        while (left > 16) {
            seed = wyMix(wyRead8(p) ^ kWyhashSecret[1], wyRead8(p + 8) ^ seed);
            p += 16;
            left -= 16;
        }
        a = wyRead8(p + left - 16);
        b = wyRead8(p + left - 8);
    }
    a ^= kWyhashSecret[1];
    b ^= seed;
    wyMultiply(a, b);
    return wyMix(a ^ kWyhashSecret[0] ^ length, b ^ kWyhashSecret[1]);
}

uint64_t cachedTextKey(std::string_view text, TextColour colour, const LabelFont& font, bool shadowed)
{
    std::array<uint8_t, 20> tail;
    std::memcpy(tail.data(), colour.data(), 3);
    putFontIdentity(tail.data() + 3, font);
    tail[19] = shadowed ? 1 : 0;
    return hashParts({bytesOf(text), tail}, 2);
}

uint64_t hoverLabelKey(std::string_view name, std::string_view second, TextColour secondColour,
                       const LabelFont& font)
{
    constexpr std::array<uint8_t, 1> kZero{0};
    std::array<uint8_t, 19> tail;
    std::memcpy(tail.data(), secondColour.data(), 3);
    putFontIdentity(tail.data() + 3, font);
    return hashParts({bytesOf(name), kZero, bytesOf(second), tail}, 1);
}

} // namespace qm::ui
