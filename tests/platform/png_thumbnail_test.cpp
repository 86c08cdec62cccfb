// Save thumbnails come from a shared folder: only the game's own shape is
// read back, pixel for pixel; every other file gives no picture.
#include "fixtures/save_slots.h"
#include "platform/png.h"
#include "platform/png_thumbnail.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(PngThumbnail, TheGamesOwnFileAndEveryFilterGiveThePixelsBack)
{
    // One expected picture serves both files, so the kind of file must make no difference to the
    // decoded bytes.
    const std::vector<uint8_t> pixels = fixtures::thumbnailPixels();
    for (const fixtures::ThumbnailKind kind : {fixtures::ThumbnailKind::Good, fixtures::ThumbnailKind::AllFilters}) {
        const Result<std::vector<uint8_t>> decoded = png::decodeThumbnail(fixtures::thumbnailFile(kind));
        ASSERT_TRUE(decoded.ok()) << errorName(decoded.error());
        EXPECT_EQ(*decoded, pixels);
    }
}

TEST(PngThumbnail, EveryOtherFileIsRefused)
{
    // The intact file is the base for the case that loses its end.
    const std::vector<uint8_t> good = fixtures::thumbnailFile(fixtures::ThumbnailKind::Good);
    struct Case {
        std::string name;
        std::vector<uint8_t> file;
        Error error;
    };
    // Each case names its error, so a refusal for the wrong reason fails too. Cutting 12 bytes off
    // the good file removes just the IEND chunk, its length, type and CRC, and that alone must be
    // enough to refuse it. An empty file counts as a wrong signature.
    std::vector<Case> cases = {
        {"over_limit", fixtures::thumbnailFile(fixtures::ThumbnailKind::OverLimit), Error::StreamTooLong},
        {"wrong_width", fixtures::thumbnailFile(fixtures::ThumbnailKind::WrongWidth), Error::BadHeader},
        {"interlaced", fixtures::thumbnailFile(fixtures::ThumbnailKind::Interlaced), Error::BadHeader},
        {"bad_crc", fixtures::thumbnailFile(fixtures::ThumbnailKind::BadCrc), Error::BadData},
        {"cut_short", fixtures::thumbnailFile(fixtures::ThumbnailKind::CutShort), Error::BadData},
        {"empty", {}, Error::BadMagic},
        {"no_end", std::vector<uint8_t>(good.begin(), good.end() - 12), Error::BadData},
        {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1}, Error::BadMagic},
    };
    // The right picture at another size is refused as well.
    const std::vector<uint8_t> tall(size_t{213} * 161 * 4, 7);
    // This comes from the encoder itself and is a valid PNG, so its size is the reason for the
    // refusal, reported as a header error.
    cases.push_back({"tall", png::encode({tall, 213, 161}).value(), Error::BadHeader});
    for (const Case& c : cases) {
        const Result<std::vector<uint8_t>> decoded = png::decodeThumbnail(c.file);
        // error() is read only once the result is known to be a failure.
        ASSERT_FALSE(decoded.ok()) << c.name;
        EXPECT_EQ(decoded.error(), c.error) << c.name << ": " << errorName(decoded.error());
    }
}

} // namespace
} // namespace qm
