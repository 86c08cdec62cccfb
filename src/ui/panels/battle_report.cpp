/*
 * Decides when the victory report opens and draws it. drawBattleReport first lets
 * updateBattleReport set the open flag from the battle's state, then picks the fighters with
 * reportHeroes, clamps the scroll and draws the rows. Portraits, kill icons and the scroll bar go
 * straight to the renderer, while texts are written into the list layer's pixels. Those pixels are
 * uploaded and copied once at the end, so the texts lie over the pictures.
 */
#include "ui/panels/battle_report.h"

#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "rules/lookups/lookups.h"
#include "ui/assets/icon_cache.h"
#include "ui/assets/interface_assets.h"
#include "ui/items/object_card.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/interface_layers.h"
#include "ui/text/picture_drawing.h"

#include <algorithm>
#include <string>

namespace qm::ui {

namespace {

constexpr std::string_view kStatisticsMusic = "statistics";
constexpr TextColour kReportValueColour{210, 210, 192};
constexpr TextColour kReportLabelColour{177, 177, 149};
constexpr TextColour kReportWhite{255, 255, 255};
constexpr float kReportLeft = 10.0f;
constexpr float kReportTop = 50.0f;
constexpr int64_t kRowTop = 72;
constexpr int64_t kRowPitch = 102;
constexpr int64_t kSkillLeft = 164;
constexpr int64_t kSkillPitch = 85;
constexpr ScrollTrack kReportTrack{kReportVisibleRows, 85.0f, 268.0f};
constexpr float kReportScrollX = 601.0f;

Status reportDrawFailed()
{
    // The platform's message is logged here because the returned code says no more than Sdl.
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

// The fonts of the texts: the label font, and for the headings the
// alternative one when it is loaded.
struct ReportFonts {
    const BitmapFont& label;
    const BitmapFont& heading;
};

void drawCentred(const BitmapFont& font, PixelView pixels, int64_t centre, int64_t y, std::string_view text,
                 TextColour colour)
{
    // Half the width is cut to a whole pixel: a text 45 wide centred on 313 starts at 313 - 22 =
    // 291.
    drawShadowed(font, pixels, centre - static_cast<int64_t>(textWidth(font, text) / 2), y, text, colour);
}

// One hero's row with its top at y: portrait, name, experience and kills.
Status drawHeroRow(UiResources& resources, platform::Renderer& renderer, World& world, const core::TextMap* texts,
                   const ReportFonts& fonts, PixelView pixels, const BattleFighter& fighter, int64_t y)
{
    // The object must not be null; reportHeroes has already left out fighters without one.
    Object& hero = *fighter.object;
    const float top = static_cast<float>(y);
    if (resources.icons != nullptr) {
        TextureSet* portrait = resources.icons->get(objectCard(world, hero).portrait);
        if (portrait != nullptr) QM_TRY(drawFrame(*portrait, renderer, 0, 27.0f, top + 3.0f));
    }
    const std::string_view name =
        core::textMap::getOr(texts, static_cast<uint32_t>(objectVars::classicIdInt(hero)), hero.name);
    // The name is right-aligned to x 150, so one 60 wide starts at 90.
    drawShadowed(fonts.heading, pixels, 150 - static_cast<int64_t>(textWidth(fonts.heading, name)), y, name,
                 kReportLabelColour);
    if (fighter.battleExperience > 0) {
        const std::string line = std::string(core::textMap::getOr(texts, 350, "Experience")) + " +" +
                                 std::to_string(fighter.battleExperience);
        drawShadowed(fonts.label, pixels, 77, y + 80, line, kReportWhite);
    }
    // The cap keeps the index within kMaxKillRecords even when the counter holds more.
    const size_t kills = std::min<size_t>(fighter.killCount, kMaxKillRecords);
    for (size_t j = 0; j < kills; ++j) {
        const KillRecord& record = fighter.kills[j];
        // Kill columns start at 164, 249, 334 and so on; the label is centred 46 further right, at
        // 380 for the third.
        const int64_t left = kSkillLeft + kSkillPitch * static_cast<int64_t>(j);
        if (resources.icons != nullptr) {
            const rules::RowKey key{.className = record.className,
                                    .classicId = static_cast<uint32_t>(record.classicId)};
            // A class without a kill icon still gets its label below, only the picture is left
            // out.
            const std::string_view iconName = rules::objectRows(world.rules, key).killIcon;
            TextureSet* icon = iconName.empty() ? nullptr : resources.icons->get(iconName);
            if (icon != nullptr)
                QM_TRY(drawFrame(*icon, renderer, 0, static_cast<float>(left), top + 6.0f));
        }
        // A class id without a text reads "?", for example "? x3".
        const std::string label = std::string(core::textMap::getOr(texts, static_cast<uint32_t>(record.classicId), "?")) +
                                  " x" + std::to_string(record.count);
        drawCentred(fonts.heading, pixels, left + 46, y, label, kReportValueColour);
    }
    return success();
}

} // namespace

// The result points into battle.fighters, so use it before that list changes.
ReportHeroes reportHeroes(const BattleState& battle)
{
    ReportHeroes heroes;
    for (const BattleFighter& fighter : battle.fighters) {
        // The cap is tested before a fighter is stored, so the write below cannot run past the
        // array.
        if (heroes.count == kReportMostHeroes) break;
        if (fighter.side != BattleSide::Hero || fighter.object == nullptr) continue;
        if (objectVars::outsideParty(*fighter.object) != 0) continue;
        heroes.fighters[heroes.count++] = &fighter;
    }
    return heroes;
}

void updateBattleReport(BattleReportState& report, World& world, bool hasWindow)
{
    // Leaving the battle is what arms the report again. While the same won battle lasts, a set
    // closed flag keeps the window from reopening.
    if (world.battle.active != 1) {
        report.open = false;
        report.closed = false;
        return;
    }
    // The wait is strict: at 240 ticks nothing happens yet, at 241 the window may open.
    if (world.battle.phase != BattlePhase::Won || world.battle.endTicks <= kReportDelayTicks) return;
    // A missing picture changes no flag, so the window can still open on a later call once the
    // picture is there.
    if (report.open || report.closed || !hasWindow) return;
    report.open = true;
    report.scroll = 0;
    // The style's own track goes first, the built-in name serves when the style leaves it empty.
    std::string_view music = world.rules.style().music.statistics;
    if (music.empty()) music = kStatisticsMusic;
    // Without room for the request the window opens silent.
    (void)catchOutOfMemory([&]() -> Status {
        world.sound.music.push_back({music, 0});
        return success();
    });
}

Status drawBattleReport(UiResources& resources, platform::Renderer& renderer, World& world,
                        const core::TextMap* texts)
{
    if (resources.textures == nullptr) return success();
    UiTextures& textures = *resources.textures;
    TextureSet& window = textures.sets[kReportSet];
    // The update comes before the open test, so a window that opens now is drawn in this same
    // call.
    updateBattleReport(resources.report, world, window.frameCount() > 0);
    if (!resources.report.open || window.frameCount() == 0) return success();
    QM_TRY(drawFrame(window, renderer, 0, kReportLeft, kReportTop));

    const LabelFont label = labelFont(textures);
    // Without a text screen or a label font only the window picture appears; the rows and the
    // scroll bar are skipped too.
    if (textures.screen.empty() || label.font == nullptr) return success();
    const LabelFont alternative = alternativeLabelFont(textures);
    // The heading reference falls back to the label font, so drawHeroRow can use both fonts
    // without a check.
    const ReportFonts fonts{*label.font, alternative.font != nullptr ? *alternative.font : *label.font};
    TextLayer layer = listLayer(textures);
    // Texts of the previous drawing would otherwise remain under the new ones.
    layer.clear();
    const PixelView pixels = layer.view();
    drawCentred(fonts.heading, pixels, 313, 409, core::textMap::getOr(texts, 2, "Close"), kReportValueColour);

    const ReportHeroes heroes = reportHeroes(world.battle);
    BattleReportState& report = resources.report;
    // The furthest scroll that still fills the rows: 8 heroes give 5, and 3 or fewer give 0. The
    // comparison also keeps the unsigned subtraction from wrapping.
    const uint64_t most = heroes.count > kReportVisibleRows ? heroes.count - kReportVisibleRows : 0;
    // The clamped value is written back, so the stored scroll fits the current list before the bar
    // and the rows use it.
    report.scroll = static_cast<uint32_t>(std::min<uint64_t>(report.scroll, most));
    QM_TRY(drawScrollBar(kReportTrack, renderer, textures.sets[kScrollbarSet], report.scroll, heroes.count,
                         kReportScrollX));
    // With 5 heroes and a scroll of 2, fighters 2, 3 and 4 are drawn at y 72, 174 and 276.
    for (uint64_t row = 0; row < kReportVisibleRows && report.scroll + row < heroes.count; ++row) {
        const BattleFighter& fighter = *heroes.fighters[report.scroll + row];
        QM_TRY(drawHeroRow(resources, renderer, world, texts, fonts, pixels, fighter,
                           kRowTop + kRowPitch * static_cast<int64_t>(row)));
    }
    // Upload only after the last text is written, since later changes to the pixels would not
    // reach this texture.
    QM_TRY_ASSIGN(platform::Texture * texture, refreshTexture(renderer, layer.slot, pixels));
    if (!renderer.copy(*texture, nullptr, nullptr).ok()) return reportDrawFailed();
    return success();
}

} // namespace qm::ui
