#include "ui/text/label_key.h"

#include <array>
#include <bit>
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

// Wyhash (final version 4) over the bytes.
uint64_t hashBytes(const uint8_t* p, size_t length, uint64_t seed)
{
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

// The parts joined, then hashed. Short keys are gathered on the stack,
// longer ones on the heap.
uint64_t hashParts(std::initializer_list<std::span<const uint8_t>> parts, uint64_t seed)
{
    size_t size = 0;
    for (const std::span<const uint8_t> part : parts) size += part.size();
    std::array<uint8_t, 128> stack{};  // zeroed: the compiler cannot see that every byte read is written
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
    return hashBytes(bytes, size, seed);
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

// The key of a label drawn every frame, computed as the hash of the joined
// bytes would be, but with each word the hash reads put together in
// registers (the helpers below are inlined for it): joining them in memory
// first would make the hash wait on reads that span several smaller writes.
static_assert(std::endian::native == std::endian::little, "the words below are read little-endian");

// A text key's 20 tail bytes (colour, role, line height, shadow flag) as
// words: bytes 0-7, 8-15 and 16-19.
struct KeyTail {
    uint64_t low = 0;
    uint64_t middle = 0;
    uint64_t high = 0;
};

[[gnu::always_inline]] inline KeyTail tailOf(const TextColour& colour, const LabelFont& font, bool shadowed)
{
    const uint64_t role = static_cast<uint64_t>(font.role);
    const uint64_t lineHeight = font.font != nullptr ? font.font->lineHeight : 0;
    const uint64_t rgb = uint64_t{colour[0]} | (uint64_t{colour[1]} << 8) | (uint64_t{colour[2]} << 16);
    return {rgb | (role << 24), (role >> 40) | (lineHeight << 24), (lineHeight >> 40) | (uint64_t{shadowed} << 24)};
}

// Bytes k to k + 7 of the tail (k at most 12), the bytes past it 0.
[[gnu::always_inline]] inline uint64_t tailWord(const KeyTail& tail, size_t k)
{
    if (k == 0) return tail.low;
    if (k < 8) return (tail.low >> (8 * k)) | (tail.middle << (64 - 8 * k));
    if (k == 8) return tail.middle;
    return (tail.middle >> (8 * (k - 8))) | (tail.high << (64 - 8 * (k - 8)));
}

// The first `count` bytes at p (1 to 7), the bytes past them 0.
[[gnu::always_inline]] inline uint64_t leadingBytes(const uint8_t* p, size_t count)
{
    if (count >= 4) return wyRead4(p) | (wyRead4(p + count - 4) << (8 * (count - 4)));
    return uint64_t{p[0]} | (uint64_t{p[count / 2]} << (8 * (count / 2))) |
           (uint64_t{p[count - 1]} << (8 * (count - 1)));
}

// Bytes at to at + 7 of the text followed by the tail.
[[gnu::always_inline]] inline uint64_t joinedWord(const uint8_t* text, size_t size, const KeyTail& tail, size_t at)
{
    if (at + 8 <= size) return wyRead8(text + at);
    if (at >= size) return tailWord(tail, at - size);
    const size_t fromText = size - at;
    return leadingBytes(text + at, fromText) | (tail.low << (8 * fromText));
}

// The text and tail joined are 20 to 48 bytes long: the hash's middle
// branch, whose loop takes 16 bytes a turn while more than 16 are left.
constexpr size_t kMostShortText = 28;

uint64_t shortTextKey(const uint8_t* text, size_t size, const KeyTail& tail)
{
    const size_t length = size + 20;
    uint64_t seed = 2;
    seed ^= wyMix(seed ^ kWyhashSecret[0], kWyhashSecret[1]);
    seed = wyMix(joinedWord(text, size, tail, 0) ^ kWyhashSecret[1], joinedWord(text, size, tail, 8) ^ seed);
    if (length > 32)
        seed = wyMix(joinedWord(text, size, tail, 16) ^ kWyhashSecret[1], joinedWord(text, size, tail, 24) ^ seed);
    // The last 16 bytes lie in the tail, from its fifth byte on.
    uint64_t a = ((tail.low >> 32) | (tail.middle << 32)) ^ kWyhashSecret[1];
    uint64_t b = ((tail.middle >> 32) | (tail.high << 32)) ^ seed;
    wyMultiply(a, b);
    return wyMix(a ^ kWyhashSecret[0] ^ length, b ^ kWyhashSecret[1]);
}

// Longer texts are joined on the stack or the heap (kept out of line: the
// short path needs no stack frame).
[[gnu::noinline]] uint64_t longTextKey(std::string_view text, const TextColour& colour, const LabelFont& font,
                                       bool shadowed)
{
    std::array<uint8_t, 20> tail;
    std::memcpy(tail.data(), colour.data(), 3);
    putFontIdentity(tail.data() + 3, font);
    tail[19] = shadowed ? 1 : 0;
    return hashParts({bytesOf(text), tail}, 2);
}

} // namespace

uint64_t wyhash(std::span<const uint8_t> bytes, uint64_t seed) { return hashBytes(bytes.data(), bytes.size(), seed); }

uint64_t cachedTextKey(std::string_view text, const TextColour& colour, const LabelFont& font, bool shadowed)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (text.size() <= kMostShortText) return shortTextKey(bytes, text.size(), tailOf(colour, font, shadowed));
    return longTextKey(text, colour, font, shadowed);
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
