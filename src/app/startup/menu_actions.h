// The menu as the input reaches it: the page tables and steps over the
// main menu's state, font and texts, the option values it links, the game
// actions it asks for, the options file written when an option changed,
// and the slot thumbnails made into the menu's textures.
#pragma once

#include "app/loop/app.h"
#include "app/startup/game_actions.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "saves/slots.h"
#include "ui/input/input_seams.h"
#include "ui/state/menu.h"

#include <array>
#include <optional>

namespace qm::app {

// The slot list's thumbnails as textures of the renderer; they must go
// before it.
class SlotTextures final : public saves::SlotThumbnails {
public:
    explicit SlotTextures(platform::Renderer* renderer) : renderer_(renderer) {}
    void set(uint32_t slot, std::span<const uint8_t> pixels) override;
    void clear(uint32_t slot) override;
    const platform::Texture* texture(uint32_t slot) const;
    void releaseTextures() { textures_ = {}; }

private:
    platform::Renderer* renderer_;
    std::array<std::optional<platform::Texture>, saves::kSlotCount> textures_;
};

class AppMenuActions final : public ui::MenuActions {
public:
    // `actions` is borrowed; none: the menu asks for nothing.
    AppMenuActions(App& app, GameActions* actions) : app_(app), actions_(actions) {}

    Status runAction(ui::MenuAction action) override;
    ui::MenuAction applyAction(ui::MenuState& state) override;
    void stepSlider(ui::MenuState& state) override;
    uint8_t selectedItemKind(const ui::MenuState& state) const override;
    int8_t sliderArrowAt(const ui::MenuState& state, platform::FPoint point) const override;
    ui::MenuAction clickItem(ui::MenuState& state, platform::FPoint point) override;
    void writeOptions() override;
    bool fontHasGlyph(uint8_t byte) const override;

private:
    ui::Menu menuOf(ui::MenuState& state) const;
    uint64_t nowMs() const { return app_.platform != nullptr ? app_.platform->ticksMs() : 0; }

    App& app_;
    GameActions* actions_;
};

} // namespace qm::app
