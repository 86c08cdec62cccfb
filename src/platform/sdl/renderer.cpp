/*
 * Drives SDL's OpenGL renderer for one window and keeps beside it the view state that SDL resets.
 * Setters for scale, viewport and clip write into the view of the current target, a texture's or
 * the window's, and then call applyView, which also runs after a target switch, a window resize
 * and a present. Draw calls go through to SDL, except that copies from fractional source
 * rectangles become triangles. State stays at one heap address because the resize watch and the
 * textures point to it, and the destructor cuts both links before it frees SDL's renderer.
 */
#include "platform/sdl/renderer.h"

#include "platform/log.h"
#include "platform/sdl/native.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <numbers>
#include <string>
#include <string_view>

namespace qm::platform {

// fillRects and drawLines hand whole spans of these types to SDL through reinterpret_cast. Equal
// sizes alone do not prove an equal layout, so the members must also stay floats in SDL's order.
static_assert(sizeof(FRect) == sizeof(SDL_FRect) && sizeof(FPoint) == sizeof(SDL_FPoint));

namespace {

SDL_FRect toSdl(const FRect& r) { return {r.x, r.y, r.w, r.h}; }

bool isWhole(const FRect& r)
{
    // A value equal to its truncation has no fraction: a width of 8.0 passes, 8.5 does not. copyEx
    // relies on this before it casts a source rectangle to integers.
    return r.x == std::trunc(r.x) && r.y == std::trunc(r.y) && r.w == std::trunc(r.w) && r.h == std::trunc(r.h);
}

// Every library loaded by the time a renderer exists (the OpenGL driver, the
// window system's libraries that SDL opens itself) stays loaded. The
// launcher's renderer and the game's follow each other, and a library unloaded
// between them would be loaded again; what those libraries keep for
// themselves also stays attributable to them in leak reports, instead of to
// an address that no longer maps to anything.
void keepLoadedLibrariesResident()
{
    // The names are gathered first and opened only after the walk, so that dlopen does not run
    // inside the loader's own iteration.
    std::vector<std::string> libraries;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            // The main program is listed with an empty name, and other entries without ".so" are
            // skipped too.
            if (name.find(".so") != std::string_view::npos)
                static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            // A value other than 0 would end the walk at this library.
            return 0;
        },
        &libraries);
    // RTLD_NOLOAD finds only what is already loaded, and RTLD_NODELETE then keeps it mapped even
    // when its last user closes it. The handles are dropped on purpose, as nothing is ever closed
    // here.
    for (const std::string& library : libraries) dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// SDL resets the viewport and scale of the window, and of a texture target
// it passes through, when the window's size changes. This watch runs after
// SDL's own and puts the views back, with the presentation of the new size.
int restoreViewAfterResize(void* userData, SDL_Event* event)
{
    // The pointer is the one create registered. It stays good when the Renderer object moves, and
    // the destructor removes the watch before State is freed.
    auto* state = static_cast<Renderer::State*>(userData);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
        event->window.windowID == SDL_GetWindowID(state->window))
        applyView(*state);
    // SDL ignores what an event watch returns.
    return 0;
}

// Gives the index that SDL_CreateRenderer expects. The caller must check for -1 first, because SDL
// reads that index as "take the first driver that fits".
int findOpenGlDriver()
{
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "opengl") == 0) return i;
    }
    return -1;
}

// The current viewport in render coordinates.
FRect viewportArea(const Renderer& renderer)
{
    // The viewport's own position is dropped because drawing coordinates already start at its
    // corner: a viewport {10, 20, 300, 200} gives {0, 0, 300, 200}.
    const Rect v = renderer.viewport();
    return {0.0f, 0.0f, static_cast<float>(v.w), static_cast<float>(v.h)};
}

// Kept between geometry calls so that its capacity is reused; one per thread, so threads do not
// share it.
thread_local std::vector<SDL_Vertex> scratchVertices;

// Draws the quad as two triangles that share the diagonal from top-left to bottom-right. The
// colour comes from the kept modulation because SDL_RenderGeometry ignores the colour and alpha
// modulation set on the texture itself.
Status drawTexturedQuad(Renderer::State& r, const Texture::State& texture, const FRect& src,
                        const std::array<FPoint, 4>& corners, Flip flip)
{
    // Texture coordinates are fractions of the texture's size: with a width of 64, a source from x
    // = 16 that is 8.5 wide runs from 0.25 to 24.5 / 64, about 0.383.
    float u0 = src.x / static_cast<float>(texture.width);
    float v0 = src.y / static_cast<float>(texture.height);
    float u1 = (src.x + src.w) / static_cast<float>(texture.width);
    float v1 = (src.y + src.h) / static_cast<float>(texture.height);
    // Mirroring swaps the texture coordinates and leaves the corners alone, so it also holds for a
    // turned quad.
    if (static_cast<int>(flip) & static_cast<int>(Flip::Horizontal)) std::swap(u0, u1);
    if (static_cast<int>(flip) & static_cast<int>(Flip::Vertical)) std::swap(v0, v1);
    const SDL_Color colour{toByte(texture.mod.r), toByte(texture.mod.g), toByte(texture.mod.b),
                           toByte(texture.mod.a)};
    // Corners in the order top-left, top-right, bottom-right, bottom-left.
    const SDL_Vertex vertices[4] = {
        {{corners[0].x, corners[0].y}, colour, {u0, v0}},
        {{corners[1].x, corners[1].y}, colour, {u1, v0}},
        {{corners[2].x, corners[2].y}, colour, {u1, v1}},
        {{corners[3].x, corners[3].y}, colour, {u0, v1}},
    };
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    return sdlStatus(SDL_RenderGeometry(r.renderer, texture.texture, vertices, 4, indices, 6));
}

} // namespace

Renderer::Renderer(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Only the pointer moves. State keeps its address, so the event watch and the textures' links to
// it stay valid.
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

Renderer::~Renderer()
{
    // A moved-from renderer has no state and nothing to release.
    if (!state_ || !state_->renderer) return;
    // The watch goes first, so that no resize event can reach a state that is being taken apart.
    SDL_DelEventWatch(&restoreViewAfterResize, state_.get());
    // The font is released while the texture list and SDL's renderer are still whole.
    state_->debugFont.reset();
    // SDL frees the textures with the renderer; their objects become empty.
    for (Texture::State* texture : state_->textures) {
        // Textures may outlive the renderer. With both pointers null their SDL calls fail with
        // Sdl, and their destructor returns early instead of destroying the SDL texture a second
        // time.
        texture->texture = nullptr;
        texture->renderer = nullptr;
    }
    SDL_DestroyRenderer(state_->renderer);
}

Result<Renderer> Renderer::create(Window& window)
{
    // Hints are read when the renderer is created, so both must be set before SDL_CreateRenderer.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    // Naming the driver turns SDL's batching of draw calls off; the layer
    // flushes where batching would show (texture scale modes), so keep it on.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const int driver = findOpenGlDriver();
    if (driver < 0) {
        SDL_SetError("the OpenGL renderer is not available");
        log::sdlError(SDL_GetError());
        return Error::Sdl;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window.state().window, driver, SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) {
        log::sdlError(SDL_GetError());
        return Error::Sdl;
    }
    // Must follow SDL_CreateRenderer, since the OpenGL driver's libraries are loaded by then.
    keepLoadedLibrariesResident();
    auto state = std::make_unique<State>();
    state->renderer = renderer;
    state->window = window.state().window;
    // These two calls go straight to SDL and do not touch drawBlend or drawColour in State, so
    // State's initial values must say the same for the getters to be right.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    applyView(*state);
    // Registered last, when window, renderer and view are in place, because the watch may use all
    // of them.
    SDL_AddEventWatch(&restoreViewAfterResize, state.get());
    return Renderer(std::move(state));
}

bool Renderer::setVSync(bool on) { return SDL_RenderSetVSync(state_->renderer, on ? 1 : 0) == 0; }

int Renderer::maxTextureSide() const
{
    // Renderers that state no limit (the software one) answer 0.
    constexpr int kUnstatedLimit = 16384;
    // The answer is kept after the first successful query. A failed query returns the default
    // without keeping it, so the next call asks again.
    if (state_->maxTextureSide > 0) return state_->maxTextureSide;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(state_->renderer, &info) != 0) return kUnstatedLimit;
    // Each side falls back on its own: limits of 8192 and 0 become 8192 and 16384, and the answer
    // is 8192.
    const int width = info.max_texture_width > 0 ? info.max_texture_width : kUnstatedLimit;
    const int height = info.max_texture_height > 0 ? info.max_texture_height : kUnstatedLimit;
    state_->maxTextureSide = std::min(width, height);
    return state_->maxTextureSide;
}

// Texture::create adds to this list and the texture's destructor takes its entry out.
size_t Renderer::liveTextures() const { return state_->textures.size(); }

Status Renderer::setDrawColour(Colour c)
{
    // The colour is recorded only once SDL has taken it, so after a failure drawColour() still
    // names the one in force.
    QM_TRY(sdlStatus(SDL_SetRenderDrawColor(state_->renderer, c.r, c.g, c.b, c.a)));
    state_->drawColour = c;
    return success();
}

Colour Renderer::drawColour() const { return state_->drawColour; }

Status Renderer::setDrawBlendMode(BlendMode mode)
{
    // Same order as for the colour: a mode SDL refuses leaves drawBlendMode() unchanged.
    QM_TRY(sdlStatus(SDL_SetRenderDrawBlendMode(state_->renderer, toSdl(mode))));
    state_->drawBlend = mode;
    return success();
}

BlendMode Renderer::drawBlendMode() const { return state_->drawBlend; }

Status Renderer::clear() { return sdlStatus(SDL_RenderClear(state_->renderer)); }

Status Renderer::fillRect(const FRect& rect)
{
    const SDL_FRect r = toSdl(rect);
    return sdlStatus(SDL_RenderFillRectF(state_->renderer, &r));
}

Status Renderer::fillRects(std::span<const FRect> rects)
{
    // An empty span may hold a null pointer, so it never gets as far as SDL.
    if (rects.empty()) return success();
    return sdlStatus(SDL_RenderFillRectsF(state_->renderer, reinterpret_cast<const SDL_FRect*>(rects.data()),
                                          static_cast<int>(rects.size())));
}

Status Renderer::drawRect(const FRect& rect)
{
    const SDL_FRect r = toSdl(rect);
    return sdlStatus(SDL_RenderDrawRectF(state_->renderer, &r));
}

Status Renderer::drawLines(std::span<const FPoint> points)
{
    static_assert(sizeof(FPoint) == sizeof(SDL_FPoint));
    if (points.size() < 2) return success();
    return sdlStatus(SDL_RenderDrawLinesF(state_->renderer, reinterpret_cast<const SDL_FPoint*>(points.data()),
                                          static_cast<int>(points.size())));
}

Status Renderer::copy(const Texture& texture, const FRect* src, const FRect* dst)
{
    return copyEx(texture, src, dst, 0.0, nullptr, Flip::None);
}

// Takes one of two paths. Whole source rectangles go to SDL's own copy calls, fractional ones are
// turned here and drawn as a textured quad; both paths must agree on pivot, direction and flip.
Status Renderer::copyEx(const Texture& texture, const FRect* src, const FRect* dst, double angle,
                        const FPoint* centre, Flip flip)
{
    const Texture::State& t = texture.state();
    // The texture is empty once the renderer it was made on has been destroyed.
    if (!t.texture) return Error::Sdl;
    const FRect area = dst ? *dst : viewportArea(*this);
    const FRect source = src ? *src : FRect{0, 0, static_cast<float>(t.width), static_cast<float>(t.height)};
    if (isWhole(source)) {
        // SDL takes whole source rectangles only; fractional ones go through triangles.
        const SDL_Rect s{static_cast<int>(source.x), static_cast<int>(source.y), static_cast<int>(source.w),
                         static_cast<int>(source.h)};
        const SDL_FRect d = toSdl(area);
        if (angle == 0.0 && flip == Flip::None)
            return sdlStatus(SDL_RenderCopyF(state_->renderer, t.texture, &s, &d));
        // The pivot is measured from the destination's top-left corner, not from the viewport's,
        // hence half of the width and height without the position.
        const SDL_FPoint c = centre ? SDL_FPoint{centre->x, centre->y} : SDL_FPoint{d.w / 2, d.h / 2};
        return sdlStatus(SDL_RenderCopyExF(state_->renderer, t.texture, &s, &d, angle, &c,
                                           static_cast<SDL_RendererFlip>(flip)));
    }
    const FPoint pivot = centre ? *centre : FPoint{area.w / 2, area.h / 2};
    const double radians = angle * std::numbers::pi / 180.0;
    const float cosA = static_cast<float>(std::cos(radians));
    const float sinA = static_cast<float>(std::sin(radians));
    // Corners start relative to the destination's corner, in the order drawTexturedQuad expects.
    std::array<FPoint, 4> corners = {{{0, 0}, {area.w, 0}, {area.w, area.h}, {0, area.h}}};
    for (FPoint& p : corners) {
        const float x = p.x - pivot.x;
        const float y = p.y - pivot.y;
        // With y pointing down this turns clockwise. For area {100, 50, 40, 20}, angle 90 and
        // pivot {20, 10}, the top-left corner has x = -20 and y = -10 and lands at (130, 40), the
        // top right of the turned shape.
        p = {area.x + pivot.x + x * cosA - y * sinA, area.y + pivot.y + x * sinA + y * cosA};
    }
    return drawTexturedQuad(*state_, t, source, corners, flip);
}

Status Renderer::geometry(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices)
{
    if (vertices.empty()) return success();
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        // A null texture argument means plain coloured triangles, while a texture that has become
        // empty is an error.
        sdlTexture = texture->state().texture;
        if (!sdlTexture) return Error::Sdl;
    }
    // Vertices are converted one by one because their colours go to SDL as bytes; a cast of the
    // span would not do.
    scratchVertices.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        scratchVertices[i] = {{v.position.x, v.position.y},
                              {toByte(v.colour.r), toByte(v.colour.g), toByte(v.colour.b), toByte(v.colour.a)},
                              {v.texCoord.x, v.texCoord.y}};
    }
    // Without indices SDL gets null and a count of 0, and then takes the vertices in order, three
    // to a triangle.
    return sdlStatus(SDL_RenderGeometry(state_->renderer, sdlTexture, scratchVertices.data(),
                                        static_cast<int>(scratchVertices.size()),
                                        indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size())));
}

Status Renderer::setTarget(Texture* texture)
{
    // The target is remembered by its State, which keeps its address when the Texture object
    // moves.
    Texture::State* next = texture ? &texture->state() : nullptr;
    if (next && !next->texture) return Error::Sdl;
    QM_TRY(sdlStatus(SDL_SetRenderTarget(state_->renderer, next ? next->texture : nullptr)));
    // Recorded only after SDL has switched, and before applyView, so that the view put back
    // belongs to the new target.
    state_->target = next;
    applyView(*state_);
    return success();
}

// The owner pointer follows the texture through moves, so the result is the object's present
// address.
Texture* Renderer::target() const { return state_->target ? state_->target->owner : nullptr; }

namespace {

// Scale, viewport and clip are read and written through here, which is what keeps each target's
// settings apart.
ViewState& currentView(Renderer::State& r) { return r.target ? r.target->view : r.windowView; }

// Sets one of the current view's rectangles, or clears it for null, and applies the view.
Status setViewRect(Renderer::State& r, std::optional<Rect> ViewState::*field, const Rect* rect)
{
    // The pointer to member picks viewport or clip, so both setters share one path.
    std::optional<Rect>& kept = currentView(r).*field;
    if (rect)
        kept = *rect;
    else
        kept.reset();
    applyView(r);
    return success();
}

} // namespace

Status Renderer::setScale(float x, float y)
{
    // Written as negations so that NaN is refused along with zero and negatives; viewport()
    // divides by these values.
    if (!(x > 0.0f) || !(y > 0.0f)) return Error::BadArgs;
    currentView(*state_).scale = {x, y};
    applyView(*state_);
    return success();
}

FPoint Renderer::scale() const { return currentView(*state_).scale; }

Status Renderer::setViewport(const Rect* rect) { return setViewRect(*state_, &ViewState::viewport, rect); }

Rect Renderer::viewport() const
{
    const ViewState& view = currentView(*state_);
    // A viewport that was set is returned as it was given, since it is already in render
    // coordinates.
    if (view.viewport) return *view.viewport;
    Size full = currentOutputSize();
    // The logical size stands in for the drawable only on the window; a texture target keeps its
    // own pixel size whatever the presentation.
    if (!state_->target && state_->presentation != LogicalPresentation::Disabled && state_->logical.width > 0 &&
        state_->logical.height > 0)
        full = {state_->logical.width, state_->logical.height};
    // The scale is divided out and the fraction cut off: 1280 × 720 at scale 1.5 gives 853 × 480.
    return {0, 0, static_cast<int>(static_cast<float>(full.width) / view.scale.x),
            static_cast<int>(static_cast<float>(full.height) / view.scale.y)};
}

Status Renderer::setClipRect(const Rect* rect) { return setViewRect(*state_, &ViewState::clip, rect); }

std::optional<Rect> Renderer::clipRect() const { return currentView(*state_).clip; }

Size Renderer::outputSize() const
{
    // SDL's output size is the current target's; the window's drawable is
    // what the OpenGL renderer presents into.
    Size size;
    SDL_GL_GetDrawableSize(state_->window, &size.width, &size.height);
    return size;
}

Size Renderer::currentOutputSize() const
{
    if (state_->target) return {state_->target->width, state_->target->height};
    return outputSize();
}

Status Renderer::setLogicalPresentation(int width, int height, LogicalPresentation mode)
{
    // Disabled accepts any size, zero included, and the size is still stored for logicalSize().
    if (mode != LogicalPresentation::Disabled && (width <= 0 || height <= 0)) return Error::BadArgs;
    state_->logical = {width, height};
    state_->presentation = mode;
    applyView(*state_);
    return success();
}

LogicalPresentation Renderer::logicalPresentation() const { return state_->presentation; }
LogicalSize Renderer::logicalSize() const { return state_->logical; }

PresentationGeometry Renderer::presentationGeometry() const
{
    int windowWidth = 0;
    int windowHeight = 0;
    // The window's size is in points and the drawable's in pixels. They differ on high-density
    // displays, so compute gets both.
    SDL_GetWindowSize(state_->window, &windowWidth, &windowHeight);
    const Size output = outputSize();
    return PresentationGeometry::compute(state_->presentation, state_->logical, windowWidth, windowHeight,
                                         output.width, output.height);
}

Result<PixelRead> Renderer::readPixels(const Rect* rect)
{
    const Size size = currentOutputSize();
    SDL_Rect area{0, 0, size.width, size.height};
    if (rect) {
        const SDL_Rect wanted{rect->x, rect->y, rect->w, rect->h};
        // The wanted rectangle is cut to the target: {600, 460, 100, 100} on 640 × 480 becomes
        // {600, 460, 40, 20}. One wholly outside is no error but an empty result, so callers must
        // go by the returned width and height.
        if (!SDL_IntersectRect(&wanted, &area, &area)) return PixelRead{};
    }
    PixelRead read;
    read.width = area.w;
    read.height = area.h;
    // Widened before multiplying so that large areas do not overflow int; 40 × 20 pixels need 3200
    // bytes.
    read.rgba.resize(static_cast<size_t>(area.w) * static_cast<size_t>(area.h) * 4);
    if (read.rgba.empty()) return read;
    PixelScope whole(*state_);
    // The rows are packed without padding. The format is named by its packed value, which on
    // little-endian machines lies in memory as R, G, B, A.
    if (SDL_RenderReadPixels(state_->renderer, &area, SDL_PIXELFORMAT_ABGR8888, read.rgba.data(), area.w * 4) != 0)
        return Error::Sdl;
    return read;
}

Status Renderer::present()
{
    // SDL_RenderPresent returns nothing, so there is no failure to pass on.
    SDL_RenderPresent(state_->renderer);
    // A window resize makes SDL reset the window's viewport; ours stays.
    applyView(*state_);
    return success();
}

} // namespace qm::platform
