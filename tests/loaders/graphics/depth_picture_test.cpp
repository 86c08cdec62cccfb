/*
 * Decodes zbc1 depth pictures from run streams built in memory, either to 16-bit depths or
 * straight to grey pixels. A 12-byte head gives the size, and 16-bit run words follow until the
 * picture is full. Damaged input goes through both decoders, which must give the same error.
 * Oversized claims must fail with an error, so they are tested with short streams and with a
 * complete one.
 */
#include "loaders/graphics/depth_picture.h"

#include "fixtures/sprite_writer.h"
#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using fixtures::zbfFile;
using media_testing::Pixel;

TEST(ZbfWriter, HeadIsMagicWidthHeight)
{
    const std::vector<uint16_t> stream = {0x8001, 0xABCD};
    EXPECT_EQ(zbfFile(2, 3, stream),
              (std::vector<uint8_t>{'z', 'b', 'c', '1', 2, 0, 0, 0, 3, 0, 0, 0, 0x01, 0x80, 0xCD, 0xAB}));
}

TEST(DepthDecode, StreamFillsZerosRepeatsAndCopies)
{
    // The top two bits of a run word give its kind and the low 14 its count. 0x0002 gives two
    // zeros, 0x8003 repeats 0x1234 three times and 0xC002 copies the next two words. That makes 2
    // + 3 + 2 = 7 values, so the last two words are not read.
    const std::vector<uint16_t> stream = {0x0002, 0x8003, 0x1234, 0xC002, 7, 0xFFFF, 0x9999, 0x9999};
    auto picture = zbc1::decode(zbfFile(7, 1, stream));
    ASSERT_TRUE(picture.ok()) << errorName(picture.error());
    EXPECT_EQ(picture->width, 7u);
    EXPECT_EQ(picture->height, 1u);
    EXPECT_EQ(picture->depths, (std::vector<uint16_t>{0, 0, 0x1234, 0x1234, 0x1234, 7, 0xFFFF}));
}

TEST(DepthDecode, EncodedDepthsRoundTrip)
{
    const auto depths = fixtures::sampleDepths(200, 30, 11);
    auto picture = zbc1::decode(zbfFile(200, 30, fixtures::encodeDepthStream(depths)));
    ASSERT_TRUE(picture.ok()) << errorName(picture.error());
    EXPECT_EQ(picture->depths, depths);
}

struct DepthCase {
    const char* name;
    std::vector<uint8_t> bytes;
    Error error;
};

TEST(DepthDecode, DamagedStreamsAreRefused)
{
    std::vector<uint8_t> badMagic = zbfFile(1, 1, std::vector<uint16_t>{1});
    badMagic[0] = 'Z';
    // One word stands for at most 16,383 values, so 16,384 from a single word is refused. A size
    // of 0 × 0xFFFFFFFF needs no values and passes. The word 0x4000 would be bad data, but in its
    // row the picture is already full. A run must fit what is left: 3 values into 2 is an error,
    // not a cut.
    const DepthCase cases[] = {
        {"11 bytes", std::vector<uint8_t>(11, 0), Error::Truncated},
        {"bad magic", badMagic, Error::BadMagic},
        {"empty picture", zbfFile(0, 0, {}), Error::None},
        {"empty picture with a huge side", zbfFile(0, 0xFFFFFFFF, {}), Error::None},
        {"one value short", zbfFile(3, 1, std::vector<uint16_t>{0x0002}), Error::Truncated},
        {"bytes after the last run ignored", zbfFile(2, 1, std::vector<uint16_t>{0x0002, 0x4000, 0xDEAD}), Error::None},
        {"count 0", zbfFile(2, 1, std::vector<uint16_t>{0x0000, 0x0002}), Error::BadData},
        {"kind 1", zbfFile(2, 1, std::vector<uint16_t>{0x4002}), Error::BadData},
        {"run past the picture", zbfFile(2, 1, std::vector<uint16_t>{0x0003}), Error::BadData},
        {"repeat without its value", zbfFile(2, 1, std::vector<uint16_t>{0x8002}), Error::Truncated},
        {"copy past the data", zbfFile(3, 1, std::vector<uint16_t>{0xC003, 1, 2}), Error::Truncated},
        {"more values than any stream of this length", zbfFile(16384, 1, std::vector<uint16_t>{0x3FFF}),
         Error::Truncated},
        {"huge picture over a short stream", zbfFile(0xFFFFFFFF, 0xFFFFFFFF, std::vector<uint16_t>(4, 0x3FFF)),
         Error::Truncated},
    };
    for (const DepthCase& c : cases) {
        auto picture = zbc1::decode(c.bytes);
        EXPECT_EQ(picture.ok() ? Error::None : picture.error(), c.error) << c.name;
        // The same bytes go through the grey decoder, so a check added to one path and not the
        // other fails here.
        auto grey = zbc1::decodeGrey(c.bytes);
        EXPECT_EQ(grey.ok() ? Error::None : grey.error(), c.error) << c.name;
    }
}

TEST(DepthDecode, StreamThatPassesTheQuickBoundButNotTheWalkAllocatesNothing)
{
    // 4 words may claim up to 4 × 16,383 values; the walk finds the stream short.
    const std::vector<uint16_t> stream = {0x3FFF, 0x3FFF, 0x3FFF, 0x3FFE};
    EXPECT_EQ(zbc1::decode(zbfFile(65535, 1, stream)).error(), Error::Truncated);
}

TEST(DepthDecode, WholeStreamForAnAbsurdPictureIsRefusedBeforeAllocating)
{
    // 16,384 × 16,385 values, all zero runs: a valid stream of 33 KB for a
    // picture past the largest one decoded.
    const uint64_t count = uint64_t{16384} * 16385;
    std::vector<uint16_t> stream(count / 0x3FFF, 0x3FFF);
    stream.push_back(static_cast<uint16_t>(count % 0x3FFF));
    // The stream is complete, so the size itself must be refused, and with a different error from
    // a short stream.
    EXPECT_EQ(zbc1::decode(zbfFile(16384, 16385, stream)).error(), Error::OutOfMemory);
    EXPECT_EQ(zbc1::decodeGrey(zbfFile(16384, 16385, stream)).error(), Error::OutOfMemory);
}

TEST(DepthGrey, HighByteBecomesAnOpaqueGrey)
{
    // The low byte is dropped, not rounded: 0x12FF becomes 0x12. The first word copies the three
    // depths as they stand.
    const std::vector<uint16_t> stream = {0xC003, 0x0000, 0x12FF, 0xFF00};
    const auto bytes = zbfFile(3, 1, stream);
    auto image = zbc1::decodeGrey(bytes);
    ASSERT_TRUE(image.ok());
    const std::vector<Pixel> expected = {{0, 0, 0, 255}, {0x12, 0x12, 0x12, 255}, {255, 255, 255, 255}};
    EXPECT_EQ(media_testing::allPixels(*image), expected);

    // Decoding first and converting afterwards must give the same pixels as the direct way.
    auto picture = zbc1::decode(bytes);
    ASSERT_TRUE(picture.ok());
    auto converted = zbc1::toGrey(*picture);
    ASSERT_TRUE(converted.ok());
    EXPECT_EQ(media_testing::allPixels(*converted), expected);
}

} // namespace
} // namespace qm
