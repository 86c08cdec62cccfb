#include "platform/png.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace qm {
namespace {

std::vector<uint8_t> patternPixels(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t{y} * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7 + y * 3);
            p[1] = static_cast<uint8_t>(x ^ y);
            p[2] = static_cast<uint8_t>(y * 11 + 5);
            p[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : x * 13 + y);
        }
    }
    return pixels;
}

uint32_t readU32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

struct Chunk {
    std::string type;
    size_t offset = 0;                  // of the length field
    std::vector<uint8_t> data;
    uint32_t storedCrc = 0;
};

// Walks the file's chunks after the signature; a chunk running past the end stops the walk.
std::vector<Chunk> readChunks(const std::vector<uint8_t>& file)
{
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = readU32(file, at);
        if (length > file.size() - at - 12) break;
        Chunk chunk;
        chunk.offset = at;
        chunk.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
        chunk.data.assign(file.begin() + static_cast<ptrdiff_t>(at + 8),
                          file.begin() + static_cast<ptrdiff_t>(at + 8 + length));
        chunk.storedCrc = readU32(file, at + 8 + length);
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

uint32_t referenceCrc(const Chunk& chunk)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.type.data()), 4);
    // A null buffer would ask zlib for the start value instead.
    if (!chunk.data.empty()) crc = crc32(crc, chunk.data.data(), static_cast<uInt>(chunk.data.size()));
    return static_cast<uint32_t>(crc);
}

// The IDAT content inflated by zlib, which also checks the stream's Adler-32.
std::vector<uint8_t> inflateIdat(const Chunk& idat, size_t expectedSize)
{
    std::vector<uint8_t> out(expectedSize + 16);
    uLongf outSize = out.size();
    const int rc = uncompress(out.data(), &outSize, idat.data.data(), idat.data.size());
    EXPECT_EQ(rc, Z_OK);
    out.resize(rc == Z_OK ? outSize : 0);
    return out;
}

struct Size {
    uint32_t width;
    uint32_t height;
};

class PngSizes : public ::testing::TestWithParam<Size> {};

TEST_P(PngSizes, DecodesBackToTheSamePixelsWithUnfilteredRows)
{
    const Size size = GetParam();
    const std::vector<uint8_t> pixels = patternPixels(size.width, size.height);
    const auto file = png::encode({pixels, size.width, size.height});
    ASSERT_TRUE(file.ok()) << errorName(file.error());

    int w = 0;
    int h = 0;
    int channels = 0;
    uint8_t* decoded = stbi_load_from_memory(file->data(), static_cast<int>(file->size()), &w, &h, &channels, 4);
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, static_cast<int>(size.width));
    EXPECT_EQ(h, static_cast<int>(size.height));
    EXPECT_EQ(channels, 4);
    EXPECT_EQ(std::memcmp(decoded, pixels.data(), pixels.size()), 0);
    stbi_image_free(decoded);

    const std::vector<Chunk> chunks = readChunks(*file);
    ASSERT_EQ(chunks.size(), 3u);
    const size_t rowBytes = size_t{size.width} * 4;
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < size.height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), pixels.begin() + static_cast<ptrdiff_t>(y * rowBytes),
                    pixels.begin() + static_cast<ptrdiff_t>((y + 1) * rowBytes));
    }
    ASSERT_GE(chunks[1].data.size(), 2u);
    EXPECT_EQ(chunks[1].data[0], 0x78);
    EXPECT_EQ(chunks[1].data[1], 0x9C);
    EXPECT_EQ(inflateIdat(chunks[1], rows.size()), rows);
}

INSTANTIATE_TEST_SUITE_P(Png, PngSizes,
                         ::testing::Values(Size{1, 1}, Size{3, 2}, Size{640, 480}, Size{1, 300}, Size{257, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(Png, LayoutHasSignatureThenIhdrOneIdatAndIend)
{
    const std::vector<uint8_t> pixels = patternPixels(5, 4);
    const auto file = png::encode({pixels, 5, 4});
    ASSERT_TRUE(file.ok());

    const std::vector<uint8_t> signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_EQ(std::vector<uint8_t>(file->begin(), file->begin() + 8), signature);

    const std::vector<Chunk> chunks = readChunks(*file);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[0].offset, 8u);
    const std::vector<uint8_t> ihdr = {0, 0, 0, 5, 0, 0, 0, 4, 8, 6, 0, 0, 0};
    EXPECT_EQ(chunks[0].data, ihdr);
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[1].offset, 33u);
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_EQ(chunks[2].offset, 45 + chunks[1].data.size());
    EXPECT_EQ(file->size(), 57 + chunks[1].data.size());

    const std::vector<uint8_t> iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_EQ(std::vector<uint8_t>(file->end() - 12, file->end()), iend);
    for (const Chunk& chunk : chunks) EXPECT_EQ(chunk.storedCrc, referenceCrc(chunk)) << chunk.type;
}

TEST(Png, OnePixelImageHoldsFiveUncompressedBytesAndKeepsTransparency)
{
    const std::vector<uint8_t> pixel = {10, 200, 30, 0};
    const auto file = png::encode({pixel, 1, 1});
    ASSERT_TRUE(file.ok());
    const std::vector<Chunk> chunks = readChunks(*file);
    ASSERT_EQ(chunks.size(), 3u);
    const std::vector<uint8_t> expected = {0, 10, 200, 30, 0};
    EXPECT_EQ(inflateIdat(chunks[1], 5), expected);

    int w = 0;
    int h = 0;
    int channels = 0;
    uint8_t* decoded = stbi_load_from_memory(file->data(), static_cast<int>(file->size()), &w, &h, &channels, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + 4), pixel);
    stbi_image_free(decoded);
}

TEST(Png, WriteChunkFramesAnyTypeAndData)
{
    VectorSink sink;
    const std::vector<uint8_t> data = {1, 2, 3};
    ASSERT_TRUE(png::writeChunk(sink, "tEXt", data).ok());
    std::vector<uint8_t> file(8, 0);
    file.insert(file.end(), sink.bytes().begin(), sink.bytes().end());
    const std::vector<Chunk> chunks = readChunks(file);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].type, "tEXt");
    EXPECT_EQ(chunks[0].data, data);
    EXPECT_EQ(chunks[0].storedCrc, referenceCrc(chunks[0]));
    EXPECT_EQ(sink.bytes().size(), 15u);
}

// Takes bytes until its budget runs out, then refuses every write.
class FailingSink final : public ByteSink {
public:
    explicit FailingSink(size_t budget) : budget_(budget) {}
    Status write(std::span<const uint8_t> bytes) override
    {
        if (failed_) ++writesAfterFailure_;
        if (bytes.size() > budget_) {
            failed_ = true;
            return Error::NoSpaceLeft;
        }
        budget_ -= bytes.size();
        return success();
    }
    int writesAfterFailure() const { return writesAfterFailure_; }

private:
    size_t budget_;
    bool failed_ = false;
    int writesAfterFailure_ = 0;
};

TEST(Png, FailingSinkErrorIsPassedUpAndWritingStops)
{
    const std::vector<uint8_t> pixels = patternPixels(16, 16);
    const auto whole = png::encode({pixels, 16, 16});
    ASSERT_TRUE(whole.ok());
    // Budgets that run out in the signature, IHDR, the IDAT data and the last CRC.
    for (const size_t budget : {size_t{0}, size_t{8}, size_t{20}, size_t{41}, whole->size() - 1}) {
        FailingSink sink(budget);
        EXPECT_EQ(png::write(sink, {pixels, 16, 16}).error(), Error::NoSpaceLeft) << budget;
        EXPECT_EQ(sink.writesAfterFailure(), 0) << budget;
    }
    FailingSink exact(whole->size());
    EXPECT_TRUE(png::write(exact, {pixels, 16, 16}).ok());
}

TEST(Png, RefusesImagesItCannotEncodeBeforeWritingAnything)
{
    const std::vector<uint8_t> pixels(64, 0xFF);
    struct Case {
        const char* what;
        png::Image image;
        Error expected;
    };
    const Case cases[] = {
        {"no columns", {pixels, 0, 4}, Error::BadData},
        {"no rows", {pixels, 4, 0}, Error::BadData},
        {"width past 31 bits", {pixels, 0x80000000u, 1}, Error::Overflow},
        {"height past 31 bits", {pixels, 1, 0xFFFFFFFFu}, Error::Overflow},
        {"huge declared size", {pixels, 0x7FFFFFFF, 0x7FFFFFFF}, Error::Truncated},
        {"one pixel short", {std::span(pixels).first(63), 4, 4}, Error::Truncated},
    };
    for (const Case& c : cases) {
        VectorSink sink;
        EXPECT_EQ(png::write(sink, c.image).error(), c.expected) << c.what;
        EXPECT_TRUE(sink.bytes().empty()) << c.what;
    }
}

TEST(Png, FileSinkAndWriteFileStoreTheEncodedBytes)
{
    testing::TempDir dir;
    // Noise does not compress, so the IDAT is larger than the file sink's buffer.
    std::vector<uint8_t> pixels(size_t{200} * 150 * 4);
    uint32_t state = 12345;
    for (uint8_t& b : pixels) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 24);
    }
    const png::Image image{pixels, 200, 150};
    const auto expected = png::encode(image);
    ASSERT_TRUE(expected.ok());
    const std::string want(expected->begin(), expected->end());

    ASSERT_TRUE(png::writeFile(dir.file("whole.png"), image).ok());
    EXPECT_EQ(testing::readFileText(dir.file("whole.png")), want);

    auto sink = FileSink::create(dir.file("sink.png"));
    ASSERT_TRUE(sink.ok());
    ASSERT_TRUE(png::write(*sink, image).ok());
    ASSERT_TRUE(sink->close().ok());
    EXPECT_EQ(testing::readFileText(dir.file("sink.png")), want);
    ASSERT_GT(want.size(), size_t{65536});

    EXPECT_EQ(png::writeFile(dir.file("missing/x.png"), image).error(), Error::FileNotFound);
}

} // namespace
} // namespace qm
