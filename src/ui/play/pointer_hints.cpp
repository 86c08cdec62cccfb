/*
 * Works in two stages: pointerHints turns the World and a HintQuery into a PointerHints value, and
 * drawPointerHints paints that value without consulting the World. Names come from hintName, and
 * hoverTarget decides which thing under the pointer is named, testing HUD buttons against the
 * frame position and the level against levelPoint. Branches that write lines return early, so a
 * frame carries lines or a hover label, not both. The hover text is a view rather than a copy, so
 * what it points at must outlive the draw. The timed message is independent of all this and
 * depends only on the clock value passed in.
 */
#include "ui/play/pointer_hints.h"

#include "core/catalogue/text_map.h"
#include "core/objects/host.h"
#include "core/objects/item_cards.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"
#include "ui/assets/icon_cache.h"
#include "ui/hud/hints.h"
#include "ui/panels/skills_panel.h"
#include "ui/play/hud_buttons.h"
#include "ui/play/pointer_picking.h"
#include "ui/screens/debug_text.h"
#include "ui/text/icon_names.h"
#include "ui/text/picture_drawing.h"

#include <cmath>

namespace qm::ui::play {
namespace {

constexpr uint32_t kGiveText = 503;
constexpr uint32_t kToText = 522;
constexpr uint32_t kHealText = 18;
constexpr uint32_t kUseText = 4;
constexpr uint32_t kOnText = 523;
constexpr uint32_t kPushText = 506;
constexpr int32_t kMedicineItemKind = 20;
constexpr uint8_t kFirstMemberButton = 16;
constexpr float kFighterRowsEnd = 400.0f;  // below it lies the HUD
// Lower than kFighterRowsEnd: in a battle a pointer at y 405 names no fighter and asks for no
// button hint either.
constexpr float kHudBarTop = 412.0f;
// The joined line and its terminator fill a 128-byte buffer.
constexpr size_t kJoinedLineBytes = 127;
constexpr TextColour kVerbColour{210, 210, 192};
constexpr TextColour kTargetColour{177, 177, 149};

bool isItem(const Object& object)
{
    return object.host != nullptr && (object.host->kind == HostKind::Item || object.host->kind == HostKind::Weapon);
}

std::string joinedLine(std::string_view verb, std::string_view name)
{
    // The 1 is the joining space. "Give" takes a name of up to 122 bytes (4 + 1 + 122 = 127); at
    // 123 the whole line becomes empty instead of being cut, though the caller still counts it as
    // a line.
    if (verb.size() + 1 + name.size() > kJoinedLineBytes) return {};
    return text::cat(verb, " ", name);
}

// The party member of the HUD button under the pointer while an object is chosen.
std::optional<std::string_view> partyButtonTarget(World& world, const HintQuery& query)
{
    if (query.cursor == nullptr || query.cursor->useItem == nullptr || query.resources == nullptr)
        return std::nullopt;
    const std::optional<uint8_t> button = hud::buttonAt(query.buttons, query.pointer);
    if (!button || *button < kFirstMemberButton) return std::nullopt;
    const world::Party party = world::party(world);
    // Button 18 is slot 2, which needs a party of at least three. The test against 16 above keeps
    // this unsigned subtraction from wrapping.
    const uint32_t slot = *button - kFirstMemberButton;
    if (slot >= party.count || party.members[slot] == nullptr) return std::nullopt;
    return hintName(world, *party.members[slot], query.texts);
}

// The name of the skill row of the open skills panel under the pointer.
std::optional<std::string_view> skillRowName(World& world, const UiResources& resources, platform::FPoint pointer)
{
    const PanelSlide* panel = resources.skillsPanel;
    if (panel == nullptr || !panel->enabled) return std::nullopt;
    // Made relative to the panel's own position, so the bounds below hold wherever the panel
    // stands.
    const float x = pointer.x - panel->x;
    const float y = pointer.y - panel->y;
    if (x < 14.0f || x > 113.0f) return std::nullopt;
    uint64_t row = 0;
    // The bands leave gaps between whole pixels: a y of 168.5 belongs to no row.
    if (y >= 100.0f && y <= 168.0f)
        row = 0;
    else if (y >= 169.0f && y <= 236.0f)
        row = 1;
    else if (y >= 237.0f && y <= 305.0f)
        row = 2;
    else
        return std::nullopt;
    Object* hero = world.runtime.findObject(panel->heroName);
    if (hero == nullptr || hero->host == nullptr || hero->host->kind != HostKind::Actor) return std::nullopt;
    const std::vector<SkillRow> rows = skillRows(world, *hero);
    // The bands give the visible row, the scroll the rest: with listScroll 4 and y 200 this is
    // entry 5. The size check also covers an empty list and a scroll past the end.
    const uint64_t index = panel->listScroll + row;
    if (index >= rows.size()) return std::nullopt;
    return rows[index].icon;
}

TextColour toneColour(HintTone tone) { return tone == HintTone::Verb ? kVerbColour : kTargetColour; }

} // namespace

void TimedMessage::post(std::string_view message, uint64_t nowMs)
{
    text.assign(message);
    // A message posted at 5000 shows up to 6999 and is gone at 7000; posting again restarts the
    // full time.
    expiryMs = nowMs + kTimedMessageMs;
}

std::string_view hintName(World& world, const Object& object, const core::TextMap* texts)
{
    // Tested before the texts, so an item keeps its display name even when a text exists for its
    // classic id.
    if (isItem(object)) return inventory::displayName(world.rules.catalogue(), object);
    if (texts != nullptr) {
        const core::TextSlice text = core::textMap::get(texts, static_cast<uint32_t>(objectVars::classicIdInt(object)));
        if (text.data != nullptr) return text.view();
    }
    return object.name;
}

std::optional<std::string_view> hoverTarget(World& world, const HintQuery& query)
{
    if (world.battle.active == 1) {
        // Asked before the height test, because the member buttons would otherwise be cut off with
        // the rest of the HUD. The waiting dialog is not consulted in a battle.
        if (const std::optional<std::string_view> member = partyButtonTarget(world, query)) return member;
        if (query.pointer.y >= kFighterRowsEnd) return std::nullopt;
        Object* hero = fighterAtPointer(world, query.levelPoint);
        if (hero == nullptr) return std::nullopt;
        return hintName(world, *hero, query.texts);
    }
    if (query.dialogWaiting) return std::nullopt;
    if (const std::optional<std::string_view> member = partyButtonTarget(world, query)) return member;
    const platform::FPoint at = query.levelPoint;
    // The order settles overlaps: an item lying in an area wins over the area, and an area over a
    // hero standing in it.
    if (Object* item = itemAtPointer(world, at.x, at.y)) return hintName(world, *item, query.texts);
    if (Object* area = areaAtPointer(world, at.x, at.y)) {
        // An area under the pointer ends the search even when it yields no name, so the hero
        // behind it is not tried. Unlike hintName, this never falls back to the object's own name.
        if (varInt<"hint_hidden">(*area) != 0 || query.texts == nullptr) return std::nullopt;
        const core::TextSlice text = core::textMap::get(query.texts, static_cast<uint32_t>(objectVars::classicIdInt(*area)));
        if (text.data == nullptr) return std::nullopt;
        return text.view();
    }
    if (Object* hero = heroAtPointer(world, at.x, at.y)) return hintName(world, *hero, query.texts);
    return std::nullopt;
}

PointerHints pointerHints(World& world, const HintQuery& query, const hud::ButtonEnabled& enabled)
{
    PointerHints hints;
    if (query.resources == nullptr) return hints;
    UiResources& resources = *query.resources;
    const platform::FPoint p = query.pointer;
    // Stands in for a missing cursor, so the branches below can read its fields without a null
    // test.
    const PlayCursor none;
    const PlayCursor& cursor = query.cursor != nullptr ? *query.cursor : none;
    const auto text = [&](uint32_t id, std::string_view fallback) {
        return core::textMap::getOr(query.texts, id, fallback);
    };
    const auto addLine = [&](std::string line, platform::FPoint at, HintTone tone) {
        // The array holds two lines and the index is not checked, so a branch may add two at most
        // before it returns.
        hints.lines[hints.lineCount++] = HintLine{std::move(line), at, tone};
    };
    const bool inBattle = world.battle.active == 1;

    if (inBattle && cursor.pushMode != 0) {
        addLine(std::string(text(kPushText, "Push")), {p.x + 30.0f, p.y}, HintTone::Verb);
        if (p.y < kFighterRowsEnd) {
            // Takes a fighter of either side, whereas the give branch below accepts heroes only.
            if (Object* fighter = fighterOnTile(world, query.levelPoint))
                addLine(std::string(hintName(world, *fighter, query.texts)), {p.x + 35.0f, p.y + 15.0f},
                        HintTone::Target);
        }
        return hints;
    }
    // Truncation puts the icon on whole pixels, x 100.7 giving 125, while the text lines keep the
    // pointer's fraction.
    const platform::FPoint iconAt{std::trunc(p.x) + 25.0f, std::trunc(p.y) + 15.0f};
    if (cursor.heldItem != nullptr) {
        Object& item = *cursor.heldItem;
        hints.icon = &item;
        hints.iconAt = iconAt;
        addLine(joinedLine(text(kGiveText, "Give"), hintName(world, item, query.texts)), {p.x + 20.0f, p.y},
                HintTone::Verb);
        // Without a hero under the pointer the "Give" line stands alone; hoverTarget is not used
        // here, so items and areas are never offered as receivers.
        if (Object* hero = fighterAtPointer(world, query.levelPoint))
            addLine(joinedLine(text(kToText, "to"), hintName(world, *hero, query.texts)), {p.x + 25.0f, p.y + 15.0f},
                    HintTone::Target);
        return hints;
    }
    // Shared by the use branch and the plain hover. Party buttons count only while useItem is set,
    // so in the plain hover a member button is left to hud::buttonHint.
    const std::optional<std::string_view> target = hoverTarget(world, query);
    if (cursor.useItem != nullptr) {
        Object& item = *cursor.useItem;
        hints.icon = &item;
        hints.iconAt = iconAt;
        const std::string_view verb =
            varInt<"kind">(item) == kMedicineItemKind ? text(kHealText, "Heal") : text(kUseText, "Use");
        addLine(joinedLine(verb, hintName(world, item, query.texts)), {p.x + 20.0f, p.y}, HintTone::Verb);
        if (target) addLine(joinedLine(text(kOnText, "on"), *target), {p.x + 25.0f, p.y + 15.0f}, HintTone::Target);
        return hints;
    }
    // Comes before the target, so a name from the level does not replace that of a skill row lying
    // over it.
    if (const std::optional<std::string_view> skill = skillRowName(world, resources, p)) {
        hints.hover = skill;
        return hints;
    }
    if (target) {
        hints.hover = target;
        return hints;
    }
    hints.hover = hud::quickListRowHint(resources, world, query.texts, p.x, p.y);
    if (!hints.hover && !resources.hudHidden && p.y >= kHudBarTop)
        hints.hover = hud::buttonHint(resources, world, query.texts, query.buttons, enabled);
    // Copied only after the hint calls, which leave these values in the label. Skill rows and
    // level targets have returned by now and keep an empty second text and white.
    if (hints.hover) {
        hints.second = resources.label.second();
        hints.secondColour = resources.label.secondColour;
    }
    return hints;
}

Status drawPointerHints(platform::Renderer& renderer, const PointerHints& hints, const HintLook& look,
                        platform::FPoint pointer)
{
    if (hints.icon != nullptr && look.icons != nullptr) {
        TextureSet* icon = look.icons->get(iconName(*hints.icon));
        // Frame 1 is drawn, so a set needs two frames. A missing or shorter set is no error: the
        // labels are still drawn.
        if (icon != nullptr && icon->frameCount() >= 2)
            QM_TRY(drawShadowed(*icon, renderer, 1, hints.iconAt.x, hints.iconAt.y));
    }
    for (uint8_t index = 0; index < hints.lineCount; ++index) {
        const HintLine& line = hints.lines[index];
        QM_TRY(drawCachedText(look.labels, renderer, look.font, line.text, toneColour(line.tone),
                              {line.at.x, line.at.y, false, true}));
    }
    if (!hints.hover || hints.hover->empty()) return success();
    return drawHoverLabel(look.labels, renderer, look.font, *hints.hover, hints.second, hints.secondColour,
                          pointer.x, pointer.y);
}

void drawTimedMessage(platform::Renderer& renderer, const TimedMessage& message, uint64_t nowMs)
{
    if (!message.shown(nowMs)) return;
    // Moves left 4 pixels per byte, which centres characters 8 pixels wide on x 320: 20 bytes
    // start at x 240.
    const float x = 320.0f - 4.0f * static_cast<float>(message.text.size());
    drawDebugText(renderer, message.text, x, 380.0f);
}

} // namespace qm::ui::play
