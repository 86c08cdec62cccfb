/*
 * Makes SDL textures, fills them with pixels, and keeps their size, blending, sampling and
 * modulation beside them so that the getters need not ask SDL. Each State sits on the heap, listed
 * by raw pointer in the renderer, and its owner pointer leads back to the Texture object, which
 * may move. Either side may go first: a dying texture takes itself off the list, and a dying
 * renderer empties the states still listed, after which calls that need SDL fail with Sdl.
 */
#include "platform/sdl/texture.h"

#include "platform/sdl/native.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace qm::platform {

// g++ 12 at -O2 takes the temporary that create() returns for a dangling owner:
// it does not follow the move into the Result, which points the owner anew.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
Texture::Texture(std::unique_ptr<State> state) : state_(std::move(state)) { state_->owner = this; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

Texture::Texture(Texture&& other) noexcept : state_(std::move(other.state_))
{
    // The State itself does not move, so the renderer's list and target stay right and only the
    // way back needs renewing. A moved-from source has no State to renew.
    if (state_) state_->owner = this;
}

Texture& Texture::operator=(Texture&& other) noexcept
{
    if (this != &other) {
        // The old State passes to a local whose destructor does the full clean-up at the end of
        // the block: off the list, SDL texture destroyed, target reset if it was the target.
        Texture dying(std::move(*this));
        state_ = std::move(other.state_);
        if (state_) state_->owner = this;
    }
    return *this;
}

Texture::~Texture()
{
    // Nothing is left to do for a moved-from texture, or for one whose renderer went first and
    // freed the SDL texture with it.
    if (!state_ || !state_->renderer) return;
    Renderer::State& renderer = *state_->renderer;
    std::erase(renderer.textures, state_.get());
    const bool wasTarget = renderer.target == state_.get();
    // SDL falls back to the window when the current target goes.
    SDL_DestroyTexture(state_->texture);
    // The target is cleared before applyView, so that the window's view is applied and not that of
    // the texture just destroyed.
    if (wasTarget) {
        renderer.target = nullptr;
        applyView(renderer);
    }
}

Result<Texture> Texture::create(Renderer& renderer, TextureFormat format, TextureAccess access, int width,
                                int height)
{
    // ABGR8888 names a packed value; on little-endian machines its bytes lie in memory as R, G, B,
    // A. IYUV holds separate Y, U and V planes.
    const Uint32 sdlFormat = format == TextureFormat::Rgba ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_IYUV;
    const int sdlAccess = access == TextureAccess::Static      ? SDL_TEXTUREACCESS_STATIC
                          : access == TextureAccess::Streaming ? SDL_TEXTUREACCESS_STREAMING
                                                               : SDL_TEXTUREACCESS_TARGET;
    Renderer::State& owner = renderer.state();
    SDL_Texture* texture = SDL_CreateTexture(owner.renderer, sdlFormat, sdlAccess, width, height);
    if (!texture) return Error::Sdl;
    auto state = std::make_unique<State>();
    state->texture = texture;
    state->renderer = &owner;
    state->width = width;
    state->height = height;
    state->format = format;
    state->access = access;
    // The planar format carries no alpha, so it starts without blending.
    state->blend = format == TextureFormat::Rgba ? BlendMode::Blend : BlendMode::None;
    SDL_SetTextureBlendMode(texture, toSdl(state->blend));
    // Set explicitly, since SDL would otherwise take the sampling from its global scale-quality
    // hint.
    SDL_SetTextureScaleMode(texture, toSdl(state->scaleMode));
    // The raw pointer stays good because State never changes address, and the texture's destructor
    // erases it.
    owner.textures.push_back(state.get());
    return Texture(std::move(state));
}

Result<Texture> Texture::fromRgba(Renderer& renderer, int width, int height, std::span<const uint8_t> pixels,
                                  int pitch)
{
    // The bound on width keeps width * 4 within int in the lines below.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4) return Error::BadArgs;
    if (pitch == 0) pitch = width * 4;
    if (pitch < width * 4) return Error::BadArgs;
    // The last row needs only its pixels, not the full pitch: width 3, height 2 and pitch 16 need
    // 16 + 12 = 28 bytes, not 32.
    const uint64_t needed =
        static_cast<uint64_t>(pitch) * static_cast<uint64_t>(height - 1) + static_cast<uint64_t>(width) * 4;
    if (pixels.size() < needed) return Error::BadArgs;
    QM_TRY_ASSIGN(Texture texture, create(renderer, TextureFormat::Rgba, TextureAccess::Static, width, height));
    // If the upload fails, the local texture is destroyed on return and leaves the renderer's
    // list.
    QM_TRY(texture.update(nullptr, pixels.data(), pitch));
    return texture;
}

Result<Texture> Texture::fromCoverage(Renderer& renderer, int width, int height, std::span<const uint8_t> coverage)
{
    if (width <= 0 || height <= 0 || width > INT_MAX / 4) return Error::BadArgs;
    // Dividing avoids a product that could overflow. For 100 × 50, 5000 bytes give 50 rows and
    // pass, while 4999 give 49 and fail.
    if (coverage.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) return Error::BadArgs;
    QM_TRY_ASSIGN(Texture texture, create(renderer, TextureFormat::Rgba, TextureAccess::Static, width, height));
    // A band of about 256 KiB of RGBA: large enough that the calls cost
    // nothing beside the copies, small beside the atlas itself.
    constexpr size_t kBandBytes = 256 * 1024;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // A width of 1024 has rows of 4096 bytes and so bands of 64 rows. A row longer than the band
    // gives 0, which is raised to 1 so that the loop moves on, and a low image never gets a band
    // taller than itself.
    const int bandRows = static_cast<int>(std::clamp<size_t>(kBandBytes / rowBytes, 1, static_cast<size_t>(height)));
    std::vector<uint8_t> band(rowBytes * static_cast<size_t>(bandRows));
    for (int top = 0; top < height; top += bandRows) {
        // The last band may be shorter: a height of 150 in bands of 64 goes up as 64, 64 and 22
        // rows.
        const int rows = std::min(bandRows, height - top);
        const uint8_t* source = coverage.data() + static_cast<size_t>(top) * static_cast<size_t>(width);
        const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(width);
        for (size_t i = 0; i < count; ++i) {
            uint8_t* pixel = band.data() + i * 4;
            // White with the coverage as alpha, so that the colour modulation alone decides the
            // drawn colour.
            pixel[0] = 255;
            pixel[1] = 255;
            pixel[2] = 255;
            pixel[3] = source[i];
        }
        const Rect area{0, top, width, rows};
        // SDL has copied the pixels when this returns, so the next pass can refill the same band.
        QM_TRY(texture.update(&area, band.data(), static_cast<int>(rowBytes)));
    }
    return texture;
}

int Texture::width() const { return state_->width; }
int Texture::height() const { return state_->height; }
TextureFormat Texture::format() const { return state_->format; }
TextureAccess Texture::access() const { return state_->access; }

Status Texture::update(const Rect* rect, const void* pixels, int pitch)
{
    if (!state_->texture) return Error::Sdl;
    // Left unset without a rectangle; SDL then gets null, meaning the whole texture.
    SDL_Rect area;
    if (rect) area = {rect->x, rect->y, rect->w, rect->h};
    return sdlStatus(SDL_UpdateTexture(state_->texture, rect ? &area : nullptr, pixels, pitch));
}

Status Texture::updateYuv(const Rect* rect, const uint8_t* y, int yPitch, const uint8_t* u, int uPitch,
                          const uint8_t* v, int vPitch)
{
    if (!state_->texture) return Error::Sdl;
    SDL_Rect area;
    if (rect) area = {rect->x, rect->y, rect->w, rect->h};
    return sdlStatus(SDL_UpdateYUVTexture(state_->texture, rect ? &area : nullptr, y, yPitch, u, uPitch, v, vPitch));
}

// The pointer is valid until unlock(), and SDL allows locking only for streaming textures. The
// memory is for writing and need not hold the old pixels, and rows lie pitch bytes apart, which
// may be more than the pixels take.
Result<LockedPixels> Texture::lock(const Rect* rect)
{
    if (!state_->texture) return Error::Sdl;
    SDL_Rect area;
    if (rect) area = {rect->x, rect->y, rect->w, rect->h};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(state_->texture, rect ? &area : nullptr, &pixels, &pitch) != 0) return Error::Sdl;
    return LockedPixels{static_cast<uint8_t*>(pixels), pitch};
}

void Texture::unlock()
{
    if (state_->texture) SDL_UnlockTexture(state_->texture);
}

Status Texture::setBlendMode(BlendMode mode)
{
    // The mode is kept only if SDL takes it, so blendMode() names the one in force.
    if (!state_->texture || SDL_SetTextureBlendMode(state_->texture, toSdl(mode)) != 0) return Error::Sdl;
    state_->blend = mode;
    return success();
}

BlendMode Texture::blendMode() const { return state_->blend; }

Status Texture::setScaleMode(ScaleMode mode)
{
    if (!state_->texture) return Error::Sdl;
    // Draws are queued; the sampling of draws already made must not change.
    SDL_RenderFlush(state_->renderer->renderer);
    if (SDL_SetTextureScaleMode(state_->texture, toSdl(mode)) != 0) return Error::Sdl;
    state_->scaleMode = mode;
    return success();
}

ScaleMode Texture::scaleMode() const { return state_->scaleMode; }

Status Texture::setColourMod(float r, float g, float b)
{
    if (!state_->texture || SDL_SetTextureColorMod(state_->texture, toByte(r), toByte(g), toByte(b)) != 0)
        return Error::Sdl;
    // Kept as floats clamped to 0 to 1, so 1.5 is stored as 1. Triangle copies in the renderer
    // read these values, because SDL applies its own modulation only to plain copies.
    state_->mod.r = std::clamp(r, 0.0f, 1.0f);
    state_->mod.g = std::clamp(g, 0.0f, 1.0f);
    state_->mod.b = std::clamp(b, 0.0f, 1.0f);
    return success();
}

Status Texture::setAlphaMod(float a)
{
    if (!state_->texture || SDL_SetTextureAlphaMod(state_->texture, toByte(a)) != 0) return Error::Sdl;
    state_->mod.a = std::clamp(a, 0.0f, 1.0f);
    return success();
}

FColour Texture::colourMod() const { return state_->mod; }

} // namespace qm::platform
