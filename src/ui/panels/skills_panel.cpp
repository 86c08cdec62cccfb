/*
 * Draws the sliding list of a hero's weapon skills. drawSkillsPanel moves the slide, finds the
 * hero by the name the slide holds, and has skillRows filter the skills into the rows that can be
 * shown. Pictures go straight to the renderer and texts into the list layer, which is uploaded
 * after the last row. The scroll bar is drawn last, over that layer.
 */
#include "ui/panels/skills_panel.h"

#include "core/objects/host.h"
#include "core/world/world.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "script/runtime/hook_families.h"
#include "ui/assets/icon_cache.h"
#include "ui/assets/interface_assets.h"
#include "ui/items/object_card.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/icon_names.h"
#include "ui/text/interface_layers.h"
#include "ui/text/picture_drawing.h"

#include <cmath>

namespace qm::ui {

namespace {

constexpr size_t kMostSkillRows = 64;
constexpr size_t kLevelLabelCapacity = 24;
constexpr uint64_t kVisibleSkillRows = 3;
constexpr TextColour kSkillsTextColour{210, 210, 192};
// Top and bottom of each visible row, measured from the panel's top; icons are centred between
// them.
constexpr std::array<std::pair<float, float>, kVisibleSkillRows> kSkillBands{{{100, 168}, {169, 236}, {237, 305}}};

Status skillsDrawFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

std::string_view skillsHeroName(const Object& hero, const core::TextMap* texts)
{
    // The hero's own name serves when there is no text map, no entry for the id or an entry
    // without data. The result is a view and must not outlive its source.
    const core::TextSlice* found =
        texts != nullptr ? texts->find(static_cast<uint32_t>(varInt<"classic_id">(hero))) : nullptr;
    return found != nullptr && found->data != nullptr ? found->view() : std::string_view(hero.name);
}

} // namespace

std::vector<SkillRow> skillRows(World& world, const Object& hero)
{
    std::vector<SkillRow> rows;
    if (hero.host == nullptr) return rows;
    for (const WeaponSkill& skill : hero.host->weaponSkills) {
        // The limit counts listed rows, so skipped skills do not use it up.
        if (rows.size() >= kMostSkillRows) break;
        if (skill.level <= 0) continue;
        const std::string_view icon = weaponRowOfClass(world, static_cast<uint32_t>(skill.classicId));
        // Without an icon the skill is left out entirely, which also keeps it from counting
        // towards the scroll range.
        if (icon.empty()) continue;
        rows.push_back({icon, skill.level});
    }
    return rows;
}

Status drawSkillsPanel(UiResources& resources, platform::Renderer& renderer, World& world,
                       const core::TextMap* texts)
{
    if (resources.skillsPanel == nullptr || !resources.skillsPanel->enabled) return success();
    PanelSlide& slide = *resources.skillsPanel;
    // The slide moves before the texture checks, so it keeps its pace even while nothing can be
    // drawn.
    stepSkillsSlide(slide, world.tickCounter, resources.slidePlaces.skillsRestX);
    if (resources.textures == nullptr) return success();
    UiTextures& textures = *resources.textures;
    TextureSet& panel = textures.sets[kSkillsSet];
    // The lookup by name is repeated for each drawing, so no pointer to the hero is kept between
    // frames.
    Object* hero = world.runtime.findObject(slide.heroName);
    if (panel.frameCount() == 0 || hero == nullptr || hero->host == nullptr || hero->host->kind != HostKind::Actor)
        return success();

    QM_TRY(drawFrame(panel, renderer, 0, slide.x, slide.y));
    if (resources.icons != nullptr) {
        const TextureSet* portrait = resources.icons->get(objectCard(world, *hero).portrait);
        // Frame 1 is the one drawn, hence the need for two frames.
        if (portrait != nullptr && portrait->frameCount() >= 2)
            QM_TRY(drawFrame(const_cast<TextureSet&>(*portrait), renderer, 1, slide.x + 14.0f, slide.y + 16.0f));
    }
    const std::vector<SkillRow> rows = skillRows(world, *hero);
    // Five rows allow a scroll of up to 2. The size test guards the unsigned subtraction, as 2 - 3
    // would wrap to a huge scroll.
    slide.listScroll = std::min<uint64_t>(slide.listScroll, rows.size() > 3 ? rows.size() - 3 : 0);

    TextLayer layer = listLayer(textures);
    layer.clear();
    const LabelFont alternative = alternativeLabelFont(textures);
    const LabelFont label = labelFont(textures);
    // The alternative font is preferred. With neither font the panel and the portrait remain,
    // without rows or scroll bar.
    const BitmapFont* font = alternative.font != nullptr ? alternative.font : label.font;
    if (font == nullptr) return success();
    const float x = std::trunc(slide.x);
    const float y = std::trunc(slide.y);
    const std::string_view name = skillsHeroName(*hero, texts);
    // The name is right-aligned to 125 from the panel's left edge: one 50 wide starts at 75.
    drawShadowed(*font, layer.view(), static_cast<int64_t>(x) + 125 - textWidth(*font, name),
                 static_cast<int64_t>(y) + 77, name, kSkillsTextColour);
    const std::string_view levelShort = core::textMap::getOr(texts, 577, "Lv.");
    for (uint64_t line = 0; line < kVisibleSkillRows && slide.listScroll + line < rows.size(); ++line) {
        const SkillRow& row = rows[slide.listScroll + line];
        const auto [top, bottom] = kSkillBands[line];
        const TextureSet* icon = resources.icons != nullptr ? resources.icons->get(row.icon) : nullptr;
        // The size of frame 1 is read next, so the sizes list is checked as well as the frame
        // count.
        if (icon != nullptr && icon->frameCount() >= 2 && icon->sizes.size() >= 2) {
            const TextureSize size = icon->sizes[1];
            // The icon is centred in a width of 99: one 60 wide gets trunc(39 / 2) = 19, so it
            // starts at x + 33. In the first row one 40 high gets (168 - 100 - 40) / 2 = 14 and
            // starts at y + 114.
            const float iconX = x + 14.0f + std::trunc((99.0f - static_cast<float>(size.width)) / 2.0f);
            const float iconY = y + top + std::trunc((bottom - top - static_cast<float>(size.height)) / 2.0f);
            QM_TRY(drawShadowed(const_cast<TextureSet&>(*icon), renderer, 1, iconX, iconY));
        }
        const std::string text = std::string(levelShort) + std::to_string(row.level);
        // A label of 24 bytes or more is dropped rather than cut; its icon is still shown.
        if (text.size() < kLevelLabelCapacity)
            drawShadowed(*font, layer.view(), static_cast<int64_t>(std::trunc(slide.x + 83.0f)),
                         static_cast<int64_t>(std::trunc(top + slide.y + 10.0f)), text, kSkillsTextColour);
    }
    // This copy puts the texts over the icons drawn in the loop.
    QM_TRY_ASSIGN(platform::Texture * texture, refreshTexture(renderer, layer.slot, layer.view()));
    if (!renderer.copy(*texture, nullptr, nullptr).ok()) return skillsDrawFailed();
    return drawScrollBar({kVisibleSkillRows, y + 117.0f, 175.0f}, renderer, textures.sets[kScrollbarSet],
                         slide.listScroll, rows.size(), x + 117.0f);
}

} // namespace qm::ui
