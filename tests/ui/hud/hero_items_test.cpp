// The hand slot and the quick list drawn and read back with solid-frame
// sprites: icons centred in their boxes, the marks by the weapon's state,
// the numbers, the scroll clamp and the thumb.
#include "ui/hud/hero_items.h"

#include "ui/text/text_canvas.h"

#include "solid_colours.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui::hud {
namespace {

using textTests::Rgb;
using textTests::rgbOf;
using namespace solid;

// Draws the weapon slot and the quick list with solid images, so that every picture can be found
// by its colour and its box compared exactly. Both take their marks from the same HUD set, but the
// slot draws its number through the label cache, while the list writes counts into a text layer
// backed by a pixel buffer. drawQuickList also changes its state: it writes the clamped scroll
// back, which is why the tests read the state after drawing.
class HeroItems : public textTests::TextCanvas {
protected:
    // 47 grey 1 × 1 frames but: 1 bare hands 20 × 10 yellow, 43 red 6 × 6,
    // 44 green 6 × 6, 45 blue 6 × 6, 46 white 6 × 6.
    TextureSet& hudSet()
    {
        // Every other image is a single grey pixel, so using a wrong index gives a wrong colour or
        // size. There are 47 because the highest mark used is number 46.
        std::vector<fixtures::SolidFrame> frames(47, fixtures::SolidFrame{1, 1, kGrey});
        frames[1] = {20, 10, kYellow};
        frames[43] = {6, 6, kRed};
        frames[44] = {6, 6, kGreen};
        frames[45] = {6, 6, kBlue};
        frames[46] = {6, 6, kWhite};
        Result<TextureSet> set = TextureSet::load(renderer(), "hud.spr", fixtures::solidSpriteFile(frames), true);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(set.ok());
        // The fixture keeps the set, so the returned reference stays usable after the local result
        // is gone.
        sets_.push_back(std::move(set).value());
        return sets_.back();
    }
    UiRuntime runtime_;
};

TEST_F(HeroItems, HandSlotMarks)
{
    TextureSet& hud = hudSet();
    // The icon: 0 grey, 1 an opaque 30 × 20 white-ish picture.
    TextureSet& icon = solidSet({{2, 2, kGrey}, {30, 20, 0x7BEF}}, true);
    // Only the digits of 2 and 17 are needed.
    const textTests::SolidFont digits = textTests::SolidFont::make({{'1', {3, 5}}, {'7', {3, 5}}, {'2', {3, 5}}});
    const LabelFont font{&digits.font, FontRole::Label};
    const Rgb iconColour = rgbOf(0x7BEF);
    // A case lists just the pictures it checks, and an empty list means that nothing may be drawn.
    // The icon and the bare hands share the centre (119, 444): 104 + 15 and 109 + 10 across, 434 +
    // 10 and 439 + 5 down. Ammunition arrives already added up, as 17.
    const struct {
        const char* what;
        HandSlot hand;
        std::vector<std::pair<Rgb, platform::Rect>> pictures;
        bool number;
    } cases[] = {
        {"a weapon ready to fire", {true, &icon, Readiness::Ready, 0, true, false},
         {{rgbOf(kWhite), {88, 451, 6, 6}}, {iconColour, {104, 434, 30, 20}}}, false},
        {"recharging: its mark and number", {true, &icon, Readiness::Recharging, 2, true, false},
         {{rgbOf(kBlue), {88, 451, 6, 6}}}, true},
        {"ammunition 12 and 5 make 17", {true, &icon, Readiness::Ammunition, 17, true, false},
         {{rgbOf(kGreen), {88, 451, 6, 6}}}, true},
        {"unusable", {true, &icon, Readiness::None, 0, false, false}, {{rgbOf(kRed), {84, 420, 6, 6}}}, false},
        {"bare hands in a battle", {false, nullptr, Readiness::None, 0, true, true},
         {{rgbOf(kYellow), {109, 439, 20, 10}}}, false},
        {"no item outside a battle", {false, nullptr, Readiness::None, 0, true, false}, {}, false},
    };
    for (const auto& c : cases) {
        const textTests::Picture shown = draw([&] {
            ASSERT_TRUE(drawHandSlot(c.hand, hud, renderer(), labelCacheOf(runtime_), font).ok()) << c.what;
        });
        for (const auto& [colour, rect] : c.pictures) EXPECT_EQ(shown.inked(colour), rect) << c.what;
        if (c.pictures.empty()) {
            EXPECT_EQ(shown.inked(), std::nullopt) << c.what;
        }
        // This is the digits' colour. A number belongs to recharging and ammunition only; a ready
        // weapon has its mark alone.
        EXPECT_EQ(shown.inked(Rgb{210, 210, 192}).has_value(), c.number) << c.what;
    }
}

TEST_F(HeroItems, QuickListScrollAndRows)
{
    TextureSet& hud = hudSet();
    TextureSet& list = solidSet({{80, 230, kGrey}, {5, 8, kYellow}});
    TextureSet& icon = solidSet({{2, 2, kGrey}, {30, 20, kBlue}}, true);
    const textTests::SolidFont digits = textTests::SolidFont::make({{'3', {3, 5}}, {'1', {3, 5}}});
    std::vector<uint8_t> pixels(640 * 480 * 4, 0);
    std::optional<platform::Texture> slot;
    TextLayer layer{pixels, 640, 480, slot};
    // Six entries with a count of 1 and no ammunition flag, so their counts stay hidden. The two
    // changes below give one entry a visible count and another the unusable mark.
    std::vector<QuickListEntry> entries(6, QuickListEntry{&icon, true, 1, false});
    entries[2].count = 3;
    entries[3].usable = false;
    const QuickListFrame frame{list, hud, &layer, &digits.font, entries};
    // Open, with a scroll beyond the end. Four rows are visible, so 6 − 4 = 2 is the furthest.
    QuickListState state{1, 5};
    const textTests::Picture shown = draw([&] { ASSERT_TRUE(drawQuickList(state, renderer(), frame).ok()); });
    EXPECT_EQ(state.scroll, 2u) << "six entries scroll at most 2";
    EXPECT_EQ(shown.inked(rgbOf(kYellow)), (platform::Rect{163, 357, 5, 8})) << "the thumb at the end";
    // Row 0 shows entry 2 (count 3): its icon centred in 89..163 × 194..246.
    EXPECT_EQ(shown.at(89 + 22, 185 + 9 + 16), rgbOf(kBlue));
    // Rows are 52 high, so row 1 starts at 194 + 52 = 246, and the mark sits in its top left
    // corner.
    EXPECT_EQ(shown.inked(rgbOf(kRed)), (platform::Rect{89, 246, 6, 6})) << "entry 3 in row 1 is unusable";
    EXPECT_EQ(shown.inked(Rgb{210, 210, 192}), (platform::Rect{149, 201, 3, 5})) << "only entry 2's count shows";

    // The same frame with the list closed, so the state alone decides that nothing is drawn.
    QuickListState closed{0, 0};
    const textTests::Picture none = draw([&] { ASSERT_TRUE(drawQuickList(closed, renderer(), frame).ok()); });
    EXPECT_EQ(none.inked(), std::nullopt);
    // Three entries fit in the four rows, so a scroll of 4 must fall back to 0 and not below. The
    // ammunition flag is set to bring out a count of 1.
    std::vector<QuickListEntry> few(3, QuickListEntry{&icon, true, 1, true});
    const QuickListFrame short_{list, hud, &layer, &digits.font, few};
    QuickListState open{1, 4};
    const textTests::Picture noThumb = draw([&] { ASSERT_TRUE(drawQuickList(open, renderer(), short_).ok()); });
    EXPECT_EQ(open.scroll, 0u);
    EXPECT_EQ(noThumb.inked(rgbOf(kYellow)), std::nullopt) << "no thumb for four entries or fewer";
    EXPECT_TRUE(noThumb.inked(Rgb{210, 210, 192}).has_value()) << "ammunition shows a count of 1";
}

} // namespace
} // namespace qm::ui::hud
