#include "ui/text/label_key.h"

#include <array>
#include <cstring>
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

// Keys are short: their bytes are gathered on the stack, a longer text on the heap.
class LabelKeyBytes {
public:
    void add(std::span<const uint8_t> bytes)
    {
        if (heap_.empty() && size_ + bytes.size() <= stack_.size()) {
            std::memcpy(stack_.data() + size_, bytes.data(), bytes.size());
            size_ += bytes.size();
            return;
        }
        if (heap_.empty()) heap_.assign(stack_.begin(), stack_.begin() + static_cast<ptrdiff_t>(size_));
        heap_.insert(heap_.end(), bytes.begin(), bytes.end());
        size_ = heap_.size();
    }
    void add(std::string_view text) { add({reinterpret_cast<const uint8_t*>(text.data()), text.size()}); }
    void add(uint64_t value)
    {
        std::array<uint8_t, 8> bytes;
        std::memcpy(bytes.data(), &value, 8);
        add(bytes);
    }
    std::span<const uint8_t> bytes() const
    {
        return heap_.empty() ? std::span<const uint8_t>(stack_.data(), size_) : std::span<const uint8_t>(heap_);
    }

private:
    std::array<uint8_t, 256> stack_;
    size_t size_ = 0;
    std::vector<uint8_t> heap_;
};

void addFontIdentity(LabelKeyBytes& key, const LabelFont& font)
{
    key.add(static_cast<uint64_t>(font.role));
    key.add(static_cast<uint64_t>(font.font != nullptr ? font.font->lineHeight : 0));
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
    LabelKeyBytes key;
    key.add(text);
    key.add(colour);
    addFontIdentity(key, font);
    const uint8_t mode = shadowed ? 1 : 0;
    key.add(std::span<const uint8_t>(&mode, 1));
    return wyhash(key.bytes(), 2);
}

uint64_t hoverLabelKey(std::string_view name, std::string_view second, TextColour secondColour,
                       const LabelFont& font)
{
    LabelKeyBytes key;
    key.add(name);
    const uint8_t zero = 0;
    key.add(std::span<const uint8_t>(&zero, 1));
    key.add(second);
    key.add(secondColour);
    addFontIdentity(key, font);
    return wyhash(key.bytes(), 1);
}

} // namespace qm::ui
