/*
 * Checks a PNG encoder by judging its bytes with independent means: stb_image decodes the whole
 * file, while a small chunk reader, zlib and a local row unfilter take it apart. Test pixels go
 * through png::encode, png::write or png::writeFile, and expectFaithfulFile joins the decoding
 * helpers for the size-parameterised test and for the table of frame kinds. Other tests pin the
 * exact layout, the error given for images that cannot be encoded, and what reaches a sink or the
 * disk. The last test lowers a process-wide file size limit, so its order of saving, lowering and
 * restoring matters.
 */
#include "platform/png.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <zlib.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace qm {
namespace {

// Gives the same RGBA picture on each run. Pixel (1, 2) becomes 13, 3, 27 with alpha 0, because 1
// + 2 divides by 3. Such transparent pixels keep their colour, so an encoder that cleared colour
// under zero alpha would fail the comparisons.
std::vector<uint8_t> patternPixels(uint32_t width, uint32_t height)
{
    // Widening the first factor makes the whole product size_t; the 32-bit factors alone could
    // wrap.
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

// PNG stores numbers with the high byte first. The caller must make sure that at + 3 lies inside
// the vector, as nothing is checked here.
uint32_t readU32(const std::vector<uint8_t>& bytes, size_t at)
{
    // Without the widening, a byte of 0x80 or more shifted by 24 would land in the sign bit of an
    // int.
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
    // The eight signature bytes are skipped unchecked, so a caller may put any eight bytes there;
    // the layout test compares the signature itself.
    size_t at = 8;
    // Length, type and CRC take four bytes each, so 12 is the size of a chunk without data.
    while (at + 12 <= file.size()) {
        const uint32_t length = readU32(file, at);
        // The loop condition keeps this subtraction from going below zero. The length comes from
        // the file, so it is held against the bytes that remain before any data is copied.
        if (length > file.size() - at - 12) break;
        Chunk chunk;
        chunk.offset = at;
        chunk.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
        chunk.data.assign(file.begin() + static_cast<ptrdiff_t>(at + 8),
                          file.begin() + static_cast<ptrdiff_t>(at + 8 + length));
        chunk.storedCrc = readU32(file, at + 8 + length);
        chunks.push_back(std::move(chunk));
        // An IHDR at offset 8 with 13 data bytes puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return chunks;
}

// A chunk's CRC covers the type and the data but not the length. zlib chains it: the second call
// carries on from the result of the first.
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
    // The 16 spare bytes let a stream that is slightly too long still inflate, so that it shows up
    // as a wrong size in the caller's comparison.
    std::vector<uint8_t> out(expectedSize + 16);
    // uncompress reads the capacity from this variable and writes the number of bytes produced
    // back into it.
    uLongf outSize = out.size();
    const int rc = uncompress(out.data(), &outSize, idat.data.data(), idat.data.size());
    EXPECT_EQ(rc, Z_OK);
    // A failed inflation gives an empty vector, which the callers' comparisons then reject too.
    out.resize(rc == Z_OK ? outSize : 0);
    return out;
}

// The rows of an inflated IDAT turned back into pixels by the five PNG
// filters; empty when a row names a filter that does not exist.
std::vector<uint8_t> unfilterRows(const std::vector<uint8_t>& rows, uint32_t width, uint32_t height)
{
    const size_t rowBytes = size_t{width} * 4;
    // Each row is one filter byte followed by its pixels, so 3 × 2 pixels need (12 + 1) × 2 = 26
    // bytes. The indexing below has no other bounds check.
    if (rows.size() != (rowBytes + 1) * height) return {};
    std::vector<uint8_t> pixels(rowBytes * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t filter = rows[y * (rowBytes + 1)];
        const uint8_t* in = &rows[y * (rowBytes + 1) + 1];
        uint8_t* out = &pixels[y * rowBytes];
        // The row above is read from the output, as the filters predict from restored bytes and
        // not from filtered ones. This is why rows must be undone from top to bottom.
        const uint8_t* above = y > 0 ? out - rowBytes : nullptr;
        for (size_t i = 0; i < rowBytes; ++i) {
            // The neighbours are the same channel of the pixel to the left (a), above (b) and
            // above left (c), hence the step of four bytes. Where the picture has no such pixel,
            // zero takes its place.
            const int a = i >= 4 ? out[i - 4] : 0;
            const int b = above ? above[i] : 0;
            const int c = above && i >= 4 ? above[i - 4] : 0;
            int predicted = 0;
            switch (filter) {
            case 0: predicted = 0; break;
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            // The sum is formed in int: 200 + 100 averages to 150, whereas a sum cut to a byte
            // would give 22.
            case 3: predicted = (a + b) / 2; break;
            case 4: {
                // Paeth picks the neighbour nearest to a + b - c. With a = 10, b = 20 and c = 15
                // the estimate is 15, the distances are 5, 5 and 0, and c wins. Ties go to a
                // first, then to b, and the order of the comparisons below decides that.
                const int p = a + b - c;
                const int pa = std::abs(p - a);
                const int pb = std::abs(p - b);
                const int pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
                break;
            }
            default: return {};
            }
            // Filtering works modulo 256: a stored 250 with a prediction of 10 gives 260, which
            // the cast turns into 4.
            out[i] = static_cast<uint8_t>(in[i] + predicted);
        }
    }
    return pixels;
}

// A zlib stream's two header bytes: deflate with a window of at most 32 KiB,
// no preset dictionary, and the check that makes them a multiple of 31.
bool isZlibHeader(uint8_t cmf, uint8_t flg)
{
    // For example 0x78 0x9C passes: the method is 8, the window field is 7, the dictionary bit is
    // clear, and 120 × 256 + 156 = 30876 = 31 × 996.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (flg & 0x20) == 0 && (cmf * 256 + flg) % 31 == 0;
}

// Decodes the file with stb_image and takes its IDAT apart: every chunk's
// CRC, the zlib stream (inflated by zlib, which checks its Adler-32) and the
// filtered rows must give back exactly `pixels`.
void expectFaithfulFile(const std::vector<uint8_t>& file, const std::vector<uint8_t>& pixels, uint32_t width,
                        uint32_t height)
{
    int w = 0;
    int h = 0;
    int channels = 0;
    // Asking for four channels fixes the layout of the output, while channels still reports what
    // the file itself holds. The check for 4 below therefore proves that the file has an alpha
    // channel.
    uint8_t* decoded = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 4);
    // A failed ASSERT leaves this helper only; the calling test carries on after it.
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, static_cast<int>(width));
    EXPECT_EQ(h, static_cast<int>(height));
    EXPECT_EQ(channels, 4);
    EXPECT_EQ(std::memcmp(decoded, pixels.data(), pixels.size()), 0);
    stbi_image_free(decoded);

    const std::vector<Chunk> chunks = readChunks(file);
    // Three chunks exactly, which lets the code below take the IDAT by its position.
    ASSERT_EQ(chunks.size(), 3u);
    for (const Chunk& chunk : chunks) EXPECT_EQ(chunk.storedCrc, referenceCrc(chunk)) << chunk.type;
    ASSERT_GE(chunks[1].data.size(), 2u);
    EXPECT_TRUE(isZlibHeader(chunks[1].data[0], chunks[1].data[1]));
    const size_t rowsSize = (size_t{width} * 4 + 1) * height;
    const std::vector<uint8_t> rows = inflateIdat(chunks[1], rowsSize);
    // Also stops here when inflateIdat failed and returned nothing.
    ASSERT_EQ(rows.size(), rowsSize);
    // An unknown filter byte makes unfilterRows return an empty vector, which cannot equal the
    // pixels of a real picture.
    EXPECT_EQ(unfilterRows(rows, width, height), pixels);
}

struct Size {
    uint32_t width;
    uint32_t height;
};

class PngSizes : public ::testing::TestWithParam<Size> {};

TEST_P(PngSizes, DecodesBackToTheSamePixelsThroughEveryRowFilter)
{
    const Size size = GetParam();
    const std::vector<uint8_t> pixels = patternPixels(size.width, size.height);
    const auto file = png::encode({pixels, size.width, size.height});
    // The result may be dereferenced only after this check has passed.
    ASSERT_TRUE(file.ok()) << errorName(file.error());
    expectFaithfulFile(*file, pixels, size.width, size.height);
}

// The narrow sizes reach the filters' borders: 1 × 300 has no left neighbour anywhere, 257 × 1 has
// no row above, and 1 × 1 has neither. The last argument names the cases, such as 640x480, from
// characters that GoogleTest allows in a test name.
INSTANTIATE_TEST_SUITE_P(Png, PngSizes,
                         ::testing::Values(Size{1, 1}, Size{3, 2}, Size{640, 480}, Size{1, 300}, Size{257, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Frames of the kinds a capture meets, each through the whole check: one
// colour, noise that does not compress, a single pixel, one long row, and
// transparency that varies beside opaque runs.
TEST(Png, FramesOfEveryKindDecodeToTheirPixels)
{
    struct Frame {
        const char* what;
        uint32_t width;
        uint32_t height;
        std::vector<uint8_t> pixels;
    };
    // Visits the pixels row by row from the left, so a pixelAt that draws from the generator below
    // gets its numbers in a fixed order.
    const auto make = [](uint32_t width, uint32_t height, auto pixelAt) {
        std::vector<uint8_t> pixels(size_t{width} * height * 4);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) pixelAt(x, y, &pixels[(size_t{y} * width + x) * 4]);
        return pixels;
    };
    // One generator serves both the noisy and the alpha frame. A braced list is evaluated from
    // left to right, so the second continues where the first stopped, and reordering the frames
    // changes their pixels.
    uint32_t state = 99;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after very short
        // periods.
        return static_cast<uint8_t>(state >> 24);
    };
    const std::vector<Frame> frames = {
        {"flat", 640, 480, make(640, 480, [](uint32_t, uint32_t, uint8_t* p) {
             p[0] = 30, p[1] = 60, p[2] = 90, p[3] = 255;
         })},
        {"noisy", 320, 200, make(320, 200, [&](uint32_t, uint32_t, uint8_t* p) {
             p[0] = next(), p[1] = next(), p[2] = next(), p[3] = next();
         })},
        {"one pixel", 1, 1, {200, 100, 50, 25}},
        {"one long row", 4096, 1, make(4096, 1, [](uint32_t x, uint32_t, uint8_t* p) {
             // Red wraps every 256 pixels, green moves on every 16, and blue jumps once from 0 to
             // 255 at the middle of the row.
             p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(x >> 4), p[2] = x < 2048 ? 0 : 255, p[3] = 255;
         })},
        {"alpha", 300, 170, make(300, 170, [&](uint32_t x, uint32_t y, uint8_t* p) {
             // The first 60 rows are one opaque colour. Below them, columns 16 pixels wide
             // alternate between alpha 0 and an alpha that follows x + y, with colour kept under
             // the transparent ones.
             const bool sky = y < 60;
             p[0] = sky ? 40 : static_cast<uint8_t>(x / 4 + (next() & 15));
             p[1] = sky ? 60 : static_cast<uint8_t>(y / 2);
             p[2] = static_cast<uint8_t>(sky ? 120 : (x ^ y) & 0x3F);
             p[3] = sky ? 255 : static_cast<uint8_t>((x / 16) % 2 == 0 ? 0 : x + y);
         })},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        const auto file = png::encode({frame.pixels, frame.width, frame.height});
        ASSERT_TRUE(file.ok()) << errorName(file.error());
        expectFaithfulFile(*file, frame.pixels, frame.width, frame.height);
    }
}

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
    // Width 5 and height 4 with the high byte first, then 8 bits a channel, colour type 6 (RGBA),
    // and zero for compression, filter method and no interlacing.
    const std::vector<uint8_t> ihdr = {0, 0, 0, 5, 0, 0, 0, 4, 8, 6, 0, 0, 0};
    EXPECT_EQ(chunks[0].data, ihdr);
    EXPECT_EQ(chunks[1].type, "IDAT");
    // The signature's 8 bytes and an IHDR of 12 + 13 bytes come first.
    EXPECT_EQ(chunks[1].offset, 33u);
    EXPECT_EQ(chunks[2].type, "IEND");
    // The IDAT starts at 33 and adds 12 bytes to its data, so IEND begins at 45 plus the data
    // size. IEND's own 12 bytes bring the file to 57 plus that size.
    EXPECT_EQ(chunks[2].offset, 45 + chunks[1].data.size());
    EXPECT_EQ(file->size(), 57 + chunks[1].data.size());

    // IEND has no data, so its length, type and CRC are the same in every PNG.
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
    // Filter byte 0, then the pixel as it was given, with its colour intact although alpha is 0.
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
    // Eight filler bytes take the place of the signature that readChunks skips.
    std::vector<uint8_t> file(8, 0);
    file.insert(file.end(), sink.bytes().begin(), sink.bytes().end());
    const std::vector<Chunk> chunks = readChunks(file);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].type, "tEXt");
    EXPECT_EQ(chunks[0].data, data);
    EXPECT_EQ(chunks[0].storedCrc, referenceCrc(chunks[0]));
    // Three data bytes and 12 for length, type and CRC.
    EXPECT_EQ(sink.bytes().size(), 15u);
}

// Takes bytes until its budget runs out, then refuses every write.
class FailingSink final : public ByteSink {
public:
    explicit FailingSink(size_t budget) : budget_(budget) {}
    Status write(std::span<const uint8_t> bytes) override
    {
        // Counted before the size check, so a write after the first refusal is noticed even if it
        // would fit.
        if (failed_) ++writesAfterFailure_;
        // A write is taken whole or refused whole. A refusal leaves the budget as it was, which is
        // why the failure is remembered in a flag of its own.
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
    // A budget of exactly the encoded size must do, which shows that write puts out no more bytes
    // than encode returns.
    FailingSink exact(whole->size());
    EXPECT_TRUE(png::write(exact, {pixels, 16, 16}).ok());
}

TEST(Png, RefusesImagesItCannotEncodeBeforeWritingAnything)
{
    // Exactly enough for 4 × 4 pixels of four bytes.
    const std::vector<uint8_t> pixels(64, 0xFF);
    struct Case {
        const char* what;
        png::Image image;
        Error expected;
    };
    // Widths and heights up to 2^31 - 1 are within PNG's range. Two sides of that size need 4 ×
    // (2^31 - 1)² bytes, just below 2^64, so that case must fail for lack of pixels and not as an
    // overflow. The last case is one byte under the 64 it needs.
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
    // The file sink buffers, so the file is read back only after a close that succeeded.
    ASSERT_TRUE(sink->close().ok());
    EXPECT_EQ(testing::readFileText(dir.file("sink.png")), want);
    // Guards the premise of the test: a smaller file might never make the sink empty its buffer
    // midway.
    ASSERT_GT(want.size(), size_t{65536});

    // A missing directory is reported as an error, not created.
    EXPECT_EQ(png::writeFile(dir.file("missing/x.png"), image).error(), Error::FileNotFound);
}

// A shot over an existing picture: the new one replaces it whole, never by
// writing into the old file, so a failed shot (a full disk, here a file size
// limit) leaves the old picture as it was.
TEST(Png, AShotReplacesTheOldPictureOnlyWhenComplete)
{
    testing::TempDir dir;
    const std::vector<uint8_t> pixels = patternPixels(64, 64);
    const png::Image image{pixels, 64, 64};
    const std::string shot = dir.file("shot.png");
    const std::string old(200, 'p');
    testing::writeFileText(shot, old);
    // A second hard link to the old file. Writing into that file in place would change kept.png as
    // well, so its content shows later whether the picture was replaced or overwritten.
    ASSERT_EQ(::link(shot.c_str(), dir.file("kept.png").c_str()), 0);

    // The limit lets the old file be as it is but no picture of 64 × 64 through.
    ASSERT_GT(png::encode(image)->size(), size_t{4096});
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status failed = png::writeFile(shot, image);
    // The limit holds for the whole process, so it is lifted before the result is judged or
    // another file is written.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(testing::readFileText(shot), old);

    ASSERT_TRUE(png::writeFile(shot, image).ok());
    const std::vector<uint8_t> encoded = png::encode(image).value();
    EXPECT_EQ(testing::readFileText(shot), std::string(encoded.begin(), encoded.end()));
    EXPECT_EQ(testing::readFileText(dir.file("kept.png")), old);
    // No temporary file is left behind, after the failure either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              2);
}

} // namespace
} // namespace qm
