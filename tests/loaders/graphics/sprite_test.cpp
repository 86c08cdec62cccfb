/*
 * Exercises the spr1 sprite loader from the head and frame table down to single pixels. The
 * decoding tests build a file in memory with the fixture writers, have spr1::parseFrames cut it
 * into frames and spr1::decodeFrame turn one into an RGBA image, then compare pixels or the exact
 * Error. A raw frame is a 32-bit colour key followed by one RGB565 word per pixel. A run frame is
 * a series of rows, each led by its length in words and closed by a zero word. Broken input is
 * built by hand or by altering good bytes, since the order of the loader's checks decides which
 * error comes out.
 */
#include "loaders/graphics/sprite.h"

#include "fixtures/bytes.h"
#include "fixtures/sprite_writer.h"
#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using fixtures::RunRow;
using fixtures::SpriteFrameBytes;
using media_testing::kClear;
using media_testing::Pixel;
using media_testing::pixelAt;

// Channels are in the order red, green, blue, alpha. These four are what the RGB565 words 0xF800,
// 0x07E0, 0x001F and 0x0000 must become: a full 5-bit or 6-bit channel widens to 255, not to 248
// or 252.
constexpr Pixel kSpriteRed = {255, 0, 0, 255};
constexpr Pixel kSpriteGreen = {0, 255, 0, 255};
constexpr Pixel kBlue = {0, 0, 255, 255};
constexpr Pixel kBlack = {0, 0, 0, 255};

// Wraps one frame's data in a complete file, so a test can vary the size, the raw flag and the
// bytes independently. Nothing here checks that the data suits the size, which is what lets the
// tests build frames that must be refused.
std::vector<uint8_t> oneFrame(uint16_t width, uint16_t height, bool raw, std::vector<uint8_t> data)
{
    const SpriteFrameBytes frame{width, height, raw, std::move(data)};
    return fixtures::spriteFile(std::span(&frame, 1));
}

// Decodes the first frame and passes on the error of whichever step failed, so callers can't tell
// a table error from a frame error except by its value. Frames point into the file's bytes, so the
// file has to outlive the decode. Callers pass a temporary and read the image afterwards, so the
// image must hold its own pixels.
Result<RgbaImage> decodeOnly(const std::vector<uint8_t>& file)
{
    auto frames = spr1::parseFrames(file);
    if (!frames) return frames.error();
    return spr1::decodeFrame(frames->at(0));
}

TEST(SpriteWriter, HeadAndTableMatchTheLayout)
{
    // The raw flag shares a word with the width: it is the top bit, so width 0x7FFF with raw set
    // is written as 0xFFFF, the bytes FF FF. The frame offset is 20, from 12 bytes of head plus
    // one 8-byte table entry.
    const std::vector<uint8_t> file = oneFrame(0x7FFF, 2, true, {1, 2, 3});
    const std::vector<uint8_t> head = {'s', 'p', 'r', '1', 0, 0, 0, 0, 1, 0, 0, 0,
                                       20, 0, 0, 0, 0xFF, 0xFF, 2, 0, 1, 2, 3};
    EXPECT_EQ(file, head);
}

struct TableCase {
    const char* name;
    std::vector<uint8_t> bytes;
    Error error;
};

// Writes the count and the offsets separately, so a table can claim more or fewer frames than it
// lists. Widths and heights stay 0 because parseFrames is judged here on the offsets alone.
std::vector<uint8_t> table(uint32_t count, std::vector<uint32_t> offsets, size_t frameBytes, const char* magic = "spr1")
{
    fixtures::Bytes out;
    out.str(magic).u32(0).u32(count);
    for (const uint32_t offset : offsets) out.u32(offset).u16(0).u16(0);
    out.zeros(frameBytes);
    return out.take();
}

TEST(SpriteFrames, TableIsCheckedAgainstTheFile)
{
    // The table ends at 12 + 8 × count, which is 28 for two frames, so an offset of 27 falls
    // inside it. The 15 zero bytes also lack the magic, so Truncated shows that the length is
    // checked first. A count of 0x20000000 makes a table of 2^32 bytes, which would wrap to 0 in
    // 32-bit arithmetic and seem to fit.
    const TableCase cases[] = {
        {"15 bytes", std::vector<uint8_t>(15, 0), Error::Truncated},
        {"magic off by its last byte", table(1, {20}, 0, "spr2"), Error::BadMagic},
        {"no frames", table(0, {20}, 0), Error::Truncated},
        {"first frame inside the table", table(2, {27, 28}, 2), Error::Truncated},
        {"first frame past the end", table(1, {21}, 0), Error::Truncated},
        {"offsets going back", table(2, {28, 27}, 4), Error::Truncated},
        {"offset past the end", table(2, {28, 40}, 4), Error::Truncated},
        {"count larger than the file", table(0x20000000, {20}, 0), Error::Truncated},
    };
    for (const TableCase& c : cases) EXPECT_EQ(spr1::parseFrames(c.bytes).error(), c.error) << c.name;
}

TEST(SpriteFrames, FramesRunFromTheirOffsetToTheNextAndTheLastToTheEnd)
{
    // Three frames put the first one's data at 12 + 3 × 8 = 36. The middle frame has no data, so
    // its offset equals the next one's: equal neighbouring offsets are legal, and only a step
    // backwards is refused.
    const std::vector<SpriteFrameBytes> frames = {{3, 1, true, std::vector<uint8_t>(10, 0)},
                                                  {0x7FFF, 0, false, {}},
                                                  {1, 2, false, std::vector<uint8_t>(5, 0)}};
    const std::vector<uint8_t> file = fixtures::spriteFile(frames);
    auto parsed = spr1::parseFrames(file);
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed->size(), 3u);
    EXPECT_EQ((*parsed)[0].data.data(), file.data() + 36);
    EXPECT_EQ((*parsed)[0].data.size(), 10u);
    EXPECT_TRUE((*parsed)[0].raw);
    // The raw flag must be masked out of the width without losing any of the lower 15 bits, and
    // 0x7FFF has all of them set.
    EXPECT_EQ((*parsed)[1].width, 0x7FFF);
    EXPECT_FALSE((*parsed)[1].raw);
    EXPECT_TRUE((*parsed)[1].data.empty());
    EXPECT_EQ((*parsed)[2].data.size(), 5u);
    // No table entry follows the last frame, so its end comes from the file size.
    EXPECT_EQ((*parsed)[2].data.data() + 5, file.data() + file.size());
}

TEST(SpriteRaw, ColourKeyDecidesWhichPixelsStayTransparent)
{
    const std::vector<uint16_t> words = {0xF800, 0x0000, 0x07E0, 0x001F};
    struct Case {
        uint32_t key;
        std::vector<Pixel> expected;
    };
    // The key is compared as a full 32-bit value. If 0x10000 were cut to 16 bits it would become 0
    // and wrongly clear the black pixel. 0xFFFFFFFF likewise matches no 16-bit word, which leaves
    // every pixel opaque.
    const Case cases[] = {
        {0xFFFFFFFF, {kSpriteRed, kBlack, kSpriteGreen, kBlue}},
        {0x0000, {kSpriteRed, kClear, kSpriteGreen, kBlue}},
        {0x07E0, {kSpriteRed, kBlack, kClear, kBlue}},
        {0x10000, {kSpriteRed, kBlack, kSpriteGreen, kBlue}},  // keys above 0xFFFF never match
    };
    for (const Case& c : cases) {
        auto image = decodeOnly(oneFrame(2, 2, true, fixtures::rawFrameData(c.key, words)));
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(media_testing::allPixels(*image), c.expected) << std::hex << c.key;
    }
}

TEST(SpriteRaw, WideKeyedFrameConvertsEveryWord)
{
    std::vector<uint16_t> words(21);
    // The key lands on every fourth word, so keyed and opaque pixels mix within a block. The other
    // words are multiples of 3001 up to 57,019; none wraps and none equals 0x1234 (4660), so no
    // pixel matches the key by accident.
    for (size_t k = 0; k < words.size(); ++k) words[k] = k % 4 == 0 ? 0x1234 : static_cast<uint16_t>(k * 3001);
    auto image = decodeOnly(oneFrame(21, 1, true, fixtures::rawFrameData(0x1234, words)));
    ASSERT_TRUE(image.ok());
    for (uint32_t x = 0; x < 21; ++x) {
        // The packed pixel has red in its lowest byte, then green, then blue, hence the shifts by
        // 0, 8 and 16.
        const uint32_t p = rgba::fromRgb565(words[x]);
        const Pixel expected = x % 4 == 0 ? kClear : Pixel{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), 255};
        EXPECT_EQ(pixelAt(*image, x, 0), expected) << x;
    }
}

TEST(SpriteRaw, LengthMustMatchTheSizeExactly)
{
    // A 3 × 2 raw frame needs 4 bytes of key and 6 × 2 bytes of words, 16 in all. The test tries
    // 15 and then 17, so data left over is refused just like data that is missing.
    std::vector<uint8_t> data = fixtures::rawFrameData(0xFFFFFFFF, std::vector<uint16_t>(6, 0xF800));
    data.pop_back();
    EXPECT_EQ(decodeOnly(oneFrame(3, 2, true, data)).error(), Error::BadFrame);
    data.push_back(0);
    data.push_back(0);
    EXPECT_EQ(decodeOnly(oneFrame(3, 2, true, data)).error(), Error::BadFrame);

    // With no pixels the key alone is a complete frame: success with an empty image, not an error.
    auto empty = decodeOnly(oneFrame(0, 9, true, fixtures::rawFrameData(0, {})));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->bytes().empty());
}

TEST(SpriteRuns, EncodedPictureDecodesToItsPixels)
{
    const uint16_t width = 40, height = 7;
    const auto picture = fixtures::samplePicture(width, height, 3);
    const SpriteFrameBytes frame = fixtures::encodeRunFrame(width, height, picture);
    auto image = decodeOnly(oneFrame(frame.width, frame.height, false, frame.data));
    ASSERT_TRUE(image.ok()) << errorName(image.error());
    ASSERT_EQ(image->width, width);
    ASSERT_EQ(image->height, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const int32_t word = picture[y * width + x];
            // This is computed for transparent pixels too, where the cast yields a meaningless
            // colour, but the choice below then takes kClear and drops it.
            const uint32_t packed = rgba::fromRgb565(static_cast<uint16_t>(word));
            const Pixel expected = word == fixtures::kTransparent
                                       ? kClear
                                       : Pixel{uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), 255};
            ASSERT_EQ(pixelAt(*image, x, y), expected) << x << "," << y;
        }
    }
}

// Runs of every length from 1 to 40 of each kind, at every offset a row
// gives them: the vector kernels' whole blocks and their overlapping last
// block paint exactly the run's pixels.
TEST(SpriteRuns, RunsOfEveryLengthPaintExactlyTheirPixels)
{
    const uint16_t width = 900, height = 40;
    std::vector<fixtures::SpritePixel> picture(size_t{width} * height, fixtures::kTransparent);
    uint32_t seed = 5;
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t length = y + 1;
        uint32_t x = y % 7;
        // The increment runs before the gap is tested, so the extra pixel goes in front of each
        // transparent segment. For length 8, segments start at 0, 8, 16 and then 25. That odd
        // pixel shifts the following runs against the block grid. Pixels not covered by a segment
        // keep their initial transparent value.
        for (uint32_t segment = 0; x + length <= width; ++segment, x += length + (segment % 3 == 0 ? 1 : 0)) {
            for (uint32_t k = 0; k < length; ++k) {
                seed = seed * 1103515245u + 12345u;
                fixtures::SpritePixel& p = picture[size_t{y} * width + x + k];
                // Segments cycle through skip, fill and copy. Each fill has its own colour, 0x1000
                // plus the segment number, so paint spilling over from a neighbouring fill would
                // show as a wrong value.
                if (segment % 3 == 0) p = fixtures::kTransparent;
                else if (segment % 3 == 1) p = static_cast<fixtures::SpritePixel>(0x1000 + segment);
                else p = static_cast<fixtures::SpritePixel>((seed >> 16) & 0xFFFF);
            }
        }
    }
    const SpriteFrameBytes frame = fixtures::encodeRunFrame(width, height, picture);
    auto image = decodeOnly(oneFrame(frame.width, frame.height, false, frame.data));
    ASSERT_TRUE(image.ok()) << errorName(image.error());
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const int32_t word = picture[size_t{y} * width + x];
            const uint32_t packed = rgba::fromRgb565(static_cast<uint16_t>(word));
            const Pixel expected = word == fixtures::kTransparent
                                       ? kClear
                                       : Pixel{uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), 255};
            ASSERT_EQ(pixelAt(*image, x, y), expected) << x << "," << y;
        }
    }
}

TEST(SpriteRuns, RunKindsPaintSkipFillAndCopy)
{
    const std::vector<uint16_t> copied = {0x001F, 0x07E0};
    // The first row covers 1 + 2 + 2 = 5 pixels. In the second, the colour after the empty fill
    // still has to be stepped over: taken for a run word, 0x1234 would be a skip of 4,660 pixels.
    const std::vector<std::vector<uint16_t>> rows = {
        RunRow().skip(1).fill(2, 0xF800).copy(copied).finish(),
        RunRow().fill(0, 0x1234).copy({}).fill(5, 0x0000).finish(),  // empty runs paint nothing
    };
    auto image = decodeOnly(oneFrame(5, 2, false, fixtures::runFrameData(rows)));
    ASSERT_TRUE(image.ok()) << errorName(image.error());
    EXPECT_EQ(media_testing::allPixels(*image), (std::vector<Pixel>{kClear, kSpriteRed, kSpriteRed, kBlue, kSpriteGreen, kBlack, kBlack,
                                                              kBlack, kBlack, kBlack}));
}

struct RowCase {
    const char* name;
    uint16_t width;
    uint16_t height;
    std::vector<uint16_t> words;
    Error error;
};

// Writes the words as given, without RunRow, so that a case can state a false row length or leave
// out the end word.
std::vector<uint8_t> wordBytes(const std::vector<uint16_t>& words)
{
    fixtures::Bytes out;
    for (const uint16_t w : words) out.u16(w);
    return out.take();
}

TEST(SpriteRuns, DamagedRowsAreRefused)
{
    // The first word is the row's length in words, itself included. The top two bits of a run word
    // give its kind (0 skip, 2 fill, 3 copy) and the low 14 its count; 0x8002 fills 2 pixels. A
    // row reaching beyond the frame's data is Truncated, while a contradiction inside a row, or
    // data left after the last one, is BadFrame. The 0x7FFF × 0xFFFF case must report its short
    // row, so rows are checked before the picture size is.
    const RowCase cases[] = {
        {"empty row fits only width 0", 0, 1, {2, 0}, Error::None},
        {"empty row for width 1", 1, 1, {2, 0}, Error::BadFrame},
        {"one pixel short", 3, 1, {4, 0x8002, 0xF800, 0}, Error::BadFrame},
        {"stray word after the last row", 1, 1, {4, 0x8001, 0xF800, 0, 0}, Error::BadFrame},
        {"kind 1", 1, 1, {3, 0x4001, 0}, Error::BadFrame},
        {"kind 1 with count 0", 0, 1, {3, 0x4000, 0}, Error::BadFrame},
        {"run past the width", 2, 1, {4, 0x8003, 0xF800, 0}, Error::BadFrame},
        {"skip past the width", 2, 1, {3, 0x0003, 0}, Error::BadFrame},
        {"copy colours past the row", 2, 1, {3, 0xC002, 0xF800}, Error::BadFrame},
        {"fill colour past the row", 1, 1, {2, 0x8001}, Error::BadFrame},
        {"end word before the row's end", 1, 1, {5, 0x8001, 0xF800, 0, 0}, Error::BadFrame},
        {"no end word", 1, 1, {3, 0x0001}, Error::Truncated},
        {"length word below 2", 0, 1, {1, 0}, Error::BadFrame},
        {"length word 0", 0, 1, {0, 0}, Error::BadFrame},
        {"row ends past the frame", 1, 1, {9, 0x0001, 0}, Error::Truncated},
        {"second row missing", 1, 2, {3, 0x0001, 0}, Error::Truncated},
        {"height 0 with data", 4, 0, {2, 0}, Error::BadFrame},
        {"height 0 without data", 4, 0, {}, Error::None},
        {"huge size over a few bytes", 0x7FFF, 0xFFFF, {3, 0x3FFF, 0}, Error::BadFrame},
        {"huge height over a few bytes", 0, 0xFFFF, {2, 0}, Error::Truncated},
    };
    for (const RowCase& c : cases) {
        auto image = decodeOnly(oneFrame(c.width, c.height, false, wordBytes(c.words)));
        EXPECT_EQ(image.ok() ? Error::None : image.error(), c.error) << c.name;
    }
}

// The same faults in the second of four rows, where the rows after it leave
// room for runs painted in whole blocks.
TEST(SpriteRuns, DamagedRowAmongWholeRowsIsRefused)
{
    const std::vector<uint16_t> colours(16, 0x07E0);
    // A fill of 8 and a copy of 16 make exactly the 24 pixels of the width. The cases below change
    // the fill to 9 or 7, giving 25 or 23.
    const std::vector<uint16_t> whole = RunRow().fill(8, 0xF800).copy(colours).finish();
    struct Case {
        const char* name;
        std::vector<uint16_t> row;
        Error error;
    };
    const Case cases[] = {
        {"whole", whole, Error::None},
        {"run past the width", RunRow().fill(25, 0xF800).finish(), Error::BadFrame},
        {"copy past the width", RunRow().fill(9, 0xF800).copy(colours).finish(), Error::BadFrame},
        {"one pixel short", RunRow().fill(7, 0xF800).copy(colours).finish(), Error::BadFrame},
        {"kind 1", RunRow().word(0x4018).finish(), Error::BadFrame},
        {"copy colours past the row", {3, 0xC018, 0}, Error::BadFrame},
        {"fill colour past the row", {2, 0x8018}, Error::BadFrame},
        {"end word before the row's end", {5, 0x8018, 0xF800, 0, 0}, Error::BadFrame},
        {"row ends past the frame", {0x7FFF, 0x8018, 0xF800, 0}, Error::Truncated},
    };
    for (const Case& c : cases) {
        const std::vector<std::vector<uint16_t>> rows = {whole, c.row, whole, whole};
        auto image = decodeOnly(oneFrame(24, 4, false, fixtures::runFrameData(rows)));
        EXPECT_EQ(image.ok() ? Error::None : image.error(), c.error) << c.name;
    }
}

TEST(SpriteRuns, WholeFrameForAnAbsurdPictureIsRefusedBeforeAllocating)
{
    // 32,767 × 8,193 transparent pixels in 82 KB of skips: past the largest picture decoded.
    const std::vector<uint16_t> row = RunRow().skip(0x3FFF).skip(0x3FFF).skip(1).finish();
    // The rows are valid, since 16,383 + 16,383 + 1 = 32,767 fills the width, so only the picture
    // size can cause the error. One skip holds at most 14 bits of count, hence three of them per
    // row.
    const std::vector<std::vector<uint16_t>> rows(8193, row);
    EXPECT_EQ(decodeOnly(oneFrame(0x7FFF, 8193, false, fixtures::runFrameData(rows))).error(), Error::OutOfMemory);
}

TEST(SpriteFrames, WholeFileDecodesEveryFrameInOrder)
{
    const std::vector<SpriteFrameBytes> frames = {
        {1, 1, true, fixtures::rawFrameData(0xFFFFFFFF, std::vector<uint16_t>{0xF800})},
        fixtures::encodeRunFrame(2, 1, std::vector<int32_t>{0x001F, fixtures::kTransparent}),
    };
    // One raw and one run frame in the same file show that the format is chosen per frame, from
    // its own flag.
    auto images = spr1::decodeFrames(fixtures::spriteFile(frames));
    ASSERT_TRUE(images.ok());
    ASSERT_EQ(images->size(), 2u);
    EXPECT_EQ(pixelAt((*images)[0], 0, 0), kSpriteRed);
    EXPECT_EQ(media_testing::allPixels((*images)[1]), (std::vector<Pixel>{kBlue, kClear}));
}

TEST(SpriteHead, FrameCountNeedsExactlyTwelveBytesWithTheMagic)
{
    fixtures::Bytes head;
    // The head claims 7 frames with no table behind it: frameCountFromHead reads the count alone
    // and doesn't compare it with the data. A return of 0 stands for a head it can't use.
    head.str("spr1").u32(0).u32(7);
    const std::vector<uint8_t> bytes = head.take();
    EXPECT_EQ(spr1::frameCountFromHead(bytes), 7u);
    EXPECT_EQ(spr1::frameCountFromHead(std::span(bytes).first(11)), 0u);
    std::vector<uint8_t> badMagic = bytes;
    badMagic[3] = '2';
    EXPECT_EQ(spr1::frameCountFromHead(badMagic), 0u);
    std::vector<uint8_t> many = bytes;
    // The count sits in bytes 8 to 11. A value of 0xFFFFFFFF is capped at 2147483647, the largest
    // signed 32-bit integer.
    many[8] = many[9] = many[10] = many[11] = 0xFF;
    EXPECT_EQ(spr1::frameCountFromHead(many), 2147483647u);
}

} // namespace
} // namespace qm
