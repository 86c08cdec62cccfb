// The xBR enlargement: flat colours and straight edges stay sharp, diagonals
// and checkerboards are pinned by hashes of their pixels, transparency is one
// more colour; the texture set keeps one enlargement per frame and factor.
#include "level/view/upscale.h"
#include "loaders/textures/renderer_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace qm {
namespace {

// Tests the enlargement twice over: upscale::xbr as a function from pixels to pixels, then
// upscale::texture, which keeps its results in a TextureSet. The pictures are small ones computed
// from their coordinates, and the results are compared with plain block enlargement, with pinned
// hashes or with each other. The texture tests depend on a factor that is shared state outside the
// set, so they change it through ScopedFactor, which restores it. What the set has made is seen in
// auxTextures, and the factor it was made for in auxFlags.
constexpr uint32_t kRed = rgba::pack(220, 30, 40, 255);
constexpr uint32_t kBlue = rgba::pack(20, 40, 200, 255);
constexpr uint32_t kWhite = rgba::pack(255, 255, 255, 255);
constexpr uint32_t kBlack = rgba::pack(0, 0, 0, 255);
constexpr uint32_t kClear = 0;

RgbaImage picture(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& colour)
{
    auto image = RgbaImage::blank(width, height);
    EXPECT_TRUE(image.ok());
    // Goes row by row with four bytes to a pixel. Widening y to size_t first keeps the offset from
    // overflowing 32 bits.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) rgba::store(image->pixels.data() + (size_t{y} * width + x) * 4, colour(x, y));
    return std::move(image).value();
}

uint32_t pixelAt(const RgbaImage& image, uint32_t x, uint32_t y)
{
    uint32_t pixel;
    // Copies the four bytes, as a byte buffer may not be read through a uint32_t pointer. The
    // result has red in the lowest byte and alpha in the highest, which the transparency test
    // relies on.
    std::memcpy(&pixel, image.pixels.data() + (size_t{y} * image.width + x) * 4, 4);
    return pixel;
}

RgbaImage nearest(const RgbaImage& image, uint32_t n)
{
    // Whole-number division repeats each source pixel n times: at n = 3, columns 0 to 2 read
    // source column 0 and columns 3 to 5 read column 1.
    return picture(image.width * n, image.height * n, [&](uint32_t x, uint32_t y) { return pixelAt(image, x / n, y / n); });
}

uint64_t fnv1a(std::span<const uint8_t> bytes)
{
    // The 64-bit FNV-1a hash: each byte is mixed in by XOR before the multiplication, which wraps
    // at 64 bits. The order of the bytes counts, so moved pixels change the hash as changed ones
    // do.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
    return hash;
}

// With QM_DUMP_UPSCALE set, the enlargements are written as PAM files there to be looked at.
void dump(const RgbaImage& image, const std::string& name)
{
    const char* folder = std::getenv("QM_DUMP_UPSCALE");
    if (folder == nullptr) return;
    // The folder must exist already: fopen does not create it, and a file that cannot be opened is
    // passed over without failing the test. Binary mode keeps the pixel bytes from being
    // translated.
    FILE* file = std::fopen((std::string(folder) + "/" + name + ".pam").c_str(), "wb");
    if (file == nullptr) return;
    std::fprintf(file, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", image.width,
                 image.height);
    std::fwrite(image.pixels.data(), 1, image.pixels.size(), file);
    std::fclose(file);
}

struct FlatCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the picture
    // is made afresh for each factor.
    RgbaImage (*make)();
};

TEST(Upscale, PicturesWithoutDiagonalsEnlargeAsBlocks)
{
    // None of these shapes has a corner or slope to smooth, so the result must equal block
    // enlargement to the byte, alpha included. The single pixels also cover a picture with no
    // neighbours at all.
    const FlatCase cases[] = {
        {"one opaque pixel", [] { return picture(1, 1, [](uint32_t, uint32_t) { return kRed; }); }},
        {"one half-transparent pixel", [] { return picture(1, 1, [](uint32_t, uint32_t) { return rgba::pack(9, 200, 77, 128); }); }},
        {"one transparent pixel", [] { return picture(1, 1, [](uint32_t, uint32_t) { return kClear; }); }},
        {"vertical edge", [] { return picture(6, 5, [](uint32_t x, uint32_t) { return x < 3 ? kRed : kBlue; }); }},
        {"horizontal edge", [] { return picture(5, 6, [](uint32_t, uint32_t y) { return y < 2 ? kRed : kBlue; }); }},
        {"edge to transparency", [] { return picture(4, 4, [](uint32_t x, uint32_t) { return x < 2 ? kWhite : kClear; }); }},
        {"flat block", [] { return picture(3, 7, [](uint32_t, uint32_t) { return kBlue; }); }},
    };
    for (const FlatCase& row : cases) {
        for (uint32_t n = 1; n <= 4; ++n) {
            SCOPED_TRACE(::testing::Message() << row.name << " at " << n);
            const RgbaImage image = row.make();
            const auto scaled = upscale::xbr(image, n);
            // Stops here on failure, since the lines below read the result, and the sizes must
            // agree before the pixels are worth comparing.
            ASSERT_TRUE(scaled.ok());
            ASSERT_EQ(scaled->width, image.width * n);
            ASSERT_EQ(scaled->height, image.height * n);
            EXPECT_EQ(testing::pixelsOf(*scaled), testing::pixelsOf(nearest(image, n)));
        }
    }
}

struct GoldenCase {
    const char* name;
    uint32_t factor;
    uint64_t hash;
};

RgbaImage diagonalEdge()
{
    // Row 0 is all white, and each row below has one white pixel less, down to a single one in row
    // 7.
    return picture(8, 8, [](uint32_t x, uint32_t y) { return x + y < 8 ? kWhite : kBlack; });
}

RgbaImage checkerboard()
{
    return picture(6, 6, [](uint32_t x, uint32_t y) { return (x + y) % 2 == 0 ? kRed : kBlue; });
}

TEST(Upscale, DiagonalsAndCheckerboardsKeepTheirPinnedPixels)
{
    // A hash tells that some byte changed but not which. A deliberate change to the smoothing
    // needs new values here, best taken after looking at the dumped pictures.
    const GoldenCase cases[] = {
        {"diagonal", 2, 15797308540404338661ull},     {"diagonal", 3, 10844184700597118828ull},
        {"diagonal", 4, 10367663022581185500ull},     {"checkerboard", 2, 14460896540260796997ull},
        {"checkerboard", 3, 17879968856298243361ull}, {"checkerboard", 4, 17966614254084437913ull},
    };
    for (const GoldenCase& row : cases) {
        SCOPED_TRACE(::testing::Message() << row.name << " at " << row.factor);
        // Any name other than "diagonal" gets the checkerboard, so a row for a third picture needs
        // its own branch here.
        const RgbaImage image = std::string_view(row.name) == "diagonal" ? diagonalEdge() : checkerboard();
        const auto scaled = upscale::xbr(image, row.factor);
        ASSERT_TRUE(scaled.ok());
        // Written before the comparison, so the picture is there to look at when the hash does not
        // match.
        dump(*scaled, std::string(row.name) + std::to_string(row.factor));
        EXPECT_EQ(fnv1a(scaled->bytes()), row.hash);
    }
}

TEST(Upscale, TransparencySmoothsLikeAnyColour)
{
    // The same shape, once white on black and once white on nothing: the
    // rules see two colours either way, so the coverage of the second is the
    // grey of the first.
    const auto onBlack = picture(8, 8, [](uint32_t x, uint32_t y) { return x + y < 8 ? kWhite : kBlack; });
    const auto onNothing = picture(8, 8, [](uint32_t x, uint32_t y) { return x + y < 8 ? kWhite : kClear; });
    for (uint32_t n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const auto grey = upscale::xbr(onBlack, n);
        const auto covered = upscale::xbr(onNothing, n);
        ASSERT_TRUE(grey.ok() && covered.ok());
        // Without this check a plain block enlargement would pass the loop as well, having only
        // alphas of 0 and 255.
        bool blended = false;
        for (uint32_t y = 0; y < covered->height; ++y) {
            for (uint32_t x = 0; x < covered->width; ++x) {
                const uint32_t g = pixelAt(*grey, x, y);
                const uint32_t c = pixelAt(*covered, x, y);
                const uint32_t alpha = c >> 24;
                // White on black blends to a grey whose red byte equals the share of white, and
                // that share must be the alpha of the other picture.
                ASSERT_EQ(alpha, g & 0xFF) << x << "," << y;
                // The colour stays full white at partial coverage and is not darkened by the
                // alpha: a share of 128 gives 0x80FFFFFF. A pixel with no coverage is zero
                // throughout, its colour included.
                ASSERT_EQ(c, alpha == 0 ? 0 : (alpha << 24 | 0xFFFFFF)) << x << "," << y;
                blended = blended || (alpha != 0 && alpha != 255);
            }
        }
        EXPECT_TRUE(blended);
    }
}

TEST(Upscale, PixelsThatDoNotCoverThePictureAreRefused)
{
    RgbaImage image;
    // A 3 × 3 picture needs 36 bytes, but only the sizes are set and no pixels are supplied; xbr
    // has to notice this before reading.
    image.width = 3;
    image.height = 3;
    EXPECT_EQ(upscale::xbr(image, 2).error(), Error::OutOfMemory);
}

// The factor of one test, put back afterwards.
class ScopedFactor {
public:
    // The old factor is saved in the initialiser, which runs before the body sets the new one.
    explicit ScopedFactor(uint32_t n) : saved_(upscale::factor()) { upscale::setFactor(n); }
    ~ScopedFactor() { upscale::setFactor(saved_); }

private:
    uint32_t saved_;
};

class UpscaleTexture : public testing::RendererTest {
protected:
    TextureSet setOf(const RgbaImage& image, bool keepPixels = true)
    {
        TextureSet set;
        // Set before the image is added, so that it already holds when addImage takes the pixels.
        // Without kept pixels there is nothing to enlarge from later.
        set.keepPixels = keepPixels;
        EXPECT_TRUE(set.addImage(renderer(), image).ok());
        return set;
    }
    // Releases the textures while the renderer is still there. The table test has emptied the set
    // by then, so deinit must also accept a set that is already empty.
    void TearDown() override { set.deinit(); }

    TextureSet set;
};

TEST_F(UpscaleTexture, PlainTextureWhenNothingIsEnlarged)
{
    struct Row {
        const char* name;
        uint32_t factor;
        bool keepPixels;
        size_t frame;
        // Tells the two refusals apart: a frame that exists falls back to its own texture, a frame
        // past the end gives a null pointer. The scale is 1 in both.
        bool plain;  // else none at all
    };
    const Row rows[] = {
        {"factor 1", 1, true, 0, true},
        {"factor 0", 0, true, 0, true},
        {"pixels not kept", 3, false, 0, true},
        {"frame past the set", 2, true, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        set = setOf(diagonalEdge(), row.keepPixels);
        // Lives for one round of the loop, so the next row starts from the original factor.
        const ScopedFactor factor(row.factor);
        const upscale::Scaled scaled = upscale::texture(set, renderer(), row.frame);
        EXPECT_EQ(scaled.texture, row.plain ? &set.textures[0] : nullptr);
        EXPECT_EQ(scaled.scale, 1.0f);
        for (const auto& aux : set.auxTextures) EXPECT_FALSE(aux.has_value());
        set.deinit();
    }
}

TEST_F(UpscaleTexture, EnlargementIsMadeOncePerFactor)
{
    const RgbaImage image = diagonalEdge();
    set = setOf(image);
    {
        // The inner scope puts the factor back before the second half of the test sets 3.
        const ScopedFactor factor(2);
        const upscale::Scaled first = upscale::texture(set, renderer(), 0);
        ASSERT_NE(first.texture, nullptr);
        EXPECT_NE(first.texture, &set.textures[0]);
        EXPECT_EQ(first.scale, 2.0f);
        EXPECT_EQ(first.texture->width(), 16);
        // The same address on the second call means the first enlargement was reused and not made
        // again.
        EXPECT_EQ(upscale::texture(set, renderer(), 0).texture, first.texture);
        auto expected = upscale::xbr(image, 2);
        ASSERT_TRUE(expected.ok());
        // The slot has the index of the frame, and its pixels, read back from the renderer, must
        // be those xbr gives directly.
        EXPECT_EQ(testing::readBack(renderer(), *set.auxTextures[0]), testing::pixelsOf(*expected));
    }
    const ScopedFactor factor(3);
    const upscale::Scaled rebuilt = upscale::texture(set, renderer(), 0);
    ASSERT_NE(rebuilt.texture, nullptr);
    EXPECT_EQ(rebuilt.scale, 3.0f);
    EXPECT_EQ(rebuilt.texture->width(), 24);
    // The flag records the factor the slot was made for. A factor that differs from it, here 3
    // after 2, has the enlargement made anew: 8 × 3 = 24 wide.
    EXPECT_EQ(set.auxFlags[0], 3);
}

TEST_F(UpscaleTexture, EnlargementCarriesTheTint)
{
    set = setOf(checkerboard());
    platform::Texture& plain = set.textures[0];
    ASSERT_TRUE(plain.setColourMod(1.0f, 0.5f, 0.25f).ok());
    ASSERT_TRUE(plain.setAlphaMod(0.5f).ok());
    ASSERT_TRUE(plain.setBlendMode(platform::BlendMode::Additive).ok());
    const ScopedFactor factor(4);
    const upscale::Scaled scaled = upscale::texture(set, renderer(), 0);
    // If the plain texture came back, the checks below would pass without testing anything.
    ASSERT_NE(scaled.texture, &plain);
    const platform::FColour mod = scaled.texture->colourMod();
    EXPECT_NEAR(mod.r, 1.0f, 1.0f / 255);
    // The tolerance is one step of 8 bits, because 0.5 × 255 = 127.5 falls between two steps.
    EXPECT_NEAR(mod.g, 0.5f, 1.0f / 255);
    EXPECT_NEAR(mod.b, 0.25f, 1.0f / 255);
    EXPECT_NEAR(mod.a, 0.5f, 1.0f / 255);
    EXPECT_EQ(scaled.texture->blendMode(), platform::BlendMode::Additive);
}

TEST_F(UpscaleTexture, PictureTooWideForTheFactorStaysPlain)
{
    // One pixel past half the largest side: the picture itself fits, twice it does not.
    const auto wide = static_cast<uint32_t>(renderer().maxTextureSide() / 2 + 1);
    set = setOf(picture(wide, 1, [](uint32_t x, uint32_t) { return x % 2 ? kRed : kBlue; }));
    const ScopedFactor factor(2);
    // The second call meets the answer kept by the first and must give the same plain texture.
    for (int call = 0; call < 2; ++call) {
        const upscale::Scaled scaled = upscale::texture(set, renderer(), 0);
        EXPECT_EQ(scaled.texture, &set.textures[0]);
        EXPECT_EQ(scaled.scale, 1.0f);
        EXPECT_EQ(set.auxFlags[0], 2);  // the answer is kept for the factor
        EXPECT_FALSE(set.auxTextures[0].has_value());
    }
}

} // namespace
} // namespace qm
