// The inventory screen and the count dialog drawn over a World of the
// inventory tests and read back: portraits of the first five members, the
// list's scroll clamp, counts of stacks, the details of medicine, an item
// that is gone, the pointer label, and the count dialog's digits, areas
// and pressed pictures.
#include "ui/screens/inventory_screen.h"

#include "ui/assets/icon_cache.h"
#include "ui/play/inventory_input.h"
#include "ui/play/inventory_rig.h"
#include "ui/dialogs/count_dialog.h"
#include "ui/state/ui_resources.h"
#include "platform/text.h"
#include "ui/text/text_canvas.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qm::ui {
namespace {

using testing::Gear;
using testing::InventoryRig;
using textTests::Rgb;
using textTests::rgbOf;

// Builds small worlds with InventoryRig, draws the inventory screen or the count dialog over them
// and searches the picture for known colours. Each sprite frame is one solid colour and each font
// has only the glyphs a test needs, so a colour found, and the rectangle it fills, tells which
// frame or text was drawn and where. Icons come from SolidIcons through an IconCache, texts from a
// small TextMap. The world is opened with inventoryUi::open before its state is changed and drawn.
// The solid colours are 16-bit values with 5 red, 6 green and 5 blue bits.
constexpr uint16_t kSolidBlue = 0x001F;
constexpr uint16_t kSolidGreen = 0x07E0;
constexpr uint16_t kSolidRed = 0xF800;
constexpr uint16_t kSolidGrey = 0x8410;
constexpr uint16_t kSolidYellow = 0xFFE0;
// The text colours the screen is expected to use for values and for labels; the tests find counts
// and detail rows by them.
constexpr Rgb kShownValue{210, 210, 192};
constexpr Rgb kShownLabel{177, 177, 149};

// Icons by name: sets of solid frames made on the test's renderer.
class SolidIcons final : public IconSource {
public:
    explicit SolidIcons(platform::Renderer& renderer) : renderer_(renderer) {}
    // Filled by the test under lower-case names, before the drawing that asks for the icon.
    std::map<std::string, std::vector<fixtures::SolidFrame>> frames;

    Result<TextureSet> load(const SafePath& path) override
    {
        const std::string_view full = path.view();
        // Takes the file name without its folder and its last four characters: "x/flask.spr" has
        // 11 characters and its slash at 1, so 11 - 1 - 5 = 5 characters remain, "flask".
        const std::string name(full.substr(full.rfind('/') + 1, full.size() - full.rfind('/') - 5));
        const auto found = frames.find(name);
        // A name the test did not fill is reported as missing, so the screen has to draw without
        // that icon.
        if (found == frames.end()) return Error::NotFound;
        return TextureSet::load(renderer_, "icon.spr", fixtures::solidSpriteFile(found->second), true);
    }

private:
    platform::Renderer& renderer_;
};

class InventoryScreen : public textTests::TextCanvas {
protected:
    // The cache goes first, while the renderer its textures were made on is still there.
    void TearDown() override
    {
        cache_.reset();
        TextCanvas::TearDown();
    }

    // Made on first use, the source before the cache that is built over it. Later calls in the
    // same test return the same cache.
    IconCache& icons()
    {
        if (!cache_) {
            source_.emplace(renderer());
            cache_.emplace(*source_);
        }
        return *cache_;
    }
    // Calls icons() first because the source does not exist until then. Frames added here are the
    // ones the cache will load.
    SolidIcons& iconFrames()
    {
        (void)icons();
        return *source_;
    }

    // Hands the inventory pointers to the fixture's layers and to the caller's font and texts,
    // which must outlive the drawing. Texts may be null when a test looks at digits only.
    void giveLayer(InventoryUi& inventory, const BitmapFont& font, const core::TextMap* texts)
    {
        inventory.pictures.interfaceFont = &font;
        inventory.pictures.nameFont = &font;
        inventory.pictures.panelLayer = {&panelPixels_, &panelSlot_};
        inventory.pictures.dialogLayer = {&dialogPixels_, &dialogSlot_};
        inventory.pictures.texts = texts;
    }

    textTests::Picture show(InventoryRig& rig, const InventoryScreenParts& parts, platform::FPoint pointer = {600, 10})
    {
        return draw([&] {
            // A failed ASSERT leaves the lambda only, not show, which still returns a picture.
            ASSERT_TRUE(drawInventoryScreen(rig.inventory, renderer(), rig.world, parts, pointer).ok());
        });
    }

    // Declared before the cache so that it is destroyed after it.
    std::optional<SolidIcons> source_;
    std::optional<IconCache> cache_;
    std::vector<uint8_t> panelPixels_ = std::vector<uint8_t>(640 * 480 * 4, 0);
    std::vector<uint8_t> dialogPixels_ = std::vector<uint8_t>(640 * 480 * 4, 0);
    std::optional<platform::Texture> panelSlot_;
    std::optional<platform::Texture> dialogSlot_;
};

TEST(InventoryScreenTexts, ArmourClassesShowWhatStillGetsThrough)
{
    // The shown number is 100 less the stored class, so a class above 100 turns negative: 100 -
    // 120 = -20.
    EXPECT_EQ(armourPercent(80), "20 %");
    EXPECT_EQ(armourPercent(120), "-20 %");
    EXPECT_EQ(armourPercent(100), "0 %");
    EXPECT_EQ(countDigits(0), "0");
    // A negative count is shown as 0, never with a sign.
    EXPECT_EQ(countDigits(-3), "0");
    EXPECT_EQ(countDigits(12), "12");
}

TEST(InventoryScreenTexts, CountDialogAreasLaterOnesWin)
{
    // The last point lies in no area and gives an empty answer, which differs from area 0.
    const std::vector<std::pair<platform::FPoint, std::optional<uint8_t>>> rows = {
        {{270, 221}, 0}, {{393, 290}, 1}, {{300, 280}, 2}, {{365, 280}, 3}, {{334, 273}, 3}, {{320, 200}, {}},
    };
    for (const auto& [point, area] : rows) EXPECT_EQ(countDialogArea(point), area) << point.x << "," << point.y;
}

TEST_F(InventoryScreen, SixMembersShowFivePortraits)
{
    InventoryRig rig;
    // Hero and Friend are already in the rig, so four more make six.
    for (const std::string_view name : {"Third", "Fourth", "Fifth", "Sixth"}) rig.member(name);
    // Only the third frame is blue and of portrait size. If the screen took another frame, no blue
    // would be found.
    for (const std::string_view name : {"Hero", "Friend", "Third", "Fourth", "Fifth", "Sixth"})
        iconFrames().frames[std::string(text::toLower(name))] = {
            {1, 1, kSolidGrey}, {1, 1, kSolidGrey}, {10, 10, kSolidBlue}, {1, 1, kSolidGrey}};
    inventoryUi::open(rig.inventory, rig.world);
    InventoryScreenParts parts;
    parts.icons = &icons();
    const textTests::Picture shown = show(rig, parts);
    // The five portraits together reach from x 202 to the end of the fifth, which starts at 399
    // and is 10 wide. The last check looks 50 further right, where a sixth could stand.
    EXPECT_EQ(shown.inked(rgbOf(kSolidBlue)), (platform::Rect{202, 17, 409 - 202, 10}));
    EXPECT_EQ(shown.at(399, 17), rgbOf(kSolidBlue));
    EXPECT_NE(shown.at(449, 17), rgbOf(kSolidBlue));
}

TEST_F(InventoryScreen, TheScrollIsClampedToTheList)
{
    // Twenty entries allow a scroll of at most 4 and ten allow none; a scroll of 2 is within range
    // and must stay.
    for (const auto& [entries, scroll, clamped] : {std::tuple{20, 10u, 4u}, {10, 5u, 0u}, {20, 2u, 2u}}) {
        InventoryRig rig;
        std::vector<std::string> names;
        // All names are made before the first item, so a growing vector cannot move a string
        // already handed to the rig.
        for (int32_t id = 0; id < entries; ++id) names.push_back("key" + std::to_string(id));
        // Every entry gets a number of its own. Entries sharing one would be counted together, as
        // the two potions in the next test are.
        for (int32_t id = 0; id < entries; ++id) rig.item({names[id], 0, 1, "Hero", 100 + id});
        inventoryUi::open(rig.inventory, rig.world);
        rig.inventory.tab = 2;
        rig.inventory.listScroll = scroll;
        (void)show(rig, {});
        // Drawing itself writes the clamped scroll back, so the picture is not needed.
        EXPECT_EQ(rig.inventory.listScroll, clamped) << entries << " " << scroll;
    }
}

TEST_F(InventoryScreen, StacksOfOneShowTheirCountWeaponsDoNot)
{
    // Both digits have the same size, so one expected position serves a count of 1 and a count of
    // 2.
    const textTests::SolidFont digits = textTests::SolidFont::make({{'1', {3, 5}}, {'2', {3, 5}}});
    struct Row {
        std::string_view what;
        Gear gear;
        bool counted;
    };
    const std::vector<Row> rows = {
        {"an ammunition stack of 1", {"shells", 10, 1, "Hero", 7, 1}, true},
        {"a weapon with a count of 1", {"rifle", 0, 1, "Hero", 8, 1, HostKind::Weapon}, false},
        {"two potions of one kind", {"potion", 20, 1, "Hero", 9, 1}, true},
    };
    for (const Row& row : rows) {
        InventoryRig rig;
        rig.item(row.gear);
        // The second potion matches the first in kind and number, which makes one entry with a
        // count of 2.
        if (row.gear.kind == 20) rig.item({"potion2", 20, 1, "Hero", 9, 1});
        inventoryUi::open(rig.inventory, rig.world);
        // Potions are listed under tab 1, the ammunition and the weapon under tab 0.
        rig.inventory.tab = row.gear.kind == 20 ? 1 : 0;
        giveLayer(rig.inventory, digits.font, nullptr);
        const textTests::Picture shown = show(rig, {});
        const std::optional<platform::Rect> count = shown.inked(kShownValue);
        EXPECT_EQ(count.has_value(), row.counted) << row.what;
        if (count) {
            // A digit 3 pixels wide measures 2 as text, so it starts at 71 and its last column
            // falls on 73.
            EXPECT_EQ(count->x, 73 - 2) << row.what << ": right-aligned at 73 by its text width";
            EXPECT_EQ(count->y, 77) << row.what;
        }
    }
}

TEST_F(InventoryScreen, MedicineListsItsProtectionsFromTheFirstRow)
{
    const textTests::SolidFont font = textTests::SolidFont::make({{'G', {4, 6}}});
    core::TextMap texts;
    // The one text in the map and the one glyph in the font, so any label ink must come from this
    // row.
    texts.put(568, "G");
    InventoryRig rig;
    // The class is declared by hand because the item needs a resist_gas variable.
    Class* cls = rig.harness.makeClass("salve", {{"owner", TypeKind::String}, {"place", TypeKind::Int},
                                                 {"kind", TypeKind::Int}, {"resist_gas", TypeKind::Int},
                                                 {"classic_id", TypeKind::Int}});
    Object* salve = rig.harness.make("salve", HostKind::Item, cls);
    objectVars::owner(*salve)->value = Value::ofString("Hero");
    objectVars::setPlace(*salve, 1);
    (void)setVarInt<"kind">(*salve, 20);
    (void)setVarInt<"resist_gas">(*salve, 1);
    inventoryUi::open(rig.inventory, rig.world);
    rig.inventory.shown = salve;
    giveLayer(rig.inventory, font.font, &texts);
    const textTests::Picture shown = show(rig, {});
    // The exact rectangle matters: a protection listed further down would have the same ink at a
    // larger y.
    EXPECT_EQ(shown.inked(kShownLabel), (platform::Rect{210, 395, 4, 6}));
}

TEST_F(InventoryScreen, AGoneItemShowsNoDetails)
{
    InventoryRig rig;
    Object* potion = rig.item({"potion", 20});
    // The first frame is the big icon of the details and the second a small one in another colour,
    // so green stands for the details alone.
    iconFrames().frames["flask"] = {{30, 20, kSolidGreen}, {8, 8, kSolidRed}};
    getVar<"icon">(*potion)->value = Value::ofString("flask");
    inventoryUi::open(rig.inventory, rig.world);
    rig.inventory.shown = potion;
    InventoryScreenParts parts;
    parts.icons = &icons();
    EXPECT_TRUE(show(rig, parts).inked(rgbOf(kSolidGreen)).has_value()) << "the big icon of an item shown";
    // The inventory still points at the item; only its host is marked as deleted. The screen has
    // to look at that mark and not merely at the pointer.
    potion->host->deleted |= 1;
    EXPECT_FALSE(show(rig, parts).inked(rgbOf(kSolidGreen)).has_value());
}

TEST_F(InventoryScreen, NoPointerLabelWhileTheCountDialogIsOpen)
{
    const textTests::SolidFont font = textTests::SolidFont::make({{'T', {4, 6}}});
    core::TextMap texts;
    // White ink can come only from this label, as the rig's own pictures get no font here.
    texts.put(553, "T");
    UiRuntime runtime;
    UiResources resources;
    // The round without the dialog proves that the pointer at (30, 30) does raise a label, so its
    // absence in the other round means something.
    for (const bool dialog : {false, true}) {
        InventoryRig rig;
        Object* ammo = rig.item({"ammo", 10, 1, "Hero", 7, 3});
        inventoryUi::open(rig.inventory, rig.world);
        rig.inventory.pictures.texts = &texts;
        if (dialog) {
            rig.inventory.countDialog = {rig.hero, rig.friendHero, ammo, 3, 1};
            rig.inventory.countDialogOpen = true;
        }
        InventoryScreenParts parts;
        parts.resources = &resources;
        parts.labels = &runtime;
        parts.labelFont = {&font.font, FontRole::Label};
        const textTests::Picture shown = show(rig, parts, {30, 30});
        EXPECT_EQ(shown.inked(Rgb{255, 255, 255}).has_value(), !dialog) << dialog;
    }
}

TEST_F(InventoryScreen, TheCountDialogShowsItsCountAndPressedArea)
{
    InventoryRig rig;
    Object* ammo = rig.item({"ammo", 10, 1, "Hero", 7, 3});
    // Frame 0 is the dialog itself, frame 1 the pressed left arrow and frame 2 the pressed right
    // arrow, each in its own colour.
    TextureSet& dialog = solidSet({{4, 4, kSolidGrey}, {5, 5, kSolidRed}, {5, 5, kSolidYellow}, {5, 5, kSolidBlue}, {5, 5, kSolidBlue}});
    TextureSet& atlas = solidSet({{1, 1, kSolidGrey}, {40, 10, kSolidGreen}});
    GlyphMetrics metrics{};
    // The fifth number is the advance, one more than the glyph's width: 7 for '0' and 5 for '1'.
    // Both glyphs are cut from the green frame of the atlas.
    metrics['0'] = {0, 0, 6, 8, 7, 0, true};
    metrics['1'] = {10, 0, 4, 8, 5, 0, true};
    inventoryUi::open(rig.inventory, rig.world);
    rig.inventory.pictures.countDialog = &dialog;
    rig.inventory.pictures.digits = &atlas;
    rig.inventory.pictures.digitMetrics = &metrics;
    struct Row {
        std::string_view what;
        int32_t count;
        platform::FPoint press, pointer;
        bool pressed;
        std::optional<platform::Rect> green;
    };
    // Digits are centred on 334 by half their advances, rounded down: 7 / 2 = 3 for "0" and (5 +
    // 7) / 2 = 6 for "10". The ink of "10" is 5 + 6 wide, because the last glyph counts with its
    // width and not its advance. Rows without a rectangle leave the digits unchecked.
    const std::vector<Row> rows = {
        {"0 shows its digit", 0, {}, {}, false, platform::Rect{334 - 3, 229, 6, 8}},
        {"a negative count shows 0", -4, {}, {}, false, platform::Rect{334 - 3, 229, 6, 8}},
        {"10 from the digits' advances", 10, {}, {}, false, platform::Rect{334 - 6, 229, 5 + 6, 8}},
        {"held on the right arrow", 1, {380, 240}, {380, 240}, true, std::nullopt},
        {"pressed on the left arrow, dragged to the right", 1, {280, 230}, {380, 240}, true, std::nullopt},
    };
    for (const Row& row : rows) {
        rig.inventory.countDialog = {rig.hero, rig.friendHero, ammo, 3, row.count};
        rig.inventory.countDialogOpen = true;
        rig.inventory.pressed = row.pressed;
        rig.inventory.pressPosition = row.press;
        const textTests::Picture shown = draw([&] {
            ASSERT_TRUE(drawCountDialog(rig.inventory, renderer(), rig.world, nullptr, row.pointer).ok());
        });
        EXPECT_EQ(shown.at(261, 141), rgbOf(kSolidGrey)) << row.what;
        if (row.green) {
            EXPECT_EQ(shown.inked(rgbOf(kSolidGreen)), row.green) << row.what;
        }
        // An arrow looks pressed only if the press began on it and the pointer is still there. In
        // the last row the press began on the left and the pointer is on the right, so neither
        // picture may show.
        const bool rightHeld = row.press.x > 350;
        EXPECT_EQ(shown.inked(rgbOf(kSolidYellow)),
                  rightHeld ? std::optional<platform::Rect>(platform::Rect{362, 221, 5, 5}) : std::nullopt)
            << row.what;
        EXPECT_FALSE(shown.inked(rgbOf(kSolidRed)).has_value()) << row.what << ": never the left arrow's";
    }
}

} // namespace
} // namespace qm::ui
