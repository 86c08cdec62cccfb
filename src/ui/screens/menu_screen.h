// The main menu screen: a grey field lit where the pointer stands, the glow
// plate, the selected item's glow, a parallax copy of the items, the logo
// drawn moving and fixed, the page title, the items (the selected one
// white), a slider's arrows, the slot picture on the slot pages, the caret
// of a save name being typed, and the flare and lenses that follow the
// pointer, with the animated model between the moving and the fixed logo.
// No pointer sprite: the light stands in for it.
#pragma once

#include "fx/draw/scratch_arena.h"
#include "level/models/model_cache.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "rules/tunables/tunables_lookup.h"
#include "ui/assets/game_assets.h"
#include "ui/screens/menu_step.h"
#include "ui/state/menu.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace qm::ui {

// The menu screen's tunables.
struct MenuLook {
    float flashSpeed = 0.15f;
    uint8_t fade = 60;
    float lightSize = 400.0f;
    tunables::Rgb lightColour{255, 255, 150};
    float flareWidth = 200.0f;
    float flareHeight = 300.0f;
    uint8_t flare = 255;
    float lensDistance = 0.4f;
    float lensSize = 100.0f;
    uint8_t lens = 255;
    float lens2Distance = 1.0f;
    float lens2Size = 50.0f;
    uint8_t lens2 = 255;
};

MenuLook readMenuLook(tunables::Lookup& table);

// What the menu screen draws beside the assets.
struct MenuScreenParts {
    MenuLook look;
    platform::FPoint pointer;
    uint64_t nowMs = 0;
    // The flash level of a flash phase, 0 to 1 (the caret's brightness).
    std::function<float(float)> flashLevel;
    // The thumbnail texture of a save slot; none without one.
    std::function<const platform::Texture*(uint32_t)> thumbnail;
    // The model the MainMenu row names, the name of its animation and the
    // scratch memory its vertices are built in; no model without both.
    const CachedModel* model = nullptr;
    std::string_view animation;
    effects::ScratchArena* scratch = nullptr;
};

// Draws the whole menu screen for the menu's current page (not the credits
// page). Errors: Sdl, logged.
Status drawMenuScreen(platform::Renderer& renderer, GameAssets& assets, const Menu& menu, const MenuState& state,
                      const MenuMotion& motion, const MenuScreenParts& parts);

} // namespace qm::ui
