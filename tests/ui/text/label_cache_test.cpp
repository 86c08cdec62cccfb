// Cached labels: one texture per text, colour, font and mode, the least
// recently drawn giving way, the pointer label's placement, and a label
// larger than any texture cut to the part that fits.
#include "ui/text/label_cache.h"

#include "text_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace qm::ui {
namespace {

using textTests::Rgb;
using textTests::SolidFont;

// The pixel checks below spell this colour out as Rgb{177, 177, 149}, so the two must change
// together.
constexpr TextColour kLabelInk{177, 177, 149};

// Gives each test a label cache of its own, held in a local UiRuntime, and looks straight into its
// slots. Within one test the cache lives on from case to case, so tests that count slots empty
// them first.
class LabelCacheTest : public textTests::TextCanvas {
protected:
    void TearDown() override
    {
        // The cached textures are released before the canvas they were made with is torn down,
        // hence the base class comes last.
        for (CachedTextureSlot& slot : runtime.labels.slots) slot = CachedTextureSlot{};
        TextCanvas::TearDown();
    }

    size_t filled() const
    {
        return static_cast<size_t>(std::ranges::count_if(runtime.labels.slots, [](const CachedTextureSlot& slot) {
            return slot.present;
        }));
    }
    // Reads the slots themselves and not the index, so a test can compare what is stored with what
    // findCachedText reports.
    bool holds(uint64_t key) const
    {
        return std::ranges::any_of(runtime.labels.slots,
                                   [&](const CachedTextureSlot& slot) { return slot.present && slot.key == key; });
    }
    // Draws at a fixed place, not centred. The place has no part in the key, so the text, font,
    // colour and shadow decide whether a slot is shared.
    Status text(const LabelFont& font, std::string_view line, TextColour colour = kLabelInk, bool shadowed = false)
    {
        return drawCachedText(labelCacheOf(runtime), renderer(), font, line, colour, {10.0f, 10.0f, false, shadowed});
    }

    // Digits 5 × 8 and "w" 11 × 8 (10 wide each), line height 8.
    SolidFont font = SolidFont::make({{'0', {5, 8}}, {'1', {5, 8}}, {'2', {5, 8}}, {'3', {5, 8}}, {'4', {5, 8}},
                                      {'5', {5, 8}}, {'6', {5, 8}}, {'7', {5, 8}}, {'8', {5, 8}}, {'9', {5, 8}},
                                      {'w', {11, 8}}});
    UiRuntime runtime;
};

TEST_F(LabelCacheTest, SlotsPerTextColourAndMode)
{
    // The defaults make up the plain label, so a row in the table names little more than what sets
    // its second draw apart.
    struct Draw {
        std::string_view line;
        TextColour colour = kLabelInk;
        bool shadowed = false;
        FontRole role = FontRole::Label;
        // When false the draw gets a null font, which must succeed without taking a slot.
        bool loaded = true;
    };
    const struct {
        const char* what;
        std::vector<Draw> draws;
        size_t slots;
    } cases[] = {
        {"one text drawn twice takes one slot", {{"12"}, {"12"}}, 1},
        {"two colours take two slots", {{"12"}, {"12", {255, 0, 0}}}, 2},
        {"shadowed and plain take two", {{"12"}, {"12", kLabelInk, true}}, 2},
        {"two font roles take two", {{"12"}, {"12", kLabelInk, false, FontRole::AlternativeLabel}}, 2},
        {"an empty text is cached too", {{""}}, 1},
        {"no font draws and keeps nothing", {{"12", kLabelInk, false, FontRole::Label, false}}, 0},
    };
    for (const auto& c : cases) {
        // Emptied before each case, so the count is that of this case's draws alone.
        for (CachedTextureSlot& slot : runtime.labels.slots) slot = CachedTextureSlot{};
        for (const Draw& d : c.draws) {
            const LabelFont drawn{d.loaded ? &font.font : nullptr, d.role};
            ASSERT_TRUE(text(drawn, d.line, d.colour, d.shadowed).ok()) << c.what;
        }
        EXPECT_EQ(filled(), c.slots) << c.what;
    }
    const LabelFont label{&font.font, FontRole::Label};
    for (CachedTextureSlot& slot : runtime.labels.slots) slot = CachedTextureSlot{};
    const textTests::Picture empty = draw([&] { ASSERT_TRUE(text(label, "").ok()); });
    EXPECT_FALSE(empty.inked());
    ASSERT_EQ(filled(), 1u);
    // An empty text still gets a texture with a real size: the height is at least 10, two more
    // than the line height of 8.
    EXPECT_GE(runtime.labels.slots[0].texture->width(), 2);
    EXPECT_GE(runtime.labels.slots[0].texture->height(), 10);
}

TEST_F(LabelCacheTest, TheLeastRecentlyDrawnGoes)
{
    const LabelFont label{&font.font, FontRole::Label};
    const uint64_t first = cachedTextKey("0", kLabelInk, label, false);
    const uint64_t everyFrame = cachedTextKey("w", kLabelInk, label, false);
    // The cache has 96 slots. After "94" and its "w" they are full with 95 numbers and the "w".
    // Drawing "95" then needs a slot, and "0" is the oldest, since the "w" was drawn again a
    // moment before.
    for (int n = 0; n < 96; ++n) {
        ASSERT_TRUE(text(label, std::to_string(n)).ok());
        ASSERT_TRUE(text(label, "w").ok());
    }
    EXPECT_EQ(filled(), 96u);
    EXPECT_FALSE(holds(first)) << "the 96 distinct texts and the one drawn every frame make 97";
    EXPECT_TRUE(holds(everyFrame));
    EXPECT_TRUE(holds(cachedTextKey("95", kLabelInk, label, false)));
    // Two draws in each of 96 rounds: a draw that finds its label counts as a use just as one that
    // makes it.
    EXPECT_EQ(runtime.labels.index.uses, 192u);
}

// Far more labels than slots, so slots are taken over again and again. Index entries left behind
// by replaced labels must neither be found nor hide the ones that are still there.
TEST_F(LabelCacheTest, LongRunsFindExactlyTheLastTexts)
{
    const LabelFont label{&font.font, FontRole::Label};
    for (int n = 0; n < 700; ++n) ASSERT_TRUE(text(label, std::to_string(n)).ok());
    for (int n = 0; n < 700; ++n) {
        // 700 − 96 = 604, so "603" must be gone and "604" still be found.
        const bool kept = n >= 700 - 96;
        EXPECT_EQ(findCachedText(labelCacheOf(runtime), label, std::to_string(n), kLabelInk, false) != nullptr, kept)
            << n;
    }
    EXPECT_EQ(filled(), 96u);
    // Slots cleared elsewhere (as the game's unload does) are found no more,
    // and fill again one by one.
    for (CachedTextureSlot& slot : runtime.labels.slots) slot = CachedTextureSlot{};
    // The slots were emptied without telling the index, so a lookup has to check the slot itself
    // before it trusts an entry.
    EXPECT_EQ(findCachedText(labelCacheOf(runtime), label, "699", kLabelInk, false), nullptr);
    ASSERT_TRUE(text(label, "699").ok());
    // The second draw must find what the first one stored; if it did not, two slots would be
    // filled.
    ASSERT_TRUE(text(label, "699").ok());
    EXPECT_EQ(filled(), 1u);
    EXPECT_NE(findCachedText(labelCacheOf(runtime), label, "699", kLabelInk, false), nullptr);
}

// The published test vectors of Wyhash (final version 4), through every
// length path: empty, 1 to 3, 4 to 16, 17 to 48 and past 48 bytes.
// Labels found again without their keys being hashed are still told apart
// by every byte of the text, the colour, the mode and the whole font.
TEST_F(LabelCacheTest, ALabelFoundAgainIsTheSameLabel)
{
    const LabelFont label{&font.font, FontRole::Label};
    SolidFont taller = SolidFont::make({{'1', {5, 8}}, {'2', {5, 8}}});
    // The two line heights agree in their low 16 bits, 8 and 65544, so a comparison that kept just
    // those bits would take one font for the other.
    taller.font.lineHeight = font.font.lineHeight + 65536;
    const LabelFont tallerLabel{&taller.font, FontRole::Label};
    // 17 bytes, one more than 16, to go past the length up to which recent labels are kept for the
    // quick lookup.
    const std::string longText(17, '1');
    for (const std::string_view line : {std::string_view("12"), std::string_view("1221"), std::string_view("12121212"),
                                        std::string_view("121212121"), std::string_view(longText)})
        ASSERT_TRUE(text(label, line).ok());
    const LabelCache cache = labelCacheOf(runtime);
    // The rows that must not be found differ from a drawn label in one respect: two bytes swapped,
    // blue lower by one, the shadow, the role or the line height. For the nine byte text the first
    // seven bytes agree, so the comparison has to reach the end.
    const struct {
        const char* what;
        LabelFont font;
        std::string_view line;
        TextColour colour;
        bool shadowed;
        bool found;
    } cases[] = {
        {"the text drawn", label, "12", kLabelInk, false, true},
        {"its bytes turned round", label, "21", kLabelInk, false, false},
        {"four bytes", label, "1221", kLabelInk, false, true},
        {"four others", label, "1212", kLabelInk, false, false},
        {"nine bytes", label, "121212121", kLabelInk, false, true},
        {"nine others", label, "121212112", kLabelInk, false, false},
        {"a text past the recent labels' length", label, longText, kLabelInk, false, true},
        {"another colour", label, "12", {177, 177, 148}, false, false},
        {"shadowed", label, "12", kLabelInk, true, false},
        {"another font role", {&font.font, FontRole::AlternativeLabel}, "12", kLabelInk, false, false},
        {"a line height past 16 bits", tallerLabel, "12", kLabelInk, false, false},
    };
    // The second round repeats the lookups after the first has made its hits and misses, so an
    // earlier lookup must not change the answer to a later one.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
            EXPECT_EQ(findCachedText(cache, c.font, c.line, c.colour, c.shadowed) != nullptr, c.found)
                << c.what << ", round " << round;
}

TEST(LabelKey, WyhashKnownAnswers)
{
    // The seed goes up by one with each row, so the seed's part in the hash is tested along with
    // the input's length.
    const struct {
        uint64_t seed;
        uint64_t hash;
        std::string_view input;
    } cases[] = {
        {0, 0x0409638ee2bde459ull, ""},
        {1, 0xa8412d091b5fe0a9ull, "a"},
        {2, 0x32dd92e4b2915153ull, "abc"},
        {3, 0x8619124089a3a16bull, "message digest"},
        {4, 0x7a43afb61d7f5f40ull, "abcdefghijklmnopqrstuvwxyz"},
        {5, 0xff42329b90e50d58ull, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"},
        {6, 0xc39cab13b115aad3ull,
         "12345678901234567890123456789012345678901234567890123456789012345678901234567890"},
    };
    for (const auto& c : cases) {
        // The span covers the characters alone, without the literal's closing zero, which would
        // change the hash.
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size());
        EXPECT_EQ(wyhash(bytes, c.seed), c.hash) << c.input;
    }
}

TEST_F(LabelCacheTest, KeysKnowTheFontByRoleAndLineHeight)
{
    // Same role and same digit, but 12 high instead of 8, so the line height is what has to change
    // the key.
    SolidFont taller = SolidFont::make({{'1', {5, 12}}});
    const LabelFont label{&font.font, FontRole::Label};
    EXPECT_EQ(cachedTextKey("1", kLabelInk, label, false), cachedTextKey("1", kLabelInk, label, false));
    EXPECT_NE(cachedTextKey("1", kLabelInk, label, false),
              cachedTextKey("1", kLabelInk, LabelFont{&taller.font, FontRole::Label}, false));
    // A hover label with an empty second part must not share a slot with the plain label of the
    // same text, as they are different pictures.
    EXPECT_NE(cachedTextKey("1", kLabelInk, label, false), hoverLabelKey("1", "", kLabelInk, label));
    // Both pairs join to "abc", so the key has to record where the first part ends.
    EXPECT_NE(hoverLabelKey("ab", "c", kLabelInk, label), hoverLabelKey("a", "bc", kLabelInk, label));
    // A copy of the font at another address is the same font.
    SolidFont copy = SolidFont::make({{'0', {5, 8}}});
    // The copy even lacks the glyph "1": the role and the line height are what the key takes from
    // a font. Two fonts that agree in both therefore share their labels, and need different roles
    // if their pictures differ.
    EXPECT_EQ(cachedTextKey("1", kLabelInk, LabelFont{&copy.font, FontRole::Label}, false),
              cachedTextKey("1", kLabelInk, label, false));
}

// The key is the hash of the text's bytes joined with the colour, the role
// and line height (64 bits each) and the shadow flag, for every text length
// and every way the text and the rest meet inside the hash's words.
TEST_F(LabelCacheTest, TextKeysHashTheJoinedBytes)
{
    // The last entry has no font at all; its line height goes into the key as 0.
    const LabelFont fonts[] = {{&font.font, FontRole::Label}, {&font.font, FontRole::AlternativeLabel}, {nullptr}};
    const std::string letters = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ~!@#$%^&*()";
    // Colour, role, line height and flag add 3 + 8 + 8 + 1 = 20 bytes, so the hash sees inputs of
    // 20 to 90 bytes.
    for (size_t length = 0; length <= 70; ++length) {
        for (const LabelFont& label : fonts) {
            for (const bool shadowed : {false, true}) {
                // The start shifts with the length so that texts do not all begin alike. The 73
                // letters just suffice: length 69 starts at 4 and ends at 73. With longer lengths
                // substr would quietly return a shorter text.
                const std::string text = letters.substr(length % 5, length);
                const TextColour colour{static_cast<uint8_t>(length), 0xC3, static_cast<uint8_t>(255 - length)};
                std::vector<uint8_t> joined(text.begin(), text.end());
                joined.insert(joined.end(), colour.begin(), colour.end());
                const uint64_t role = static_cast<uint64_t>(label.role);
                const uint64_t lineHeight = label.font != nullptr ? label.font->lineHeight : 0;
                // The words go in low byte first whatever the machine's own byte order, so the
                // expected bytes are fixed.
                for (const uint64_t word : {role, lineHeight})
                    for (int byte = 0; byte < 8; ++byte) joined.push_back(static_cast<uint8_t>(word >> (8 * byte)));
                joined.push_back(shadowed ? 1 : 0);
                // The text key uses the seed 2; changing it, or the order of the joined parts,
                // changes every key.
                EXPECT_EQ(cachedTextKey(text, colour, label, shadowed), wyhash(joined, 2))
                    << "length " << length << " role " << role << " shadowed " << shadowed;
            }
        }
    }
}

// A new label taking the slot of one of its size draws its own picture, and
// the texture of the label it replaces goes.
TEST_F(LabelCacheTest, ALabelTakingOverASlotOfItsSizeDrawsItsOwnPicture)
{
    const LabelFont label{&font.font, FontRole::Label};
    // Fills the 96 slots with "10" to "105", which leaves "10" as the oldest.
    for (int n = 10; n < 106; ++n) ASSERT_TRUE(text(label, std::to_string(n)).ok());
    const size_t live = renderer().liveTextures();
    const TextColour red{255, 0, 0};
    // "77" is in the cache already, but in the other colour, so the red one is a new label and
    // takes the slot of "10".
    const textTests::Picture picture = draw([&] { ASSERT_TRUE(text(label, "77", red).ok()); });
    // One label came and one went. A count one higher would mean that the replaced texture was
    // kept alive.
    EXPECT_EQ(renderer().liveTextures(), live);
    EXPECT_FALSE(holds(cachedTextKey("10", kLabelInk, label, false)));
    EXPECT_TRUE(holds(cachedTextKey("77", red, label, false)));
    // A digit is 5 wide and the next one starts 4 further on, so two digits ink 4 + 5 = 9 columns.
    EXPECT_EQ(picture.inked(Rgb{255, 0, 0}), (platform::Rect{10, 10, 9, 8}));
    EXPECT_FALSE(picture.inked(Rgb{177, 177, 149}));
}

// A new label takes over the texture of the one it replaces when that holds
// it and is at most twice its size; either way it is drawn exactly as in a
// cache of its own, at whole and fractional rows, with nothing of the label
// it replaced.
TEST_F(LabelCacheTest, ALabelTakingOverAnotherSizeDrawsOnlyItsOwnPicture)
{
    const LabelFont label{&font.font, FontRole::Label};
    const TextColour red{255, 0, 0};
    const struct {
        const char* what;
        std::string_view replaced;
        std::string_view line;
        // Whether the new label keeps the old texture or gets one of its own; the picture has to
        // be the same either way.
        bool takenOver;
    } cases[] = {
        {"a wider texture", "wwww", "1", true},
        {"a texture more than twice as wide", "wwwwwwwwww", "1", false},
        {"a narrower texture", "1", "wwww", false},
    };
    // The label at whole and fractional rows, side by side.
    const auto drawLabel = [&](UiRuntime& cacheOf, std::string_view line) {
        const float rows[] = {10.0f, 10.25f, 10.5f, 10.75f};
        for (size_t n = 0; n < std::size(rows); ++n) {
            const CachedTextPlace place{10.0f + 150.0f * static_cast<float>(n), rows[n], false, true};
            ASSERT_TRUE(drawCachedText(labelCacheOf(cacheOf), renderer(), label, line, red, place).ok());
        }
    };
    for (const auto& c : cases) {
        // A cache with nothing to take over gives the picture to compare with.
        UiRuntime own;
        const textTests::Picture alone = draw([&] { drawLabel(own, c.line); });
        // The reference labels are released here so that they do not count among the live textures
        // below.
        for (CachedTextureSlot& slot : own.labels.slots) slot = CachedTextureSlot{};
        for (CachedTextureSlot& slot : runtime.labels.slots) slot = CachedTextureSlot{};
        // The same text in 96 greens, 100 to 195, makes 96 labels of one size. The slots fill in
        // order, so slot 0 holds the oldest, the one to be replaced.
        for (uint8_t n = 0; n < 96; ++n)
            ASSERT_TRUE(text(label, c.replaced, {0, static_cast<uint8_t>(100 + n), 0}, true).ok());
        // The state's address stands for the texture: it stays the same when the texture is
        // redrawn and changes when another takes its place.
        const platform::Texture::State* oldest = &runtime.labels.slots[0].texture->state();
        const size_t live = renderer().liveTextures();
        const textTests::Picture shown = draw([&] { drawLabel(runtime, c.line); });
        EXPECT_EQ(renderer().liveTextures(), live) << c.what;
        EXPECT_TRUE(holds(cachedTextKey(c.line, red, label, true))) << c.what;
        EXPECT_EQ(&runtime.labels.slots[0].texture->state() == oldest, c.takenOver) << c.what;
        // Without this, two blank pictures would pass the comparison that follows.
        EXPECT_TRUE(alone.inked(Rgb{255, 0, 0})) << c.what;
        // Compared as a plain truth value, so a difference does not print two whole pictures.
        EXPECT_TRUE(shown.read.rgba == alone.read.rgba) << c.what;
    }
}

TEST_F(LabelCacheTest, PlacesOfTheCachedText)
{
    const LabelFont label{&font.font, FontRole::Label};
    const struct {
        const char* what;
        CachedTextPlace place;
        platform::Rect inked;
    } cases[] = {
        {"left at x", {100.0f, 50.0f, false, false}, {100, 50, 9, 8}},
        {"centred on x less half the width", {100.0f, 50.0f, true, false}, {96, 50, 9, 8}},
        {"to the nearest pixel", {100.6f, 50.0f, false, false}, {101, 50, 9, 8}},
        {"with the shadow one further", {100.0f, 50.0f, false, true}, {100, 50, 10, 9}},
    };
    for (const auto& c : cases) {
        // The two digits count as 8 wide for centring, 4 for each, so x = 100 − 4 = 96 although 9
        // columns are inked. The shadow adds one column and one row.
        const textTests::Picture shown = draw([&] {
            ASSERT_TRUE(drawCachedText(labelCacheOf(runtime), renderer(), label, "12", kLabelInk, c.place).ok());
        });
        EXPECT_EQ(shown.inked(), c.inked) << c.what;
        EXPECT_EQ(shown.at(c.inked.x, c.inked.y), (Rgb{177, 177, 149})) << c.what;
    }
}

TEST_F(LabelCacheTest, ThePointerLabelKeepsInsideTheFrame)
{
    // "w" × 10 is 100 wide.
    const LabelFont label{&font.font, FontRole::Label};
    const std::string name(10, 'w');
    const struct {
        const char* what;
        float x, y;
        int left, top;
    } cases[] = {
        {"40 right of and 20 below the pointer", 100.0f, 100.0f, 140, 120},
        {"kept left of 638 by the name's width", 630.0f, 100.0f, 538, 120},
        {"kept at 470 at the bottom", 100.0f, 470.0f, 140, 470},
        {"a pointer x that is no number", std::nanf(""), 100.0f, 538, 120},
    };
    // The label starts at pointer + (40, 20). Its left is held to 638 − 100 = 538 at most, so from
    // 630 it moves back from 670, and a pointer x that is not a number ends up at that limit. The
    // top is held to 470, so 490 becomes 470.
    for (const auto& c : cases) {
        const textTests::Picture shown = draw([&] {
            ASSERT_TRUE(
                drawHoverLabel(labelCacheOf(runtime), renderer(), label, name, "7", {0, 255, 0}, c.x, c.y).ok());
        });
        const std::optional<platform::Rect> inked = shown.inked();
        ASSERT_TRUE(inked.has_value()) << c.what;
        EXPECT_EQ(inked->x, c.left) << c.what;
        EXPECT_EQ(inked->y, c.top) << c.what;
        EXPECT_EQ(shown.at(c.left, c.top), (Rgb{255, 255, 255})) << c.what;
        // The second part follows the 100 wide name and does not count towards the limit. At 538
        // it would reach 642, past the 640 wide frame, so its colour is checked just where it
        // fits.
        if (c.left + 104 < 640) {
            EXPECT_EQ(shown.at(c.left + 101, c.top), (Rgb{0, 255, 0})) << c.what;
        }
    }
    // The pointer's position is not in the key, so the four cases share one label.
    EXPECT_EQ(filled(), 1u);
}

TEST_F(LabelCacheTest, ALabelPastTheLargestTextureIsCutToIt)
{
    const LabelFont label{&font.font, FontRole::Label};
    const int side = renderer().maxTextureSide();
    ASSERT_GT(side, 0);
    // At 10 a letter this is more than 90 pixels wider than the largest texture.
    const std::string wide(static_cast<size_t>(side) / 10 + 10, 'w');
    const textTests::Picture shown = draw([&] {
        const CachedTextPlace corner{0.0f, 0.0f, false, false};
        ASSERT_TRUE(drawCachedText(labelCacheOf(runtime), renderer(), label, wide, kLabelInk, corner).ok());
    });
    // The cut label still covers the frame's full width.
    EXPECT_EQ(shown.inked(), (platform::Rect{0, 0, 640, 8}));
    ASSERT_EQ(filled(), 1u);
    // The texture is as wide as the renderer allows and no wider; asking for the text's full width
    // would have failed.
    EXPECT_EQ(runtime.labels.slots[0].texture->width(), side);
    EXPECT_GE(runtime.labels.slots[0].texture->height(), 10);
}

} // namespace
} // namespace qm::ui
