/*
 * Draws the sliding stats panel, both as a plain view and while level-up points are distributed.
 * drawStatsPanel moves the slide, finds the hero and the assets, and has viewOf turn the hero into
 * ready texts and numbers. drawStatsPanelPicture then works from that view, the look and the slide
 * alone, without the world. Pictures come first, then the text layer is uploaded and copied over
 * them, and the count of points left goes on top.
 */
#include "ui/panels/stats_panel.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "platform/text.h"
#include "rules/lookups/lookups.h"
#include "ui/assets/icon_cache.h"
#include "ui/assets/interface_assets.h"
#include "ui/items/object_card.h"
#include "ui/panels/level_up.h"
#include "ui/panels/object_hint.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/interface_layers.h"
#include "ui/text/menu_text.h"
#include "ui/text/picture_drawing.h"

#include <charconv>
#include <cmath>

namespace qm::ui {

namespace {

constexpr size_t kStatsTextCapacity = 96;
// The highest frame used is 18. drawStatsPanelPicture checks this count once, and the helpers
// index the frames and sizes relying on it.
constexpr size_t kStatsImages = 19;
constexpr int32_t kStatsBarLength = 154;
constexpr TextColour kStatsValueColour{210, 210, 192};
constexpr TextColour kStatsLabelColour{177, 177, 149};
constexpr TextColour kStatsAmountColour{255, 255, 255};

struct RowLabel {
    uint32_t textId;
    std::string_view builtIn;
};
// In objectHint's row order: viewOf pairs label and stat by index.
constexpr std::array<RowLabel, kStatsRows> kRowLabels{{
    {350, "Experience"},
    {351, "HP / Max HP"},
    {352, "Walk Range"},
    {353, "Luck"},
    {354, "Accuracy"},
    {355, "Counter Attack"},
    {356, "Calmness"},
}};

// The rows with level-up arrows, the same ones pressLevelUpArrow can change; keep the two in step.
bool adjustable(size_t row) { return row == 1 || (row >= 3 && row <= 6); }

Status statsDrawFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

// Cuts towards zero, so -3.7 becomes -3 and not -4.
int64_t whole(float value) { return static_cast<int64_t>(std::trunc(value)); }

void drawRowTexts(const StatsPanelLook& look, const StatsPanelView& view, const BattleMenuSlide& slide,
                  PixelView pixels, int64_t x, float y)
{
    const BitmapFont& label = *look.labelFont;
    const BitmapFont& title = *look.titleFont;
    const int64_t top = whole(y);
    const uint32_t nameWidth = textWidth(title, view.name);
    // The name is right-aligned, ending 169 from the panel's left edge.
    drawShadowed(title, pixels, x + 169 - nameWidth, top + 18, view.name, kStatsValueColour);
    if (!view.specialSkill.empty() && view.specialSkill.size() <= kStatsTextCapacity) {
        const size_t lineBreak = view.specialSkill.find('\n');
        // This local hides the helper whole() for the rest of the block.
        const std::string_view whole = view.specialSkill;
        // Measured once over the complete text, so both lines share the same left edge.
        const int64_t left = x + 225 - textWidth(label, whole);
        // Without a line break substr takes the whole text and the second line is skipped.
        drawShadowed(label, pixels, left, top + 32, whole.substr(0, lineBreak), kStatsValueColour);
        if (lineBreak != std::string_view::npos)
            drawShadowed(label, pixels, left, top + 33 + label.lineHeight, whole.substr(lineBreak + 1),
                         kStatsValueColour);
    }
    if (view.level.size() <= kStatsTextCapacity)
        drawShadowed(title, pixels, x + 110, top + 74, view.level, kStatsLabelColour);
    for (size_t row = 0; row < kStatsRows; ++row) {
        const float offset = 33.5f * static_cast<float>(row);
        const StatsRow& stat = view.rows[row];
        const std::optional<std::string> text = statsRowText(row, stat.label, stat.value, stat.maximum,
                                                             slide.distributing, slide.amounts[row]);
        // The fraction is cut only after the sum: with y at 10, row 1 lands on 103 + 10 + 33.5 =
        // 146.5, so 146.
        const int64_t rowTop = whole(y + 103.0f + offset);
        if (text) drawShadowed(label, pixels, x + 20, rowTop, *text, kStatsValueColour);
        // A negative phase hides the amounts here just as drawArrows hides the arrows. The amount
        // does not depend on the row's text having fitted.
        if (slide.distributing && adjustable(row) && slide.arrowPhase >= 0.0f)
            drawShadowed(title, pixels, x + 155, rowTop, std::to_string(slide.amounts[row]), kStatsAmountColour);
    }
    if (slide.distributing) {
        const int64_t width = textWidth(title, view.acceptLabel);
        // Centred on 93 from the left edge: a label 41 wide starts at x + 73.
        drawShadowed(title, pixels, x + 93 - width / 2, top + 348, view.acceptLabel, kStatsLabelColour);
    }
}

Status drawBars(platform::Renderer& renderer, TextureSet& panel, const StatsPanelView& view, float x, float y)
{
    for (size_t row = 0; row < kStatsRows; ++row) {
        const float top = std::trunc(y + 114.0f + 33.5f * static_cast<float>(row));
        // The bar's background, drawn first so that the fill lies over it and an empty bar still
        // shows.
        QM_TRY(drawFrame(panel, renderer, 2, x + 16.0f, top));
        const TextureSize fillSize = panel.sizes[1];
        const int32_t fill = statsBarFill(view.rows[row].value, view.rows[row].maximum,
                                          static_cast<int32_t>(fillSize.width));
        if (fill <= 0) continue;
        // Source and target have the same size, so a partial bar is a cut of the fill picture and
        // not a squeezed copy.
        const platform::FRect from{0.0f, 0.0f, static_cast<float>(fill), static_cast<float>(fillSize.height)};
        const platform::FRect to{x + 16.0f, top, static_cast<float>(fill), static_cast<float>(fillSize.height)};
        if (!renderer.copy(panel.textures[1], &from, &to).ok()) return statsDrawFailed();
    }
    return success();
}

Status drawArrows(platform::Renderer& renderer, TextureSet& panel, const BattleMenuSlide& slide, float x, float y)
{
    if (!slide.distributing || slide.arrowPhase < 0.0f) return success();
    // The phase picks the animation frame: 2.7 gives frame 5 for minus and 12 for plus. It must
    // stay below 7, so that minus keeps to frames 3 to 9 and plus to 10 to 16.
    const auto phase = static_cast<size_t>(std::trunc(slide.arrowPhase));
    for (size_t row = 0; row < kStatsRows; ++row) {
        if (!adjustable(row)) continue;
        const float top = std::trunc(y + 98.0f + 33.5f * static_cast<float>(row));
        QM_TRY(drawFrame(panel, renderer, 3 + phase, x - 23.0f, top));
        QM_TRY(drawFrame(panel, renderer, 10 + phase, x + 183.0f, top));
    }
    return success();
}

std::string_view classicName(const Object& hero, const core::TextMap* texts)
{
    // Falls back to the hero's own name when the map, the entry or its data is missing.
    const core::TextSlice* found =
        texts != nullptr ? texts->find(static_cast<uint32_t>(varInt<"classic_id">(hero))) : nullptr;
    return found != nullptr && found->data != nullptr ? found->view() : std::string_view(hero.name);
}

StatsPanelView viewOf(World& world, Object& hero, const core::TextMap* texts)
{
    StatsPanelView view;
    view.name = classicName(hero, texts);
    view.level = text::cat(core::textMap::getOr(texts, 360, "LEVEL"), ": ", varInt<"level">(hero));
    const int32_t bonus =
        rules::fighterRows(world.rules, objectVars::ruleKey(world.runtime, hero, world.rules)).pct;
    // A bonus of 25 gives "special skill:", a line break and "healing +25%"; drawRowTexts splits
    // at that break. With no bonus the text stays empty and is not drawn.
    if (bonus != 0)
        view.specialSkill = text::cat(core::textMap::getOr(texts, 574, "special skill"), ":\n",
                                      core::textMap::getOr(texts, 575, "healing"), " +", bonus, "%");
    for (size_t row = 0; row < kStatsRows; ++row) {
        const StatValue stat = objectHint(world, hero, row);
        view.rows[row] = {core::textMap::getOr(texts, kRowLabels[row].textId, kRowLabels[row].builtIn), stat.value,
                          stat.maximum};
    }
    view.acceptLabel = core::textMap::getOr(texts, 512, "Accept");
    return view;
}

} // namespace

std::string shortestFloat(float value)
{
    // Infinity and NaN get a fixed text here, as std::to_chars would spell them out.
    if (!std::isfinite(value)) return "(float)";
    std::array<char, 32> buffer{};
    // The shortest form that reads back as the same float: 100 gives "100" and 0.5 gives "0.5".
    const std::to_chars_result written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (written.ec != std::errc{}) return "(float)";
    return std::string(buffer.data(), written.ptr);
}

std::optional<std::string> statsRowText(size_t row, std::string_view label, float value, float maximum,
                                        bool distributing, int32_t amount)
{
    std::string text = text::cat(label, " ", shortestFloat(value));
    // These rows show value and maximum, as in "HP / Max HP 80/100"; the others are percentages,
    // as in "Luck 45%". While distributing, an amount of 2 appends " +2" to an adjustable row.
    if (row == 0 || row == 1 || row == 2 || row == 6) text += text::cat("/", shortestFloat(maximum));
    else text += "%";
    if (distributing && adjustable(row)) text += text::cat(" +", amount);
    // A text over the limit gives no result, and the caller leaves that row's text out.
    if (text.size() > kStatsTextCapacity) return std::nullopt;
    return text;
}

int32_t statsBarFill(float value, float maximum, int32_t fillWidth)
{
    // Written as a negated test so that NaN ends here too, as well as a zero maximum that would
    // divide by zero.
    if (!(maximum > 0.0f)) return 0;
    // The share of a 154 pixel bar: 45 of 100 gives 69.3, cut to 69.
    const float share = std::trunc(value / maximum * static_cast<float>(kStatsBarLength));
    if (!(share > 0.0f)) return 0;
    // The share is limited while still a float, because converting one too large for int32 is
    // undefined. The fill picture's width then bounds the result, with a negative width counting
    // as 0.
    return std::min({static_cast<int32_t>(std::min(share, static_cast<float>(kStatsBarLength))), kStatsBarLength,
                     std::max(fillWidth, 0)});
}

Status drawStatsPanelPicture(platform::Renderer& renderer, const StatsPanelLook& look, const StatsPanelView& view,
                             const BattleMenuSlide& slide)
{
    TextureSet& panel = look.panel;
    // An incomplete set draws nothing at all, since the steps below use fixed frame numbers.
    if (panel.frameCount() < kStatsImages || panel.sizes.size() < kStatsImages) return success();
    const float x = std::trunc(slide.x);
    const float y = std::trunc(slide.y);
    QM_TRY(drawFrame(panel, renderer, 0, x, y));
    if (look.portrait != nullptr && look.portrait->frameCount() >= 2)
        QM_TRY(drawFrame(const_cast<TextureSet&>(*look.portrait), renderer, 1, x + 15.0f, y + 15.0f));
    if (look.layer == nullptr) return success();
    // Cleared before the font test, so no old text stays in the layer when there is no font.
    look.layer->clear();
    if (look.labelFont == nullptr) return success();
    QM_TRY(drawBars(renderer, panel, view, x, y));
    QM_TRY(drawArrows(renderer, panel, slide, x, y));
    if (slide.distributing) {
        QM_TRY(drawFrame(panel, renderer, 17, x, y + 337.0f));
        QM_TRY(drawFrame(panel, renderer, 18, x - 60.0f, y + 10.0f));
    }
    // A second look with a title font filled in, because drawRowTexts dereferences both fonts
    // without a check. It carries only what that function reads.
    const StatsPanelLook fonts{.panel = panel,
                               .labelFont = look.labelFont,
                               .titleFont = look.titleFont != nullptr ? look.titleFont : look.labelFont};
    drawRowTexts(fonts, view, slide, look.layer->view(), whole(x), y);
    QM_TRY_ASSIGN(platform::Texture * texture, refreshTexture(renderer, look.layer->slot, look.layer->view()));
    if (!renderer.copy(*texture, nullptr, nullptr).ok()) return statsDrawFailed();
    if (slide.distributing && look.sheet != nullptr && look.sheetCells != nullptr) {
        // Lowered stats cost points too: with 5 points and amounts of 2 and -1, 2 are left.
        const int64_t left = int64_t{slide.points} - pointsSpent(slide);
        QM_TRY(drawSheetText(*look.sheet, renderer, *look.sheetCells, std::to_string(left), x - 30.0f, y + 59.0f));
    }
    return success();
}

Status drawStatsPanel(UiResources& resources, platform::Renderer& renderer, World& world,
                      const core::TextMap* texts, BattleMenuSlide& slide)
{
    // The step comes before the shown test, so the drawing goes by the slide's state after this
    // tick.
    stepStatsSlide(slide, world.tickCounter, resources.slidePlaces.statsHiddenX);
    if (!slide.shown || resources.textures == nullptr) return success();
    UiTextures& textures = *resources.textures;
    Object* hero = world.runtime.findObject(slide.heroName);
    if (hero == nullptr || hero->host == nullptr || hero->host->kind != HostKind::Actor) return success();
    const TextureSet* portrait =
        resources.icons != nullptr ? resources.icons->get(objectCard(world, *hero).portrait) : nullptr;
    TextLayer layer = listLayer(textures);
    const LabelFont label = labelFont(textures);
    const LabelFont alternative = alternativeLabelFont(textures);
    // The look points at the local layer and must not be kept after this call.
    const StatsPanelLook look{.panel = textures.sets[kHeroStatsSet],
                              .portrait = portrait,
                              .layer = &layer,
                              .labelFont = label.font,
                              .titleFont = alternative.font != nullptr ? alternative.font : label.font,
                              .sheet = &textures.sets[kAtlasSet],
                              .sheetCells = &textures.hpMetrics};
    return drawStatsPanelPicture(renderer, look, viewOf(world, *hero, texts), slide);
}

} // namespace qm::ui
