#include "loaders/graphics/sprite.h"

#include "loaders/store/read_le.h"
#include "platform/checked.h"

#include <algorithm>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define QM_SPRITE_AVX2 1
#define QM_AVX2_TARGET __attribute__((target("avx2")))
#endif

namespace qm::spr1 {
namespace {

constexpr size_t kTableStart = 12;
constexpr size_t kEntrySize = 8;

bool hasMagic(std::span<const uint8_t> bytes) { return std::memcmp(bytes.data(), "spr1", 4) == 0; }

// Writes every pixel: the keyed ones as (0, 0, 0, 0).
void decodeRaw(const SpriteFrame& frame, RgbaImage& image)
{
    const uint8_t* data = frame.data.data();
    const uint32_t key = readU32(data);
    const uint8_t* words = data + 4;
    const size_t count = size_t{frame.width} * frame.height;
    uint8_t* out = image.pixels.data();
    rgba::fromRgb565Words(words, out, count);
    if (key > 0xFFFF) return;
    for (size_t k = 0; k < count; ++k)
        if (readU16(words + 2 * k) == key) rgba::store(out + 4 * k, 0);
}

// How runs become pixels: the shared 128-bit kernels.
struct PlainPainter {
    static void fill(uint8_t* out, uint32_t pixel, size_t count) { rgba::fill(out, pixel, count); }
    static void copy(const uint8_t* words, uint8_t* out, size_t count) { rgba::fromRgb565Words(words, out, count); }
};

// Walks a run-coded frame row by row with every check. With Write it also
// paints the runs into `out` (width × height × 4 bytes), skips as (0, 0, 0, 0):
// a whole frame writes every pixel exactly once. Without Write it only proves
// that the frame is whole.
template <bool Write, class Painter = PlainPainter>
Status walkRuns(const SpriteFrame& frame, uint8_t* out)
{
    const uint8_t* data = frame.data.data();
    const size_t length = frame.data.size();
    const uint32_t width = frame.width;
    size_t position = 0;
    for (uint32_t row = 0; row < frame.height; ++row) {
        if (length - position < 2) return Error::Truncated;
        const size_t words = readU16(data + position);
        const size_t rowEnd = position + words * 2;
        if (rowEnd > length) return Error::Truncated;
        if (words < 2) return Error::BadFrame;
        uint8_t* rowOut = Write ? out + size_t{row} * width * 4 : nullptr;
        size_t at = position + 2;
        uint32_t x = 0;
        for (;;) {
            if (rowEnd - at < 2) return Error::BadFrame;
            const uint16_t control = readU16(data + at);
            at += 2;
            if (control == 0) {
                if (at != rowEnd || x != width) return Error::BadFrame;
                break;
            }
            const uint32_t count = control & 0x3FFF;
            const uint32_t kind = control >> 14;
            if (kind == 1 || count > width - x) return Error::BadFrame;
            if (kind == 0) {
                if constexpr (Write) Painter::fill(rowOut + 4 * x, 0, count);
            } else if (kind == 2) {
                if (rowEnd - at < 2) return Error::BadFrame;
                if constexpr (Write) Painter::fill(rowOut + 4 * x, rgba::fromRgb565(readU16(data + at)), count);
                at += 2;
            } else if (kind == 3) {
                if ((rowEnd - at) / 2 < count) return Error::BadFrame;
                if constexpr (Write) Painter::copy(data + at, rowOut + 4 * x, count);
                at += size_t{count} * 2;
            }
            x += count;
        }
        position = rowEnd;
    }
    if (position != length) return Error::BadFrame;
    return success();
}

#if defined(QM_SPRITE_AVX2)
// The same with 256-bit stores, for processors that have AVX2: a frame is
// mostly short runs, and half as many stores per run is what brings the
// decode near a plain copy of its pixels.
struct Avx2Painter {
    QM_AVX2_TARGET static void fill(uint8_t* out, uint32_t pixel, size_t count)
    {
        if (count < 8) return rgba::fill(out, pixel, count);
        const __m256i eight = _mm256_set1_epi32(static_cast<int>(pixel));
        size_t i = 0;
        for (; i + 8 <= count; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), eight);
        if (i < count) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * (count - 8)), eight);
    }

    // Sixteen words as rgba::fromRgb565Words widens eight, blue shifted up
    // to widen as red does. The words' middle quarters are swapped first, so
    // that the in-lane unpacks give pixels 0-7 and 8-15 in order.
    QM_AVX2_TARGET static void widen16(const uint8_t* words, uint8_t* out)
    {
        const __m256i w =
            _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words)), 0xD8);
        const __m256i five = _mm256_set1_epi16(264);
        const __m256i r = _mm256_mulhi_epu16(_mm256_and_si256(w, _mm256_set1_epi16(static_cast<short>(0xF800))), five);
        const __m256i g = _mm256_mulhi_epu16(_mm256_and_si256(w, _mm256_set1_epi16(0x07E0)), _mm256_set1_epi16(8320));
        const __m256i b = _mm256_mulhi_epu16(_mm256_slli_epi16(w, 11), five);
        const __m256i rg = _mm256_or_si256(r, _mm256_slli_epi16(g, 8));
        const __m256i ba = _mm256_or_si256(b, _mm256_set1_epi16(static_cast<short>(0xFF00)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi16(rg, ba));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_unpackhi_epi16(rg, ba));
    }

    QM_AVX2_TARGET static void copy(const uint8_t* words, uint8_t* out, size_t count)
    {
        if (count < 16) return rgba::fromRgb565Words(words, out, count);
        size_t i = 0;
        for (; i + 16 <= count; i += 16) widen16(words + 2 * i, out + 4 * i);
        if (i < count) widen16(words + 2 * (count - 16), out + 4 * (count - 16));
    }
};

// With room past a run in both the picture and the frame's data, the run is
// painted in whole blocks of eight or sixteen pixels: what a block paints past
// the run's end lies further on in the picture, and the runs after it, always
// painted later, paint it again.
struct Avx2BlockPainter {
    QM_AVX2_TARGET static void fill(uint8_t* out, uint32_t pixel, size_t count)
    {
        const __m256i eight = _mm256_set1_epi32(static_cast<int>(pixel));
        for (size_t i = 0; i < count; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), eight);
    }

    QM_AVX2_TARGET static void copy(const uint8_t* words, uint8_t* out, size_t count)
    {
        for (size_t i = 0; i < count; i += 16) Avx2Painter::widen16(words + 2 * i, out + 4 * i);
    }
};

// The most a block painter writes past a run's end, and reads past its words.
constexpr size_t kBlockSpillBytes = 64;
constexpr size_t kBlockOverreadBytes = 32;

// One row's runs, from the word after its length word up to `rowEnd`, painted
// from `out` up to `rowLimit`, with the walk's checks in the walk's order.
template <class Painter>
QM_AVX2_TARGET inline Status paintRowAvx2(const uint8_t* at, const uint8_t* rowEnd, uint8_t* out,
                                          const uint8_t* rowLimit)
{
    for (;;) {
        if (rowEnd - at < 2) return Error::BadFrame;
        const uint32_t control = readU16(at);
        at += 2;
        if (control == 0) {
            if (at != rowEnd || out != rowLimit) return Error::BadFrame;
            return success();
        }
        const size_t count = control & 0x3FFF;
        const uint32_t kind = control >> 14;
        if (kind == 1 || count > static_cast<size_t>(rowLimit - out) / 4) return Error::BadFrame;
        if (kind == 3) {
            if (static_cast<size_t>(rowEnd - at) / 2 < count) return Error::BadFrame;
            Painter::copy(at, out, count);
            at += 2 * count;
        } else {
            uint32_t pixel = 0;
            if (kind == 2) {
                if (rowEnd - at < 2) return Error::BadFrame;
                pixel = rgba::fromRgb565(readU16(at));
                at += 2;
            }
            Painter::fill(out, pixel, count);
        }
        out += 4 * count;
    }
}

// The walk of walkRuns compiled for AVX2 with every kernel inlined into it;
// each row with room after it in the picture and the data is painted in
// whole blocks, the last rows run by run.
QM_AVX2_TARGET __attribute__((flatten)) Status paintRunsAvx2(const SpriteFrame& frame, uint8_t* out)
{
    const uint8_t* at = frame.data.data();
    const uint8_t* const end = at + frame.data.size();
    const size_t rowBytes = size_t{frame.width} * 4;
    const uint8_t* const pictureEnd = out + rowBytes * frame.height;
    for (uint32_t row = 0; row < frame.height; ++row) {
        if (end - at < 2) return Error::Truncated;
        const size_t words = readU16(at);
        if (words * 2 > static_cast<size_t>(end - at)) return Error::Truncated;
        if (words < 2) return Error::BadFrame;
        const uint8_t* const rowEnd = at + words * 2;
        const uint8_t* const rowLimit = out + rowBytes;
        const bool room = static_cast<size_t>(pictureEnd - rowLimit) >= kBlockSpillBytes &&
                          static_cast<size_t>(end - rowEnd) >= kBlockOverreadBytes;
        QM_TRY(room ? paintRowAvx2<Avx2BlockPainter>(at + 2, rowEnd, out, rowLimit)
                    : paintRowAvx2<Avx2Painter>(at + 2, rowEnd, out, rowLimit));
        at = rowEnd;
        out += rowBytes;
    }
    if (at != end) return Error::BadFrame;
    return success();
}

bool hasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

Status paintRuns(const SpriteFrame& frame, uint8_t* out)
{
#if defined(QM_SPRITE_AVX2)
    static const bool avx2 = hasAvx2();
    if (avx2) return paintRunsAvx2(frame, out);
#endif
    return walkRuns<true>(frame, out);
}

// The fewest bytes a whole run-coded frame of this size takes: per row its
// length word, one control word per 16,383 pixels and the end word.
uint64_t smallestRunFrame(uint32_t width, uint32_t height)
{
    const uint64_t runsPerRow = (uint64_t{width} + 0x3FFE) / 0x3FFF;
    return uint64_t{height} * 2 * (2 + runsPerRow);
}

} // namespace

Result<std::vector<SpriteFrame>> parseFrames(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 16) return Error::Truncated;
    if (!hasMagic(bytes)) return Error::BadMagic;
    const uint64_t length = bytes.size();
    const uint64_t count = readU32(bytes.data() + 8);
    if (count == 0) return Error::Truncated;
    const uint64_t tableEnd = kTableStart + kEntrySize * count;
    const uint64_t firstOffset = readU32(bytes.data() + kTableStart);
    // The table lies before the first frame, so this also bounds the count by the data.
    if (firstOffset < tableEnd || firstOffset > length) return Error::Truncated;

    std::vector<SpriteFrame> frames;
    frames.reserve(static_cast<size_t>(count));
    for (uint64_t k = 0; k < count; ++k) {
        const uint8_t* entry = bytes.data() + kTableStart + kEntrySize * k;
        const uint64_t offset = readU32(entry);
        const uint64_t end = k + 1 < count ? readU32(entry + kEntrySize) : length;
        if (end < offset || end > length) return Error::Truncated;
        const uint16_t widthWord = readU16(entry + 4);
        SpriteFrame frame;
        frame.data = bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(end - offset));
        frame.width = widthWord & 0x7FFF;
        frame.height = readU16(entry + 6);
        frame.raw = (widthWord >> 15) != 0;
        frames.push_back(frame);
    }
    return frames;
}

Result<RgbaImage> decodeFrame(const SpriteFrame& frame)
{
    if (frame.raw) {
        if (frame.data.size() != uint64_t{frame.width} * 2 * frame.height + 4) return Error::BadFrame;
        QM_TRY_ASSIGN(RgbaImage image, RgbaImage::forOverwrite(frame.width, frame.height));
        decodeRaw(frame, image);
        return image;
    }
    // A frame too short for its size even at the largest expansion, or one
    // past the largest picture, is walked without writing: that gives its
    // error (or proves it whole and merely too large) before any allocation.
    const uint64_t pixels = uint64_t{frame.width} * frame.height;
    if (frame.data.size() < smallestRunFrame(frame.width, frame.height) || pixels > kMaxImagePixels) {
        QM_TRY(walkRuns<false>(frame, nullptr));
        return Error::OutOfMemory;
    }
    QM_TRY_ASSIGN(RgbaImage image, RgbaImage::forOverwrite(frame.width, frame.height));
    QM_TRY(paintRuns(frame, image.pixels.data()));
    return image;
}

Result<std::vector<RgbaImage>> decodeFrames(std::span<const uint8_t> bytes)
{
    QM_TRY_ASSIGN(const std::vector<SpriteFrame> frames, parseFrames(bytes));
    std::vector<RgbaImage> images;
    images.reserve(frames.size());
    for (const SpriteFrame& frame : frames) {
        QM_TRY_ASSIGN(RgbaImage image, decodeFrame(frame));
        images.push_back(std::move(image));
    }
    return images;
}

uint32_t frameCountFromHead(std::span<const uint8_t> head)
{
    if (head.size() != 12 || !hasMagic(head)) return 0;
    return std::min<uint32_t>(readU32(head.data() + 8), 2147483647u);
}

} // namespace qm::spr1
