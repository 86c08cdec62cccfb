#include "platform/png.h"

#include "platform/checked.h"
#include "platform/files.h"
#include "platform/png_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::png {
namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kMaxSide = 0x7FFFFFFF;      // the format's limit for width, height and chunk length
constexpr size_t kMaxFeed = size_t{1} << 30;   // zlib counts its input in 32-bit units
constexpr size_t kPixelBytes = 4;

uint32_t crcUpdate(uint32_t crc, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const size_t piece = std::min(bytes.size(), kMaxFeed);
        crc = static_cast<uint32_t>(crc32(crc, bytes.data(), static_cast<uInt>(piece)));
        bytes = bytes.subspan(piece);
    }
    return crc;
}

void putU32(uint8_t* out, uint32_t v)
{
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

// The row filters this writer uses: the raw bytes, the difference from the
// pixel to the left and from the pixel above.
enum Filter : uint8_t { kNone = 0, kSub = 1, kUp = 2 };

// A residual's distance from zero read as a signed byte: the usual measure
// of how well a filtered row will compress.
uint32_t residualSize(uint8_t residual) { return std::min<uint32_t>(residual, uint8_t(-residual)); }

struct Costs {
    uint64_t none = 0;
    uint64_t sub = 0;
    uint64_t up = 0;
};

#if defined(__SSE2__)
inline __m128i load16(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

inline void store16(uint8_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }

// The sum of sixteen residual magnitudes, in the two 64-bit halves.
inline __m128i magnitudes(__m128i residuals)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_sad_epu8(_mm_min_epu8(residuals, _mm_sub_epi8(zero, residuals)), zero);
}

inline uint64_t total(__m128i sums)
{
    return static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}
#endif

// The cost of every filter for one row, in one pass; `above` is null for the first row.
Costs rowCosts(const uint8_t* row, const uint8_t* above, size_t size)
{
    Costs costs;
    size_t i = 0;
#if defined(__SSE2__)
    if (size >= 16) {
        __m128i none = _mm_setzero_si128();
        __m128i sub = none;
        __m128i up = none;
        for (; i + 16 <= size; i += 16) {
            const __m128i current = load16(row + i);
            const __m128i left = i == 0 ? _mm_slli_si128(current, 4) : load16(row + i - kPixelBytes);
            none = _mm_add_epi64(none, magnitudes(current));
            sub = _mm_add_epi64(sub, magnitudes(_mm_sub_epi8(current, left)));
            if (above) up = _mm_add_epi64(up, magnitudes(_mm_sub_epi8(current, load16(above + i))));
        }
        costs = {total(none), total(sub), total(up)};
    }
#endif
    for (; i < size; ++i) {
        const uint8_t left = i >= kPixelBytes ? row[i - kPixelBytes] : 0;
        costs.none += residualSize(row[i]);
        costs.sub += residualSize(static_cast<uint8_t>(row[i] - left));
        if (above) costs.up += residualSize(static_cast<uint8_t>(row[i] - above[i]));
    }
    return costs;
}

// The filter byte and the filtered row at `out`.
void filterRow(uint8_t* out, const uint8_t* row, const uint8_t* above, size_t size)
{
    const Costs costs = rowCosts(row, above, size);
    Filter filter = kNone;
    uint64_t best = costs.none;
    if (costs.sub < best) {
        filter = kSub;
        best = costs.sub;
    }
    if (above && costs.up < best) filter = kUp;
    out[0] = filter;
    ++out;
    if (filter == kNone) {
        std::memcpy(out, row, size);
        return;
    }
    const uint8_t* reference = filter == kUp ? above : row - kPixelBytes;
    size_t i = 0;
    if (filter == kSub) {
        for (; i < std::min(size, kPixelBytes); ++i) out[i] = row[i];
    }
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) store16(out + i, _mm_sub_epi8(load16(row + i), load16(reference + i)));
#endif
    for (; i < size; ++i) out[i] = static_cast<uint8_t>(row[i] - reference[i]);
}

} // namespace

Status writeChunk(ByteSink& sink, const char (&type)[5], std::span<const uint8_t> data)
{
    if (data.size() > kMaxSide) return Error::Overflow;
    std::array<uint8_t, 8> head{};
    putU32(head.data(), static_cast<uint32_t>(data.size()));
    for (size_t i = 0; i < 4; ++i) head[4 + i] = static_cast<uint8_t>(type[i]);
    const uint32_t crc = crcUpdate(crcUpdate(0, std::span(head).subspan(4)), data);
    std::array<uint8_t, 4> tail{};
    putU32(tail.data(), crc);

    QM_TRY(sink.write(head));
    if (!data.empty()) QM_TRY(sink.write(data));
    return sink.write(tail);
}

Status write(ByteSink& sink, const Image& image)
{
    if (image.width == 0 || image.height == 0) return Error::BadData;
    if (image.width > kMaxSide || image.height > kMaxSide) return Error::Overflow;
    const auto rowBytes = checked::mul<size_t>(image.width, 4);
    if (!rowBytes) return Error::Overflow;
    const auto pixelBytes = checked::mul<size_t>(*rowBytes, image.height);
    if (!pixelBytes) return Error::Overflow;
    if (image.pixels.size() < *pixelBytes) return Error::Truncated;

    // Everything that can fail for want of memory happens before the first byte
    // reaches the sink.
    const auto filteredBytes = checked::mul<size_t>(*rowBytes + 1, image.height);
    if (!filteredBytes) return Error::Overflow;
    std::unique_ptr<uint8_t[]> filtered(new (std::nothrow) uint8_t[*filteredBytes]);
    if (!filtered) return Error::OutOfMemory;
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * *rowBytes;
        filterRow(filtered.get() + static_cast<size_t>(y) * (*rowBytes + 1), row, y == 0 ? nullptr : row - *rowBytes,
                  *rowBytes);
    }
    QM_TRY_ASSIGN(const Compressed compressed, compressRows({filtered.get(), *filteredBytes}));
    filtered.reset();
    if (compressed.size > kMaxSide) return Error::Overflow;

    std::array<uint8_t, 13> header{};
    putU32(header.data(), image.width);
    putU32(header.data() + 4, image.height);
    header[8] = 8;   // bits per channel
    header[9] = 6;   // colour type RGBA
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering: each row names its own filter
    header[12] = 0;  // not interlaced

    QM_TRY(sink.write(kSignature));
    QM_TRY(writeChunk(sink, "IHDR", header));
    QM_TRY(writeChunk(sink, "IDAT", compressed.span()));
    return writeChunk(sink, "IEND", {});
}

Result<std::vector<uint8_t>> encode(const Image& image)
{
    VectorSink sink;
    QM_TRY(write(sink, image));
    return sink.take();
}

Status writeFile(std::string_view path, const Image& image)
{
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, encode(image));
    return files::writeAtomic(path, bytes);
}

} // namespace qm::png
