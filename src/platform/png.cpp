#include "platform/png.h"

#include "platform/checked.h"
#include "platform/files.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>

namespace qm::png {
namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kMaxSide = 0x7FFFFFFF;      // the format's limit for width, height and chunk length
constexpr size_t kBufferSize = 65536;          // the compressed buffer's start and the compressor's output block
constexpr size_t kMaxFeed = size_t{1} << 30;   // deflate counts its input in 32-bit units

constexpr std::array<uint32_t, 256> makeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

uint32_t crcUpdate(uint32_t crc, std::span<const uint8_t> bytes)
{
    for (const uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc;
}

void putU32(uint8_t* out, uint32_t v)
{
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

// The deflate stream and the compressed bytes it has produced so far.
class Compressor {
public:
    Compressor() = default;
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor()
    {
        if (started_) deflateEnd(&stream_);
    }

    Status start()
    {
        try {
            block_.resize(kBufferSize);
            compressed_.reserve(kBufferSize);
        } catch (const std::bad_alloc&) {
            return Error::OutOfMemory;
        }
        // Level 6 with a 32 KiB window and a zlib wrapper: the stream opens with
        // 0x78 0x9C and closes with the Adler-32 of the uncompressed rows.
        const int rc = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
        if (rc == Z_MEM_ERROR) return Error::OutOfMemory;
        if (rc != Z_OK) return Error::BadData;
        started_ = true;
        return success();
    }

    Status feed(std::span<const uint8_t> bytes)
    {
        while (!bytes.empty()) {
            const size_t piece = std::min(bytes.size(), kMaxFeed);
            stream_.next_in = const_cast<Bytef*>(bytes.data());
            stream_.avail_in = static_cast<uInt>(piece);
            while (stream_.avail_in > 0) QM_TRY(step(Z_NO_FLUSH));
            bytes = bytes.subspan(piece);
        }
        return success();
    }

    Status finish()
    {
        stream_.next_in = nullptr;
        stream_.avail_in = 0;
        for (;;) {
            QM_TRY_ASSIGN(const bool ended, step(Z_FINISH));
            if (ended) return success();
        }
    }

    std::span<const uint8_t> compressed() const { return compressed_; }

private:
    // Runs deflate once into the output block and moves what it produced to
    // the compressed buffer; true when the stream is complete. With a whole
    // free block deflate always progresses, so a stall is a fault.
    Result<bool> step(int flush)
    {
        stream_.next_out = block_.data();
        stream_.avail_out = static_cast<uInt>(block_.size());
        const int rc = deflate(&stream_, flush);
        if (rc != Z_OK && rc != Z_STREAM_END) return Error::BadData;
        const size_t produced = block_.size() - stream_.avail_out;
        // The IDAT chunk declares its length in 31 bits.
        if (compressed_.size() + produced > kMaxSide) return Error::Overflow;
        try {
            compressed_.insert(compressed_.end(), block_.data(), block_.data() + produced);
        } catch (const std::bad_alloc&) {
            return Error::OutOfMemory;
        }
        return rc == Z_STREAM_END;
    }

    z_stream stream_{};
    bool started_ = false;
    std::vector<uint8_t> block_;
    std::vector<uint8_t> compressed_;
};

} // namespace

Status writeChunk(ByteSink& sink, const char (&type)[5], std::span<const uint8_t> data)
{
    if (data.size() > kMaxSide) return Error::Overflow;
    std::array<uint8_t, 8> head{};
    putU32(head.data(), static_cast<uint32_t>(data.size()));
    for (size_t i = 0; i < 4; ++i) head[4 + i] = static_cast<uint8_t>(type[i]);
    uint32_t crc = crcUpdate(0xFFFFFFFFu, std::span(head).subspan(4));
    crc = crcUpdate(crc, data) ^ 0xFFFFFFFFu;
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
    Compressor compressor;
    QM_TRY(compressor.start());
    static constexpr std::array<uint8_t, 1> kNoFilter = {0};
    for (uint32_t y = 0; y < image.height; ++y) {
        QM_TRY(compressor.feed(kNoFilter));
        QM_TRY(compressor.feed(image.pixels.subspan(static_cast<size_t>(y) * *rowBytes, *rowBytes)));
    }
    QM_TRY(compressor.finish());

    std::array<uint8_t, 13> header{};
    putU32(header.data(), image.width);
    putU32(header.data() + 4, image.height);
    header[8] = 8;   // bits per channel
    header[9] = 6;   // colour type RGBA
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering (every row uses filter 0)
    header[12] = 0;  // not interlaced

    QM_TRY(sink.write(kSignature));
    QM_TRY(writeChunk(sink, "IHDR", header));
    QM_TRY(writeChunk(sink, "IDAT", compressor.compressed()));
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
    return files::writeWhole(path, bytes);
}

} // namespace qm::png
