/*
 * Decodes a run-coded stream of 16-bit depths, either into depth values or straight into grey
 * pixels. One walk does the parsing and hands runs to a sink, so the dry run and the writing
 * passes apply the same rules. Each decoder checks the head, walks with the empty sink, allocates,
 * then walks the same bytes again to write.
 */
#include "loaders/graphics/depth_picture.h"

#include "loaders/store/read_le.h"
#include "platform/checked.h"

#include <cstring>

namespace qm::zbc1 {
namespace {

constexpr size_t kHeadSize = 12;
// The longest run that the low 14 bits of a control word can state.
constexpr uint64_t kLargestRun = 0x3FFF;

struct Head {
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t count = 0;
};

Result<Head> readHead(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kHeadSize) return Error::Truncated;
    if (std::memcmp(bytes.data(), "zbc1", 4) != 0) return Error::BadMagic;
    Head head;
    head.width = readU32(bytes.data() + 4);
    head.height = readU32(bytes.data() + 8);
    // Widened before multiplying, since the product of two 32-bit sides can pass 32 bits.
    head.count = uint64_t{head.width} * head.height;
    // Every control word yields at most 16,383 values.
    if ((bytes.size() - kHeadSize) / 2 * kLargestRun < head.count) return Error::Truncated;
    return head;
}

// Keeps the high byte, so depth 0x12FF becomes grey 0x12 and the low byte has no effect.
uint32_t grey(uint16_t depth)
{
    const uint32_t g = depth >> 8;
    return rgba::pack(g, g, g, 255);
}

// Sinks for the walk: nothing (a dry run), depth values, or grey pixels.
struct NoSink {
    void fill(uint64_t, uint32_t, uint16_t) {}
    void copy(uint64_t, uint32_t, const uint8_t*) {}
};

struct DepthSink {
    uint16_t* out;
    void fill(uint64_t at, uint32_t n, uint16_t value)
    {
        for (uint32_t k = 0; k < n; ++k) out[at + k] = value;
    }
    void copy(uint64_t at, uint32_t n, const uint8_t* words) { std::memcpy(out + at, words, size_t{n} * 2); }
};

struct GreySink {
    uint8_t* out;
    void fill(uint64_t at, uint32_t n, uint16_t value)
    {
        const uint32_t pixel = grey(value);
        for (uint32_t k = 0; k < n; ++k) rgba::store(out + 4 * (at + k), pixel);
    }
    void copy(uint64_t at, uint32_t n, const uint8_t* words)
    {
        for (uint32_t k = 0; k < n; ++k) rgba::store(out + 4 * (at + k), grey(readU16(words + 2 * k)));
    }
};

// Sinks write without bounds checks and rely on the walk: at + n never passes count, so their
// output must hold count values. Bytes left after the last value are ignored.
template <class Sink>
Status walk(std::span<const uint8_t> bytes, uint64_t count, Sink sink)
{
    const uint8_t* data = bytes.data();
    const size_t length = bytes.size();
    size_t position = kHeadSize;
    uint64_t filled = 0;
    while (filled < count) {
        // The subtraction cannot wrap: readHead ensured the first 12 bytes, and each later step
        // forward is checked first.
        if (length - position < 2) return Error::Truncated;
        const uint16_t control = readU16(data + position);
        position += 2;
        // The top two bits choose the run: 0x0003 is three zeros, 0x8005 repeats the next word
        // five times, and 0xC002 copies the next two words.
        const uint32_t n = control & 0x3FFF;
        const uint32_t kind = control >> 14;
        // A zero length would make no progress, and a run longer than the values still missing
        // would write past the output.
        if (n == 0 || n > count - filled || kind == 1) return Error::BadData;
        if (kind == 0) {
            sink.fill(filled, n, 0);
        } else if (kind == 2) {
            if (length - position < 2) return Error::Truncated;
            sink.fill(filled, n, readU16(data + position));
            position += 2;
        } else {
            // Divides the bytes left instead of multiplying n, so an odd last byte does not count
            // as a word.
            if ((length - position) / 2 < n) return Error::Truncated;
            sink.copy(filled, n, data + position);
            position += size_t{n} * 2;
        }
        filled += n;
    }
    return success();
}

} // namespace

Result<DepthPicture> decode(std::span<const uint8_t> bytes)
{
    QM_TRY_ASSIGN(const Head head, readHead(bytes));
    DepthPicture picture;
    picture.width = head.width;
    picture.height = head.height;
    // A picture with a zero side has no values, so its stream is not looked at.
    if (head.count == 0) return picture;
    QM_TRY(walk(bytes, head.count, NoSink{}));
    // Tested after the dry run, so a broken stream reports its own error first.
    if (head.count > kMaxImagePixels) return Error::OutOfMemory;
    picture.depths.resize(static_cast<size_t>(head.count));
    QM_TRY(walk(bytes, head.count, DepthSink{picture.depths.data()}));
    return picture;
}

Result<RgbaImage> decodeGrey(std::span<const uint8_t> bytes)
{
    QM_TRY_ASSIGN(const Head head, readHead(bytes));
    if (head.count != 0) QM_TRY(walk(bytes, head.count, NoSink{}));
    // A whole stream writes every value, so the picture needs no zero fill first.
    QM_TRY_ASSIGN(RgbaImage image, RgbaImage::forOverwrite(head.width, head.height));
    if (head.count != 0) QM_TRY(walk(bytes, head.count, GreySink{image.pixels.data()}));
    return image;
}

Result<RgbaImage> toGrey(const DepthPicture& picture)
{
    // The sizes must agree, because the loop below writes one pixel per depth into an image sized
    // from width and height.
    if (picture.depths.size() != uint64_t{picture.width} * picture.height) return Error::BadData;
    QM_TRY_ASSIGN(RgbaImage image, RgbaImage::forOverwrite(picture.width, picture.height));
    uint8_t* out = image.pixels.data();
    for (size_t k = 0; k < picture.depths.size(); ++k) rgba::store(out + 4 * k, grey(picture.depths[k]));
    return image;
}

} // namespace qm::zbc1
