/*
 * Draws the inventory screen from back to front in 640 by 480 coordinates, ending with the dragged
 * item, the count dialog and the label at the pointer. drawInventoryScreen first settles the hero,
 * the tab's item list and the scroll, because the icons, the amounts and the label all index that
 * list through the scroll. Texts are painted into a screen-sized pixel layer by PanelTexts, which
 * reports each one to InkBoxes, so that only the written parts are uploaded and copied. Missing
 * pictures, icons or fonts leave out their part of the screen, while a drawing error ends the
 * frame.
 */
#include "ui/screens/inventory_screen.h"

#include "battle/rules/battle_grid.h"
#include "core/battle/battle_queries.h"
#include "core/catalogue/text_map.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/item_cards.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "loaders/textures/texture_set.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"
#include "ui/assets/icon_cache.h"
#include "ui/items/inventory_zones.h"
#include "ui/items/item_label.h"
#include "ui/items/object_card.h"
#include "ui/panels/stats_panel.h"
#include "ui/dialogs/count_dialog.h"
#include "ui/state/ui_resources.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/icon_names.h"
#include "ui/text/picture_drawing.h"
#include "ui/text/text_layer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

namespace qm::ui {
namespace {

constexpr uint32_t kScreenWidth = 640;
constexpr uint32_t kScreenHeight = 480;
constexpr TextColour kWhite{255, 255, 255};
constexpr TextColour kLabelColour{177, 177, 149};
constexpr TextColour kValueColour{210, 210, 192};
// The steps are 50, 50, 49 and 48 pixels, so the places are listed and not computed from a pitch.
constexpr std::array<float, inventoryScreen::kPortraits> kPortraitX = {202.0f, 252.0f, 302.0f, 351.0f, 399.0f};
constexpr std::array<float, 3> kTabX = {18.0f, 72.0f, 127.0f};
// The order is tied to the text ids: entry i is labelled by kTextFirstProtection + i, so the last,
// resist_gas, takes 568, just below kTextCounter.
constexpr std::array<std::string_view, 7> kResistances = {"resist_fire",   "resist_electricity", "resist_decoy",
                                                          "resist_energy", "resist_freeze",      "resist_sleep",
                                                          "resist_gas"};

// Ids in the text map. Those named First are the start of a run to which a row or tab is added:
// tabs take 553 to 555 and weapon rows 570 to 573, so the runs must not grow into their
// neighbours.
constexpr uint32_t kTextExit = 556;
constexpr uint32_t kTextWeaponsSkill = 557;
constexpr uint32_t kTextHp = 560;
constexpr uint32_t kTextArmour = 561;
constexpr uint32_t kTextFirstProtection = 562;
constexpr uint32_t kTextCounter = 569;
constexpr uint32_t kTextFirstWeaponRow = 570;
constexpr uint32_t kTextTorso = 550;
constexpr uint32_t kTextHand = 551;
constexpr uint32_t kTextPicture = 552;
constexpr uint32_t kTextFirstTab = 553;

struct Box {
    float x, y, width, height;
};

// The failure is logged here, so callers just pass the error on.
Status screenDrawn(bool drawn)
{
    if (drawn) return success();
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

// A view of the World's own list and not a copy, so it is taken afresh for each query and must not
// outlive a change to that list.
std::span<Object* const> objectsOf(World& world) { return {world.runtime.objects.data(), world.runtime.objects.size()}; }

// Bit 0 of the host's deleted field marks the item; an item without a host counts as gone too.
bool gone(const Object& item) { return item.host == nullptr || (item.host->deleted & 1) != 0; }

// The icon set of the item with at least `images` images; none otherwise.
TextureSet* iconOf(IconCache* icons, const Object& item, size_t images)
{
    if (icons == nullptr) return nullptr;
    TextureSet* set = icons->get(iconName(item));
    // Callers ask for one image more than the index they draw, so a set that comes back can be
    // used without another check.
    return set != nullptr && set->frameCount() >= images ? set : nullptr;
}

// Centres a picture in its box at whole pixels: 60 wide in a box of 77 starts 8 in, from 8.5. One
// larger than its box hangs over on both sides, and an index past the set's sizes draws nothing.
Status drawCentred(TextureSet& set, platform::Renderer& renderer, size_t index, Box box, bool shadowed)
{
    if (index >= set.sizes.size()) return success();
    const TextureSize size = set.sizes[index];
    const float x = box.x + std::trunc((box.width - static_cast<float>(size.width)) / 2.0f);
    const float y = box.y + std::trunc((box.height - static_cast<float>(size.height)) / 2.0f);
    return shadowed ? drawShadowed(set, renderer, index, x, y) : drawFrame(set, renderer, index, x, y);
}

// Image 1 is the icon for the list, the hand and the worn place; the large picture in the details
// is image 0.
Status drawItemIcon(IconCache* icons, platform::Renderer& renderer, const Object* item, Box box)
{
    if (item == nullptr) return success();
    TextureSet* icon = iconOf(icons, *item, 2);
    return icon != nullptr ? drawCentred(*icon, renderer, 1, box, true) : success();
}

// Halves before widening, so 75 gives 37. The result is signed, so a text wider than its place can
// start left of zero.
int64_t half(uint32_t width) { return static_cast<int64_t>(width / 2); }

// The parts of the panel layer that hold text: the layer is uploaded and
// shown only there, most of the frame staying clear. Boxes that would meet
// are joined; past the few kept, a box joins the one it grows least.
class InkBoxes {
public:
    // Keeps the stored boxes apart from one another: a new box first swallows each one it comes
    // near, and only then is stored.
    void add(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    {
        platform::Rect box = clipped(x0, y0, x1, y1);
        // A text wholly outside the screen is clipped to nothing and needs no upload.
        if (box.w <= 0 || box.h <= 0) return;
        for (size_t k = 0; k < count_;) {
            if (!near(boxes_[k], box)) {
                ++k;
                continue;
            }
            // The swallowed box leaves the list, with the last one moved into its place. The scan
            // then starts over, since the grown box may now reach boxes it had passed.
            box = joined(boxes_[k], box);
            boxes_[k] = boxes_[--count_];
            k = 0;
        }
        if (count_ < boxes_.size()) {
            boxes_[count_++] = box;
            return;
        }
        // The list is full and nothing is near, so the box goes to the one whose area grows least
        // by it.
        size_t best = 0;
        int64_t bestGrowth = -1;
        for (size_t k = 0; k < count_; ++k) {
            // Growth cannot be negative, as the joined box contains the old one, so -1 can stand
            // for none chosen yet.
            const int64_t growth = area(joined(boxes_[k], box)) - area(boxes_[k]);
            if (bestGrowth < 0 || growth < bestGrowth) best = k, bestGrowth = growth;
        }
        const platform::Rect grown = joined(boxes_[best], box);
        // Taking the chosen box out frees a place, so the call below adds the grown box, joins any
        // it now reaches, and goes no deeper.
        boxes_[best] = boxes_[--count_];
        add(grown.x, grown.y, int64_t{grown.x} + grown.w, int64_t{grown.y} + grown.h);
    }
    std::span<const platform::Rect> boxes() const { return {boxes_.data(), count_}; }

private:
    // Boxes up to 4 pixels apart count as near: one that ends at x 100 joins one that starts at
    // 104, but not one that starts at 105.
    static constexpr int kJoinGap = 4;
    static platform::Rect clipped(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    {
        // Both edges are clamped before the width is taken, so a span from 650 to 700 becomes 640
        // to 640, with width 0.
        const auto x = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, kScreenWidth)); };
        const auto y = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, kScreenHeight)); };
        return {x(x0), y(y0), x(x1) - x(x0), y(y1) - y(y0)};
    }
    static bool near(const platform::Rect& a, const platform::Rect& b)
    {
        return a.x <= b.x + b.w + kJoinGap && b.x <= a.x + a.w + kJoinGap && a.y <= b.y + b.h + kJoinGap &&
               b.y <= a.y + a.h + kJoinGap;
    }
    static platform::Rect joined(const platform::Rect& a, const platform::Rect& b)
    {
        const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
        return {x0, y0, x1 - x0, y1 - y0};
    }
    static int64_t area(const platform::Rect& box) { return int64_t{box.w} * box.h; }

    std::array<platform::Rect, 6> boxes_{};
    size_t count_ = 0;
};

// Writes text into the layer and records where it went. Anything painted around this class would
// stay in the pixels and miss the upload. The font, the text map and the boxes are borrowed and
// must outlive it.
class PanelTexts {
public:
    PanelTexts(const BitmapFont& font, PixelView view, const core::TextMap* texts, InkBoxes& ink)
        : font_(font), view_(view), texts_(texts), ink_(ink)
    {
    }

    // A glyph reaches one pixel past the text's width, its shadow one more.
    void at(int64_t x, int64_t y, std::string_view text, TextColour colour) const
    {
        if (text.empty()) return;
        drawShadowed(font_, view_, x, y, text, colour);
        ink_.add(x, y, x + int64_t{textWidth(font_, text)} + 2, y + int64_t{font_.lineHeight} + 2);
    }
    // Lines as wide as their longest word, down to `bottom`.
    void wrapped(int64_t x, int64_t y, std::string_view text, TextColour colour, uint32_t width,
                 int64_t bottom) const
    {
        drawWrapped(view_, font_, x, y, text, colour, width, bottom);
        // The box runs to the right edge of the screen because a long word can carry a line past
        // the given width.
        ink_.add(x, y, kScreenWidth, bottom + 1);
    }
    void centred(int64_t x, int64_t y, std::string_view text, TextColour colour) const
    {
        // A text 75 wide centred on 250 starts at 213.
        at(x - half(textWidth(font_, text)), y, text, colour);
    }
    void rightAligned(int64_t x, int64_t y, std::string_view text, TextColour colour) const
    {
        at(x - int64_t{textWidth(font_, text)}, y, text, colour);
    }
    // With no fallback a missing id gives an empty text, which at() leaves undrawn.
    std::string_view text(uint32_t id, std::string_view fallback = {}) const
    {
        return core::textMap::getOr(texts_, id, fallback);
    }

private:
    const BitmapFont& font_;
    PixelView view_;
    const core::TextMap* texts_;
    InkBoxes& ink_;
};

// Writes the selected item's name, the values for its kind and its description. Ammunition shows
// its count, a weapon its damage and three armour classes, medicine and armour their points and
// protections; other items have just the name and description.
void writeDetails(const PanelTexts& panel, World& world, Object& item, const DescriptionMaps& descriptions)
{
    panel.centred(320, 350, inventory::displayName(world.rules.catalogue(), item), kWhite);
    const int32_t kind = inventory::itemKind(item);
    if (kind == inventory::kAmmunitionKind) {
        panel.at(210, 365, panel.text(kTextCounter, "Counter"), kLabelColour);
        panel.at(290, 365, std::to_string(varInt<"count">(item)), kWhite);
    } else if (item.host != nullptr && item.host->kind == HostKind::Weapon) {
        constexpr std::array<std::string_view, 3> kArmourClasses = {"light_armor_pct", "medium_armor_pct",
                                                                    "heavy_armor_pct"};
        for (uint32_t row = 0; row < 4; ++row) {
            const int64_t y = 365 + 15 * int64_t{row};
            panel.at(210, y, panel.text(kTextFirstWeaponRow + row), kLabelColour);
            // Row 0 is the damage, so the armour classes are indexed by row - 1. The four rows
            // stand at y 365, 380, 395 and 410.
            const std::string value = row == 0 ? std::to_string(objectVars::intVarByName(item, "max_damage"))
                                               : armourPercent(objectVars::intVarByName(item, kArmourClasses[row - 1]));
            panel.at(360, y, value, kWhite);
        }
    } else if (kind == inventory::kMedicineKind || kind == inventory::kArmourKind) {
        panel.at(210, 365, panel.text(kTextHp), kLabelColour);
        panel.at(290, 365, std::to_string(objectVars::intVarByName(item, "hp")), kWhite);
        panel.at(210, 380, panel.text(kTextArmour), kLabelColour);
        panel.at(290, 380, std::to_string(objectVars::intVarByName(item, "armor")), kWhite);
        int64_t y = 395;
        for (uint32_t resistance = 0; resistance < kResistances.size(); ++resistance) {
            // The line moves down only for a protection that is shown, so there are no gaps: with
            // just resist_fire and resist_sleep set, texts 562 and 567 stand at 395 and 410.
            if (objectVars::intVarByName(item, kResistances[resistance]) != 1) continue;
            panel.at(210, y, panel.text(kTextFirstProtection + resistance), kLabelColour);
            y += 15;
        }
    }
    const std::string_view description = itemDescription(descriptions, item);
    if (description.empty()) return;
    // The shadow is written first, one pixel right and down, so the text itself lies over it.
    panel.wrapped(459, 371, description, kTextShadowColour, 160, 471);
    panel.wrapped(458, 370, description, kValueColour, 160, 470);
}

// True means that a battle is active and the member has a fighter in it; drawPartyRow relies on
// this when it uses the fighter without a null check.
bool spentFighter(World& world, const Object& member)
{
    if (world.battle.active != 1) return false;
    const BattleFighter* fighter = core::fighterOf(world, member);
    return fighter != nullptr && fighter->acted != 0;
}

Status drawPartyRow(const InventoryUi& inventory, platform::Renderer& renderer, World& world, const world::Party& party,
                    IconCache* icons)
{
    TextureSet* set = inventory.pictures.inventory;
    // Capped at the number of portrait places, since the member number indexes kPortraitX.
    const uint32_t shown = std::min<uint32_t>(party.count, inventoryScreen::kPortraits);
    for (uint32_t member = 0; member < shown; ++member) {
        Object* object = party.members[member];
        if (object == nullptr) continue;
        const float x = kPortraitX[member];
        const bool acted = spentFighter(world, *object);
        // The portrait changes from image 2 to image 3 once the member has acted and has less than
        // 1 of walking left. The mark drawn further down goes on every member who has acted,
        // whatever walk remains.
        size_t image = 2;
        if (acted) {
            const BattleFighter* fighter = core::fighterOf(world, *object);
            if (battle::walkLeft(world, *fighter) < 1.0f) image = 3;
        }
        if (icons != nullptr) {
            TextureSet* portrait = icons->get(objectCard(world, *object).portrait);
            if (portrait != nullptr && portrait->frameCount() >= 4) QM_TRY(drawFrame(*portrait, renderer, image, x, 17.0f));
        }
        if (set == nullptr) continue;
        if (acted && set->frameCount() >= 4) QM_TRY(drawFrame(*set, renderer, 3, x - 1.0f, 17.0f));
        // Drawn after the acted mark, so the selection stays visible on a member who has both.
        if (member == inventory.partyIndex && set->frameCount() >= 3) QM_TRY(drawFrame(*set, renderer, 2, x - 1.0f, 18.0f));
    }
    return success();
}

// The label of the element under the pointer: its name, with the second
// text left in the resources by the item label.
std::optional<std::string_view> pointerLabel(const InventoryUi& inventory, World& world, UiResources& resources,
                                             Object& hero, std::span<const inventory::ListEntry> entries,
                                             const world::Party& party, platform::FPoint pointer)
{
    const core::TextMap* texts = inventory.pictures.texts;
    const inventoryScreen::ZoneHit hit = inventoryScreen::hitTest(party.count, pointer.x, pointer.y);
    // Cleared before any return, so a label without a second text does not show the one left by an
    // earlier item.
    resources.label.secondLength = 0;
    const Object* item = nullptr;
    switch (hit.zone) {
    case InventoryZone::Slot: {
        // The hit gives the slot within the visible part: slot 3 at scroll 5 is entry 8. The sum
        // is made in 64 bits so it cannot wrap, and a slot past the list has no label.
        const uint64_t entry = uint64_t{hit.value} + inventory.listScroll;
        if (entry >= entries.size()) return std::nullopt;
        item = entries[entry].object;
        break;
    }
    case InventoryZone::Armour:
        item = inventory::itemInPlace(objectsOf(world), hero, inventory::kWorn);
        // An empty place is labelled with its own name in place of an item's.
        if (item == nullptr) return core::textMap::getOr(texts, kTextTorso, "Torso");
        break;
    case InventoryZone::Hand:
        item = inventory::itemInPlace(objectsOf(world), hero, inventory::kInHand);
        if (item == nullptr) return core::textMap::getOr(texts, kTextHand, "Hand");
        break;
    case InventoryZone::Details: return core::textMap::getOr(texts, kTextPicture, {});
    case InventoryZone::Tab: return core::textMap::getOr(texts, kTextFirstTab + hit.value, {});
    case InventoryZone::Portrait: {
        const Object& member = *party.members[hit.value];
        const int32_t id = objectVars::classicIdInt(member);
        // A negative id cannot be looked up, so the member's own name stands in, as it does when
        // the text is missing.
        return id >= 0 ? core::textMap::getOr(texts, static_cast<uint32_t>(id), member.name) : member.name;
    }
    default: return std::nullopt;
    }
    if (item == nullptr) return std::nullopt;
    // The label made from the hero and the item comes first; the plain name is used when there is
    // none.
    const std::optional<std::string_view> label = heroStatsLabel(resources, hero, *item, texts);
    if (label) return label;
    return inventory::displayName(world.rules.catalogue(), *item);
}

} // namespace

// Shows 100 minus the value: 30 gives "70 %", 100 gives "0 %" and 130 gives "-30 %".
std::string armourPercent(int32_t value)
{
    // Widened first, since 100 minus the lowest 32-bit value would overflow.
    const int64_t wide = value;
    return wide > 100 ? "-" + std::to_string(wide - 100) + " %" : std::to_string(100 - wide) + " %";
}

Status drawInventoryScreen(InventoryUi& inventory, platform::Renderer& renderer, World& world,
                           const InventoryScreenParts& parts, platform::FPoint pointer)
{
    inventoryScreen::bindToWorld(inventory, world);
    const InventoryPictures& pictures = inventory.pictures;
    TextureSet* set = pictures.inventory;
    if (set != nullptr) QM_TRY(drawFrame(*set, renderer, 0, 0.0f, 0.0f));
    const world::Party party = world::party(world);
    // A party index past the members, or an empty place there, leaves the background alone;
    // everything below needs a hero.
    if (inventory.partyIndex >= party.count || party.members[inventory.partyIndex] == nullptr) return success();
    Object& hero = *party.members[inventory.partyIndex];
    UiResources* resources = parts.resources;
    if (resources != nullptr && parts.statsPanel != nullptr) {
        BattleMenuSlide& slide = *parts.statsPanel;
        // The slide is started again only when it is hidden or belongs to another hero. Doing so
        // in each frame would keep putting it back at its start.
        if (!slide.shown || slide.heroName != hero.name) {
            const SlidePlaces& places = resources->slidePlaces;
            slide.init(hero.name, false, 0, places.statsInventoryX, places.statsInventoryY,
                       {places.statsStartX, places.statsStartY});
        }
        QM_TRY(drawStatsPanel(*resources, renderer, world, pictures.texts, slide));
    }

    inventory::ItemList list;
    const uint32_t count =
        inventory::tabList(static_cast<inventory::Tab>(inventory.tab), objectsOf(world), hero, list);
    // When the list has become shorter, the scroll moves back so that the last entries fill the
    // slots, or to 0 if all of them fit. This has to come before the bar, the icons and the
    // amounts, which use the scroll.
    if (count < uint64_t{inventory.listScroll} + inventoryScreen::kVisibleSlots)
        inventory.listScroll = count >= inventoryScreen::kVisibleSlots ? count - inventoryScreen::kVisibleSlots : 0;
    if (resources != nullptr && parts.scrollBar != nullptr)
        QM_TRY(drawScrollBar({inventoryScreen::kVisibleSlots, 87.0f, 335.0f}, renderer, *parts.scrollBar,
                             inventory.listScroll, count, 168.0f));
    QM_TRY(drawPartyRow(inventory, renderer, world, party, parts.icons));

    Object* hand = inventory::itemInPlace(objectsOf(world), hero, inventory::kInHand);
    Object* worn = inventory::itemInPlace(objectsOf(world), hero, inventory::kWorn);
    QM_TRY(drawItemIcon(parts.icons, renderer, hand, {222.0f, 244.0f, 77.0f, 47.0f}));
    QM_TRY(drawItemIcon(parts.icons, renderer, worn, {222.0f, 112.0f, 77.0f, 49.0f}));
    // An item that is gone is treated as no selection, for its picture as well as its details.
    Object* selected = inventory.shown != nullptr && !gone(*inventory.shown) ? inventory.shown : nullptr;
    if (selected != nullptr) {
        if (TextureSet* icon = iconOf(parts.icons, *selected, 1))
            QM_TRY(drawCentred(*icon, renderer, 0, {203.0f, 344.0f, 234.0f, 93.0f}, true));
    }
    // Image 9 is the highest used here, so the set needs at least ten.
    if (set != nullptr && set->frameCount() > 9) {
        // Capped because the tab also indexes kTabX. Tab 1 draws image 5 at x 72.
        const uint8_t tab = std::min<uint8_t>(inventory.tab, 2);
        QM_TRY(drawFrame(*set, renderer, 4 + size_t{tab}, kTabX[tab], 21.0f));
        if (tab == 2) QM_TRY(drawFrame(*set, renderer, 9, 14.0f, 68.0f));
    }
    const uint32_t first = inventory.listScroll;
    // Slots fill the left column from top to bottom and then the right one: row 10 stands at x 90,
    // y 162.
    for (uint32_t row = 0; row < inventoryScreen::kVisibleSlots && uint64_t{first} + row < count; ++row) {
        const float x = row < 8 ? 13.0f : 90.0f;
        QM_TRY(drawItemIcon(parts.icons, renderer, list[first + row].object,
                            {x, 70.0f + 46.0f * static_cast<float>(row % 8), 70.0f, 46.0f}));
    }
    if (set != nullptr && inventory.pressed) {
        // The pressed look shows only while the pointer is over the zone where the press began, so
        // it disappears when the pointer slides off.
        const InventoryZone under = inventoryScreen::hitTest(party.count, pointer.x, pointer.y).zone;
        if (under == inventory.pressedZone && under == InventoryZone::Exit && set->frameCount() >= 8)
            QM_TRY(drawFrame(*set, renderer, 7, 9.0f, 453.0f));
        if (under == inventory.pressedZone && under == InventoryZone::Skills && set->frameCount() >= 9)
            QM_TRY(drawFrame(*set, renderer, 8, 503.0f, 454.0f));
    }

    if (pictures.panelLayer.present() && pictures.interfaceFont != nullptr) {
        TextLayer layer{*pictures.panelLayer.pixels, kScreenWidth, kScreenHeight, *pictures.panelLayer.slot};
        // The pixels belong to the record and outlast the frame, so texts of the last frame would
        // show through without this.
        layer.clear();
        InkBoxes ink;
        const PanelTexts panel(*pictures.interfaceFont, layer.view(), pictures.texts, ink);
        if (selected != nullptr) writeDetails(panel, world, *selected, parts.descriptions);
        for (uint32_t row = 0; row < inventoryScreen::kVisibleSlots && uint64_t{first} + row < count; ++row) {
            const inventory::ListEntry& entry = list[first + row];
            // Ammunition shows its amount even when it is 1; other items show it from 2 up.
            if (inventory::itemKind(*entry.object) != inventory::kAmmunitionKind && entry.amount <= 1) continue;
            // The right edges are 77 apart, like the columns, and the amount sits 7 pixels below
            // the top of its slot.
            panel.rightAligned(row < 8 ? 73 : 150, 77 + 46 * int64_t{row % 8}, std::to_string(entry.amount),
                               kValueColour);
        }
        panel.centred(250, 460, panel.text(kTextExit, "Exit"), kValueColour);
        panel.centred(565, 460, panel.text(kTextWeaponsSkill, "Weapons Skill"), kValueColour);
        // Comes after the last text, as the boxes are complete only then and ink added later would
        // not be uploaded.
        QM_TRY_ASSIGN(platform::Texture * texture,
                      refreshTextureParts(renderer, layer.slot, layer.view(), ink.boxes()));
        for (const platform::Rect& box : ink.boxes()) {
            const platform::FRect part{static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.w),
                                       static_cast<float>(box.h)};
            // Layer and screen are the same size, so one rectangle serves as source and target.
            // The boxes do not overlap, so no pixel is blended twice.
            QM_TRY(screenDrawn(renderer.copy(*texture, &part, &part).ok()));
        }
    }

    if (inventory.dragged != nullptr) {
        if (TextureSet* icon = iconOf(parts.icons, *inventory.dragged, 2)) {
            // iconOf was asked for two images, which is what makes index 1 usable here. Half the
            // size is taken off so the picture's middle follows the pointer.
            const TextureSize size = icon->sizes[1];
            QM_TRY(drawShadowed(*icon, renderer, 1, std::trunc(pointer.x - static_cast<float>(size.width / 2)),
                                std::trunc(pointer.y - static_cast<float>(size.height / 2))));
        }
    }
    QM_TRY(drawCountDialog(inventory, renderer, world, parts.icons, pointer));

    // An open count dialog suppresses the label, which would otherwise be drawn over it.
    if (resources == nullptr || inventory.countDialogOpen || !parts.labels) return success();
    // Only the first count entries of the list are filled, so the span stops there. The call also
    // sets the second text that drawHoverLabel reads below, so it must come first.
    const std::optional<std::string_view> label =
        pointerLabel(inventory, world, *resources, hero, std::span(list.data(), count), party, pointer);
    if (!label || label->empty()) return success();
    return drawHoverLabel(labelCacheOf(*parts.labels), renderer, parts.labelFont, *label, resources->label.second(),
                          resources->label.secondColour, pointer.x, pointer.y);
}

} // namespace qm::ui
