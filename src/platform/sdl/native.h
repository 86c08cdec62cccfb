// Inside the SDL layer only: the SDL handles behind the public classes and
// the conversions to SDL's values. Nothing outside this folder includes it.
#pragma once

#include "platform/sdl/draw_types.h"
#include "platform/sdl/presentation.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/window.h"

#include <SDL.h>

#include <memory>
#include <optional>
#include <vector>

namespace qm::platform {

// What one render target remembers of its coordinates.
struct ViewState {
    FPoint scale{1.0f, 1.0f};
    std::optional<Rect> viewport; // none: the whole target
    std::optional<Rect> clip;
};

struct Window::State {
    SDL_Window* window = nullptr;
};

struct Renderer::State {
    SDL_Renderer* renderer = nullptr;
    SDL_Window* window = nullptr;
    ViewState windowView;
    Texture::State* target = nullptr;
    std::vector<Texture::State*> textures; // alive, so that they learn when the renderer goes
    LogicalSize logical;
    LogicalPresentation presentation = LogicalPresentation::Disabled;
    int rawPixelDepth = 0; // above 0: the target is drawn in plain pixels
    Colour drawColour{0, 0, 0, 255};
    BlendMode drawBlend = BlendMode::None;
    std::unique_ptr<Texture> debugFont; // made on first use
    int maxTextureSide = 0;              // asked of SDL on first use; a renderer's limit never changes
};

struct Texture::State {
    Texture* owner = nullptr; // the public object, kept current across moves
    SDL_Texture* texture = nullptr;
    Renderer::State* renderer = nullptr;
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::Rgba;
    TextureAccess access = TextureAccess::Static;
    ScaleMode scaleMode = ScaleMode::Linear;
    BlendMode blend = BlendMode::None;
    FColour mod;
    ViewState view;
};

SDL_BlendMode toSdl(BlendMode mode);
SDL_ScaleMode toSdl(ScaleMode mode);

// A colour channel from 0..1 (clamped) as a byte.
Uint8 toByte(float channel);

// An SDL call's 0-or-negative result as a status.
Status sdlStatus(int result);

// Hands the current target's scale, viewport and clip to SDL.
void applyView(Renderer::State& renderer);

// Draws on the current target in plain pixels of the whole target while it
// lives, whatever its scale, viewport, clip and logical presentation.
class PixelScope {
public:
    explicit PixelScope(Renderer::State& renderer);
    ~PixelScope();
    PixelScope(const PixelScope&) = delete;
    PixelScope& operator=(const PixelScope&) = delete;

private:
    Renderer::State& renderer_;
};

} // namespace qm::platform
