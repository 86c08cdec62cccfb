/*
 * Turns one PNG of a fixed shape into RGBA pixels in two stages. decodeWhole walks the chunks in a
 * single pass, checks each CRC before it looks at the chunk's type or data, and feeds the IDAT
 * payloads to an Inflater that writes straight into a buffer of filtered rows. Only when that
 * stream has ended with the buffer exactly full does unfilter rebuild the pixels. An Inflater must
 * be started before it is fed, and the buffer given to it must stay in place until it is done.
 */
#include "platform/png_thumbnail.h"

#include <zlib.h>

#include <array>
#include <cstring>
#include <string_view>

namespace qm::png {
namespace {

constexpr std::array<uint8_t, 8> kThumbnailSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// 160 rows of 853 bytes, so 136480 in all.
constexpr size_t kFilteredBytes = kThumbnailRowBytes * kThumbnailHeight;
constexpr size_t kChunkFrame = 12; // length, type, CRC

// Big-endian, with four readable bytes required at `at`. Each byte is widened first, since a plain
// uint8_t promotes to int and a shift by 24 could reach the sign bit.
uint32_t thumbnailU32(const uint8_t* at)
{
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

// The size is tested first, so the && chain never reads past a short header.
bool headerFits(std::span<const uint8_t> data)
{
    // Width, height, bit depth 8, colour type 6 (RGBA), compression, filter
    // method and interlacing all 0.
    return data.size() == 13 && thumbnailU32(data.data()) == kThumbnailWidth &&
           thumbnailU32(data.data() + 4) == kThumbnailHeight && data[8] == 8 && data[9] == 6 && data[10] == 0 &&
           data[11] == 0 && data[12] == 0;
}

// Picks the neighbour nearest to left + up - upLeft. With left 100, up 50 and upLeft 60, p is 90
// and the distances are 10, 40 and 30, so left wins. Ties go to left, then up; another order would
// decode different pixels. The arithmetic is in int because p can run from -255 to 510.
uint8_t paeth(uint8_t left, uint8_t up, uint8_t upLeft)
{
    const int p = int{left} + int{up} - int{upLeft};
    const int pa = p > left ? p - left : left - p;
    const int pb = p > up ? p - up : up - p;
    const int pc = p > upLeft ? p - upLeft : upLeft - p;
    if (pa <= pb && pa <= pc) return left;
    return pb <= pc ? up : upLeft;
}

// Undoes the row filters in place into `pixels`. False on an unknown filter.
bool unfilter(std::span<const uint8_t> filtered, std::span<uint8_t> pixels)
{
    // Output rows are 852 bytes, one less than input rows, because the filter byte is dropped.
    constexpr size_t kStride = kThumbnailWidth * 4;
    for (size_t row = 0; row < kThumbnailHeight; ++row) {
        const uint8_t filter = filtered[row * kThumbnailRowBytes];
        const uint8_t* in = filtered.data() + row * kThumbnailRowBytes + 1;
        uint8_t* out = pixels.data() + row * kStride;
        // Points into the rows already rebuilt, not the filtered input, so rows must be done top
        // to bottom. The first row takes its upper neighbours as 0.
        const uint8_t* above = row > 0 ? out - kStride : nullptr;
        for (size_t i = 0; i < kStride; ++i) {
            const uint8_t left = i >= 4 ? out[i - 4] : 0;
            const uint8_t up = above != nullptr ? above[i] : 0;
            const uint8_t upLeft = above != nullptr && i >= 4 ? above[i - 4] : 0;
            uint8_t predicted = 0;
            switch (filter) {
            case 0: predicted = 0; break;
            case 1: predicted = left; break;
            case 2: predicted = up; break;
            // Summed wider than a byte: 200 and 100 give 150, where a sum wrapped to 44 would give
            // 22.
            case 3: predicted = static_cast<uint8_t>((unsigned{left} + unsigned{up}) / 2); break;
            case 4: predicted = paeth(left, up, upLeft); break;
            default: return false;
            }
            // Wraps modulo 256 as the filters require: 250 plus a prediction of 10 gives 4.
            out[i] = static_cast<uint8_t>(in[i] + predicted);
        }
    }
    return true;
}

// One zlib stream fed chunk by chunk into a buffer of exactly the rows'
// size: output beyond it is an error, never a reallocation.
class Inflater {
public:
    Inflater() = default;
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater()
    {
        // inflateEnd releases what inflateInit allocated, so it runs only after a successful
        // start. Copying is deleted because two objects would then release the same state.
        if (started_) inflateEnd(&stream_);
    }

    Status start(std::span<uint8_t> out)
    {
        stream_ = {};
        const int rc = inflateInit(&stream_);
        if (rc == Z_MEM_ERROR) return Error::OutOfMemory;
        if (rc != Z_OK) return Error::BadData;
        started_ = true;
        stream_.next_out = out.data();
        stream_.avail_out = static_cast<uInt>(out.size());
        return success();
    }

    // zlib keeps its place between calls, so a stream can continue from one chunk to the next. An
    // empty chunk never reaches inflate, and once the stream has ended only empty chunks are
    // accepted.
    Status feed(std::span<const uint8_t> data)
    {
        if (finished_) return data.empty() ? success() : Status(Error::BadData);
        stream_.next_in = const_cast<Bytef*>(data.data()); // zlib never writes its input
        stream_.avail_in = static_cast<uInt>(data.size());
        while (stream_.avail_in > 0) {
            const int rc = inflate(&stream_, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                finished_ = true;
                // Bytes after the stream's end inside the data are a broken file.
                return stream_.avail_in == 0 ? success() : Status(Error::BadData);
            }
            if (rc == Z_MEM_ERROR) return Error::OutOfMemory;
            if (rc != Z_OK) return Error::BadData;
            // Room gone with input left: the stream holds more than the rows.
            if (stream_.avail_out == 0) return Error::BadData;
        }
        return success();
    }

    // Both halves matter: a stream may end early and leave rows unfilled, or fill the rows without
    // having reached its end.
    bool complete() const { return finished_ && stream_.avail_out == 0; }

private:
    z_stream stream_{};
    bool started_ = false;
    bool finished_ = false;
};

Result<std::vector<uint8_t>> decodeWhole(std::span<const uint8_t> file)
{
    if (file.size() > kThumbnailFileLimit) return Error::StreamTooLong;
    if (file.size() < kThumbnailSignature.size() ||
        std::memcmp(file.data(), kThumbnailSignature.data(), kThumbnailSignature.size()) != 0)
        return Error::BadMagic;
    std::vector<uint8_t> filtered(kFilteredBytes);
    Inflater inflater;
    QM_TRY(inflater.start(filtered));

    size_t at = kThumbnailSignature.size();
    bool sawHeader = false;
    bool sawEnd = false;
    while (!sawEnd) {
        // `at` never exceeds the file size, so this subtraction cannot wrap. Comparing against
        // what remains also avoids adding an untrusted length to an offset: with 100 bytes left, a
        // length of 88 is the largest accepted.
        if (file.size() - at < kChunkFrame) return Error::BadData;
        const uint32_t length = thumbnailU32(file.data() + at);
        if (length > file.size() - at - kChunkFrame) return Error::BadData;
        // The CRC covers the type and the data but not the length field, hence one span over both.
        const std::span<const uint8_t> typeAndData = file.subspan(at + 4, 4 + size_t{length});
        const uint32_t stored = thumbnailU32(file.data() + at + 8 + length);
        const uint32_t crc = static_cast<uint32_t>(
            crc32(crc32(0, nullptr, 0), typeAndData.data(), static_cast<uInt>(typeAndData.size())));
        if (crc != stored) return Error::BadData;
        const std::string_view type(reinterpret_cast<const char*>(typeAndData.data()), 4);
        const std::span<const uint8_t> data = typeAndData.subspan(4);
        at += kChunkFrame + length;

        // The first chunk must be IHDR. Later unknown chunks are judged by bit 0x20 of their first
        // letter, which is set in lower case: tEXt is skipped, PLTE is refused.
        if (!sawHeader) {
            if (type != "IHDR") return Error::BadData;
            if (!headerFits(data)) return Error::BadHeader;
            sawHeader = true;
        } else if (type == "IDAT") {
            QM_TRY(inflater.feed(data));
        } else if (type == "IEND") {
            sawEnd = true;
        } else if (type == "IHDR" || (type[0] & 0x20) == 0) {
            // A second header or a critical chunk this reader does not know.
            return Error::BadData;
        }
    }
    if (!inflater.complete()) return Error::BadData;

    std::vector<uint8_t> pixels(size_t{kThumbnailWidth} * kThumbnailHeight * 4);
    if (!unfilter(filtered, pixels)) return Error::BadData;
    return pixels;
}

} // namespace

Result<std::vector<uint8_t>> decodeThumbnail(std::span<const uint8_t> file)
{
    // decodeWhole itself returns OutOfMemory only for zlib's allocations; its vectors throw when
    // memory runs out, so the call is made inside this wrapper.
    return catchOutOfMemory([&] { return decodeWhole(file); });
}

} // namespace qm::png
