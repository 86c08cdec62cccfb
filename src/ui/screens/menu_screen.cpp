/*
 * Paints one frame of the menu from back to front, over a grey clear. The light's centre, derived
 * from the pointer, drives the glow, the shift of the parallax copies, the flare and the lenses.
 * The menu and its state are read but not changed; what lasts between frames is the model's start
 * time and textures in the assets' runtime. The tunables are read separately into a MenuLook,
 * which the caller passes back in with the screen's parts.
 */
#include "ui/screens/menu_screen.h"

#include "platform/log.h"
#include "ui/screens/menu_model.h"
#include "platform/sdl/subsystems.h"
#include "ui/text/menu_text.h"
#include "ui/text/picture_drawing.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {
namespace {

// The values index the assets' picture array, and those of MenuBlend its blend modes, so their
// order must match the order in which those arrays are filled.
enum MenuPicture : size_t { kLogo = 0, kLight, kGlowPlate, kFlare, kLens, kLens2, kArrow, kCaret };
enum MenuBlend : size_t { kBlendItems = 0, kBlendParallax, kBlendFixed, kBlendModel };

constexpr std::array<uint8_t, 3> kMenuWhite{255, 255, 255};
constexpr std::array<uint8_t, 3> kMenuGrey{128, 128, 128};
constexpr float kMenuCentreX = 320.0f;
constexpr size_t kMaxSlotRow = 30;

Error menuSdlFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

uint8_t greyLevel(tunables::Lookup& table, std::string_view name, int64_t fallback)
{
    table.noteUsed(name);
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255 here, but 44 by the
    // cast alone.
    return static_cast<uint8_t>(std::clamp<int64_t>(tunables::readInt(table, name, fallback), 0, 255));
}

float sizeOf(tunables::Lookup& table, std::string_view name, int64_t fallback)
{
    table.noteUsed(name);
    return static_cast<float>(tunables::readInt(table, name, fallback));
}

float factorOf(tunables::Lookup& table, std::string_view name, float fallback)
{
    table.noteUsed(name);
    return tunables::readFloat(table, name, fallback);
}

// A picture of the menu with its blend mode and colour, in a rectangle.
struct Placed {
    // Null when the picture is not loaded; drawPlaced then draws nothing and reports success, so
    // the rest of the menu still appears.
    platform::Texture* texture = nullptr;
    platform::BlendMode blend = platform::BlendMode::Blend;
    std::array<uint8_t, 3> colour = kMenuWhite;
};

Status drawPlaced(platform::Renderer& renderer, const Placed& picture, const platform::FRect& to,
                  const platform::FRect* from = nullptr, platform::Flip flip = platform::Flip::None)
{
    if (picture.texture == nullptr) return success();
    platform::Texture& texture = *picture.texture;
    // Set for each draw because one texture serves several looks: the logo is drawn in the
    // parallax blend and later in the fixed one. A failure here is ignored, unlike a failed copy.
    static_cast<void>(texture.setBlendMode(picture.blend));
    static_cast<void>(
        texture.setColourMod(picture.colour[0] / 255.0f, picture.colour[1] / 255.0f, picture.colour[2] / 255.0f));
    const bool drawn = flip == platform::Flip::None ? renderer.copy(texture, from, &to).ok()
                                                    : renderer.copyEx(texture, from, &to, 0.0, nullptr, flip).ok();
    return drawn ? success() : menuSdlFailed();
}

// A square of side `side` centred on a point, its corner moved by half a pixel.
platform::FRect centredSquare(platform::FPoint centre, float side)
{
    // A side of 400 around (320, 240) puts the corner at (120.5, 40.5).
    return {centre.x - side / 2.0f + 0.5f, centre.y - side / 2.0f + 0.5f, side, side};
}

// Lives for a single frame and holds references, so the renderer, assets, menu, state and parts
// must outlive it. The light's centre and the visible rows are worked out once in the constructor,
// which keeps the layers of a frame in agreement.
class MenuPainter {
public:
    MenuPainter(platform::Renderer& renderer, GameAssets& assets, const Menu& menu, const MenuState& state,
                const MenuScreenParts& parts)
        : renderer_(renderer), assets_(assets), menu_(menu), state_(state), parts_(parts),
          light_(menuLightCentre(parts.pointer)),
          rows_(visibleMenuRows(state, menu.items().size()))
    {
    }

    Status draw(const MenuMotion& motion)
    {
        // The fade level is the grey that the whole target is cleared to before any picture is
        // laid on it.
        const uint8_t g = parts_.look.fade;
        if (!renderer_.setDrawColour({g, g, g, 255}) || !renderer_.clear()) return menuSdlFailed();
        const tunables::Rgb light = parts_.look.lightColour;
        // The order of the calls from here on is the stacking order. The parallax copies go under
        // the model, while the fixed logo, the title and the items go over it and stay readable.
        // The flare and lenses come last, over everything. The first step that fails ends the
        // frame.
        QM_TRY(drawPlaced(renderer_, picture(kLight, kBlendItems, {light.red, light.green, light.blue}),
                          centredSquare(light_, parts_.look.lightSize)));
        QM_TRY(drawPlaced(renderer_, picture(kGlowPlate, kBlendItems), {-29.5f, -29.5f, 480.0f, 212.0f}));
        QM_TRY(drawSelectedGlow());
        QM_TRY(drawParallax());
        // The point (210, 76) is the middle of the fixed logo: 10 + 400 / 2 and 10 + 132 / 2. The
        // shift thus depends on how far the light is from that middle.
        const platform::FRect movingLogo{10.0f + parallaxShift(210.0f - light_.x) + 0.5f,
                                         10.0f + parallaxShift(76.0f - light_.y) + 0.5f, 400.0f, 132.0f};
        QM_TRY(drawPlaced(renderer_, picture(kLogo, kBlendParallax, {200, 200, 200}), movingLogo));
        QM_TRY(drawModel());
        QM_TRY(drawPlaced(renderer_, picture(kLogo, kBlendFixed, {200, 200, 200}), {10.5f, 10.5f, 400.0f, 132.0f}));
        QM_TRY(drawTitle());
        QM_TRY(drawItems());
        QM_TRY(drawSliderArrows());
        QM_TRY(drawSlotPicture());
        QM_TRY(drawCaret(motion));
        return drawFlareAndLenses();
    }

private:
    Placed picture(MenuPicture which, MenuBlend blend, std::array<uint8_t, 3> colour = kMenuWhite) const
    {
        // The returned pointer refers to the texture inside the assets, so it must not be kept
        // once that picture is replaced.
        std::optional<platform::Texture>& texture = assets_.pictures[which];
        return {texture ? &*texture : nullptr, assets_.blendModes[blend], colour};
    }

    // The range is half open: with first 2 and end 5, rows 2, 3 and 4 are visible.
    bool visible(size_t row) const { return row >= rows_.first && row < rows_.end; }
    // A page without an entry in the selection array falls back to row 0. The result is not
    // checked against the item count here.
    size_t selected() const { return state_.page < state_.selectedItem.size() ? state_.selectedItem[state_.page] : 0; }

    Status text(TextureFont& font, std::string_view line, std::array<uint8_t, 3> colour, MenuBlend blend, float x,
                float y, float scale)
    {
        // The number returned by the text drawing is not needed, so only its error is passed on.
        const Result<float> drawn = drawMenuText(font, renderer_, line, colour, assets_.blendModes[blend], x, y, scale);
        return drawn ? success() : Status(drawn.error());
    }

    Status drawSelectedGlow()
    {
        const std::span<const MenuItem> items = menu_.items();
        const size_t row = selected();
        // The selection may lie past the items or be scrolled out of view, and then there is no
        // glow.
        if (row >= items.size() || !visible(row)) return success();
        // Drawn at twice the size and 10 lower than the item itself, which drawItems later puts on
        // top.
        return text(assets_.glowFont, menu_.itemText(items[row]), kMenuWhite, kBlendItems, kMenuCentreX,
                    menu_.itemY(row) + 10.0f, 2.0f);
    }

    Status drawParallax()
    {
        const std::span<const MenuItem> items = menu_.items();
        // One sideways shift serves every row, since the rows share a centre. The vertical shift
        // is taken row by row from the distance to the light, so rows above and below it move
        // differently.
        const float dx = parallaxShift(kMenuCentreX - light_.x);
        for (size_t row = rows_.first; row < rows_.end; ++row) {
            const float y = menu_.itemY(row);
            QM_TRY(text(assets_.menuFont, menu_.itemText(items[row]), kMenuWhite, kBlendParallax, kMenuCentreX + dx,
                        y + parallaxShift(y - light_.y), 1.0f));
        }
        return success();
    }

    // The model's materials load on the first frame that shows it, and its
    // animation counts from that frame.
    Status drawModel()
    {
        // The scratch memory is as necessary as the model, because the vertices are built in it.
        if (parts_.model == nullptr || parts_.scratch == nullptr) return success();
        MenuRuntime& runtime = assets_.runtime;
        const Model& model = parts_.model->model;
        if (!runtime.modelShown) {
            // Marked before the loading, so a texture that fails to load is not tried again on
            // every frame.
            runtime.modelShown = true;
            runtime.modelStartMs = parts_.nowMs;
            if (!model.parts.empty()) loadMenuMaterials(renderer_, assets_.store, model, runtime.sceneTextures);
        }
        // The times are unsigned, so a clock reading before the start would wrap to a huge value;
        // it counts as 0 instead.
        const uint64_t elapsed = parts_.nowMs > runtime.modelStartMs ? parts_.nowMs - runtime.modelStartMs : 0;
        return drawMenuModel(renderer_, *parts_.model, runtime.sceneTextures, assets_.blendModes[kBlendModel],
                             menuAnimationFrame(model, parts_.animation, elapsed), *parts_.scratch);
    }

    Status drawTitle()
    {
        // The title moves with the page's offset. A page not listed below has no title.
        const float y = 170.0f + menu_.pageOffset();
        switch (state_.page) {
        case kLoadPage: return title(menu_.text(307, "load"), y);
        case kSavePage: return title(menu_.text(301, "save"), y);
        case kOptionsPage: return title(menu_.text(302, "options"), y);
        case kSoundPage: return title(menu_.text(309, "sound options"), y);
        case kGraphicsPage: return title(menu_.text(310, "graphics options"), y);
        default: return success();
        }
    }

    Status title(std::string_view line, float y)
    {
        return text(assets_.menuFont, line, kMenuWhite, kBlendFixed, kMenuCentreX, y, 1.0f);
    }

    Status drawItems()
    {
        const std::span<const MenuItem> items = menu_.items();
        const size_t chosen = selected();
        for (size_t row = rows_.first; row < rows_.end; ++row) {
            // The chosen row is left for after the loop, so its white text lies over any grey
            // neighbour it touches.
            if (row == chosen) continue;
            QM_TRY(text(assets_.menuFont, menu_.itemText(items[row]), kMenuGrey, kBlendItems, kMenuCentreX,
                        menu_.itemY(row), 1.0f));
        }
        if (chosen >= items.size() || !visible(chosen)) return success();
        return text(assets_.menuFont, menu_.itemText(items[chosen]), kMenuWhite, kBlendItems, kMenuCentreX,
                    menu_.itemY(chosen), 1.0f);
    }

    Status drawSliderArrows()
    {
        const std::optional<std::array<platform::FRect, 2>> arrows = menu_.sliderArrows();
        // No value means that there are no arrows to show, which is not an error.
        if (!arrows) return success();
        const Placed arrow = picture(kArrow, kBlendItems);
        // One picture serves both ends: the first arrow is the mirrored one.
        QM_TRY(drawPlaced(renderer_, arrow, (*arrows)[0], nullptr, platform::Flip::Horizontal));
        return drawPlaced(renderer_, arrow, (*arrows)[1]);
    }

    Status drawSlotPicture()
    {
        if (state_.page != kLoadPage && state_.page != kSavePage) return success();
        const size_t row = selected();
        // Frame 0 is the backing and frame 1 stands in for an absent thumbnail, so the set needs
        // both before either is drawn.
        if (row >= kMaxSlotRow || assets_.save.frameCount() < 2) return success();
        QM_TRY(drawFrame(assets_.save, renderer_, 0, 407.0f, 5.0f));
        const std::span<const MenuItem> items = menu_.items();
        // While a name is being typed, the slot it is for decides the thumbnail, whatever row is
        // selected.
        const auto slot = static_cast<uint32_t>(state_.wantsTextEntry ? state_.typedSlot : items[row].argument);
        const platform::Texture* thumbnail = parts_.thumbnail ? parts_.thumbnail(slot) : nullptr;
        if (thumbnail == nullptr) return drawFrame(assets_.save, renderer_, 1, 412.0f, 10.0f);
        // The whole thumbnail is stretched to this size whatever its own, with its corner 5 in
        // from the backing's on both axes.
        const platform::FRect to{412.0f, 10.0f, 213.0f, 160.0f};
        return renderer_.copy(*thumbnail, nullptr, &to) ? success() : menuSdlFailed();
    }

    Status drawCaret(const MenuMotion& motion)
    {
        if (!state_.wantsTextEntry) return success();
        const std::span<const MenuItem> items = menu_.items();
        // Found by the slot number rather than by the selection, so the caret stays with the row
        // being typed into. If that row is gone or scrolled away there is no caret.
        const auto row = std::find_if(items.begin(), items.end(), [&](const MenuItem& item) {
            return item.kind == item_kind::kSlotRow && item.argument == state_.typedSlot;
        });
        if (row == items.end() || !visible(static_cast<size_t>(row - items.begin()))) return success();
        // The length is capped so that the view cannot run past the name's capacity.
        const std::string_view typed(state_.typedName.data(), std::min<size_t>(state_.typedLength, kSaveNameCapacity));
        // The name is centred on x 320, so it ends half its width to the right, and the caret
        // stands one further: a width of 100 gives x 371.
        const float x = 321.0f + menu_.textWidth(typed) / 2.0f;
        // Without a flash function the caret stays at full brightness.
        const float level = parts_.flashLevel ? parts_.flashLevel(motion.flashPhase) : 1.0f;
        // Clamped before the cast, so a level of 1.2 gives 255 and not a wrapped value; 0.5 gives
        // 127.
        const auto l = static_cast<uint8_t>(std::clamp(255.0f * level, 0.0f, 255.0f));
        return drawPlaced(renderer_, picture(kCaret, kBlendItems, {l, l, l}),
                          {x, menu_.itemY(static_cast<size_t>(row - items.begin())) - 20.0f, 30.0f, 30.0f});
    }

    Status drawFlareAndLenses()
    {
        const MenuLook& look = parts_.look;
        // Tested here rather than left to drawPlaced, because the source rectangle needs the
        // texture's size.
        if (const std::optional<platform::Texture>& flare = assets_.pictures[kFlare]) {
            // The picture's last row is left out, so a height of 64 reads 63 rows. The lower bound
            // keeps a picture one row high from giving an empty rectangle.
            const platform::FRect from{0.0f, 0.0f, static_cast<float>(flare->width()),
                                       static_cast<float>(std::max(flare->height() - 1, 1))};
            const platform::FRect to{light_.x - look.flareWidth / 2.0f + 0.5f,
                                     light_.y - look.flareHeight / 2.0f + 0.5f, look.flareWidth, look.flareHeight};
            QM_TRY(drawPlaced(renderer_, picture(kFlare, kBlendItems, {look.flare, look.flare, look.flare}), to,
                              &from));
        }
        // Both lenses take their place from the light through lensCentre and differ in distance,
        // size and brightness, so they move as the pointer does.
        QM_TRY(drawPlaced(renderer_, picture(kLens, kBlendFixed, {look.lens, look.lens, look.lens}),
                          centredSquare(lensCentre(light_, look.lensDistance), look.lensSize)));
        return drawPlaced(renderer_, picture(kLens2, kBlendFixed, {look.lens2, look.lens2, look.lens2}),
                          centredSquare(lensCentre(light_, look.lens2Distance), look.lens2Size));
    }

    platform::Renderer& renderer_;
    GameAssets& assets_;
    const Menu& menu_;
    const MenuState& state_;
    const MenuScreenParts& parts_;
    platform::FPoint light_;
    MenuRows rows_;
};

} // namespace

MenuLook readMenuLook(tunables::Lookup& table)
{
    // Starts from the defaults of MenuLook, which serve as fallbacks for the factors and the
    // colour. The sizes and grey levels take their fallbacks from the calls below, so changing the
    // struct's defaults does not affect them.
    MenuLook look;
    look.flashSpeed = factorOf(table, "tile_flash_speed", look.flashSpeed);
    look.fade = greyLevel(table, "menu_fade_intensity", 60);
    look.lightSize = sizeOf(table, "menu_fade_size", 400);
    // Noted by hand because the colour is read directly, not through one of the helpers that note
    // the name themselves.
    table.noteUsed("menu_light_color");
    look.lightColour = tunables::readColour(table, "menu_light_color", look.lightColour);
    look.flareWidth = sizeOf(table, "menu_flare_width", 200);
    look.flareHeight = sizeOf(table, "menu_flare_height", 300);
    look.flare = greyLevel(table, "menu_flare_intensity", 255);
    look.lensDistance = factorOf(table, "menu_lens_dist", look.lensDistance);
    look.lensSize = sizeOf(table, "menu_lens_size", 100);
    look.lens = greyLevel(table, "menu_lens_intensity", 255);
    look.lens2Distance = factorOf(table, "menu_lens2_dist", look.lens2Distance);
    look.lens2Size = sizeOf(table, "menu_lens2_size", 50);
    look.lens2 = greyLevel(table, "menu_lens2_intensity", 255);
    return look;
}

Status drawMenuScreen(platform::Renderer& renderer, GameAssets& assets, const Menu& menu, const MenuState& state,
                      const MenuMotion& motion, const MenuScreenParts& parts)
{
    // The painter is a temporary that lasts until the drawing returns, so the references it holds
    // stay valid throughout.
    return MenuPainter(renderer, assets, menu, state, parts).draw(motion);
}

} // namespace qm::ui
