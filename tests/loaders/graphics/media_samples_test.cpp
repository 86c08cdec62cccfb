// The sample game's pictures, fonts and models decode with the readers.
#include "fixtures/sample_archives.h"
#include "loaders/graphics/bitmap_font.h"
#include "loaders/graphics/font_metrics.h"
#include "loaders/graphics/model.h"
#include "loaders/graphics/sprite.h"
#include "loaders/graphics/tex3df.h"
#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Looks files up by archive and exact entry name in the sample archives and feeds their bytes to
// the sprite, font, texture, model and effect list readers. The lookup gives back a pointer into
// the caller's archives, or null when the archive or the entry is missing. The test turns a null
// into a reported failure and an empty span, so later readers still run. Since the spans only
// refer to the archives' bytes, the archives must stay alive until the last check.
const std::vector<uint8_t>* entry(const fixtures::SampleArchives& archives, const std::string& archive,
                                  std::string_view name)
{
    const auto found = archives.find(archive);
    if (found == archives.end()) return nullptr;
    for (const fixtures::ArchiveFile& file : found->second)
        if (file.name == name) return &file.bytes;
    return nullptr;
}

TEST(MediaSamples, SpritesFontsTexturesAndModelDecode)
{
    const fixtures::SampleArchives archives = fixtures::sampleArchives();
    const auto bytes = [&](const std::string& archive, std::string_view name) {
        const std::vector<uint8_t>* found = entry(archives, archive, name);
        // EXPECT is needed here: a fatal ASSERT contains a plain return, which does not compile in
        // a lambda that returns a span.
        EXPECT_NE(found, nullptr) << archive << ": " << name;
        return found ? std::span<const uint8_t>(*found) : std::span<const uint8_t>();
    };

    const std::pair<const char*, const char*> sprites[] = {
        {"common/sprite.dat", "game_box.spr"},   {"common/sprite.dat", "mouse.spr"},
        {"common/sprite.dat", "dialog_box.spr"}, {"common/sprite.dat", "fonts.spr"},
        {"common/other.dat", "pila.spr"},        {"L01/sprite.dat", "door.spr"},
    };
    for (const auto& [archive, name] : sprites) {
        auto frames = spr1::decodeFrames(bytes(archive, name));
        EXPECT_TRUE(frames.ok()) << name << ": " << frames.error();
    }

    for (const char* name : {"03_small_1.fnt", "04_system_1.fnt", "02_dialog_1.fnt"}) {
        auto font = BitmapFont::parse(bytes("common/other.dat", name));
        // Fatal, because the next line dereferences the font; a failure here ends the whole test,
        // so the textures and the model are not tried either.
        ASSERT_TRUE(font.ok()) << name;
        EXPECT_TRUE(font->glyphs['A'].present) << name;
    }
    auto merged = fonts::mergeVariant(bytes("common/other.dat", "03_small_1.fnt"),
                                      bytes("common/other.dat", "03_small_2_pl.fnt"));
    EXPECT_TRUE(merged.ok());
    EXPECT_TRUE(fonts::parseMetrics(bytes("common/other.dat", "3d_menu.fnt")).ok());

    for (const char* name : {"gfx_3d\\textures\\3d_menu.3df", "gfx_3d\\textures\\knight.3df",
                             "gfx_3d\\textures\\fire.3df", "gfx_3d\\textures\\spark.3df"}) {
        auto levels = tex3df::decodeMips(bytes("common/other.dat", name));
        EXPECT_TRUE(levels.ok()) << name;
    }

    auto knight = model::decode(bytes("common/other.dat", "gfx_3d\\knight.msh"),
                                bytes("common/other.dat", "gfx_3d\\knight.ani"),
                                bytes("common/other.dat", "gfx_3d\\knight.bfr"));
    ASSERT_TRUE(knight.ok()) << knight.error();
    EXPECT_EQ(knight->textureName, "knight.3df");
    EXPECT_EQ(knight->animations.size(), 2u);

    const std::span<const uint8_t> dsc = bytes("common/other.dat", "gfx_3d\\effects\\fire\\fire.dsc");
    // The text is a view over the archive bytes with an explicit length, so it needs no closing
    // zero, and archives outlives the list.
    const DscList list = model::parseDsc(std::string_view(reinterpret_cast<const char*>(dsc.data()), dsc.size()));
    EXPECT_EQ(list.names, (std::vector<std::string_view>{"fire.3df", "spark.3df"}));
    EXPECT_EQ(list.blend, DscBlend::Additive);
}

} // namespace
} // namespace qm
