/*
 * Computes each frame's layout and keeps an offscreen target that matches it. Settings and window
 * size give the margins, the margins give the background enlargement and, with the window size,
 * the render scale; the order is fixed because each step reads the one before. prepare publishes
 * the layout in one process-wide record, remakes the target when needed and binds it, so it must
 * run before anything reads the margins or draws.
 */
#include "level/view/presentation.h"

#include "level/view/upscale.h"
#include "platform/log.h"
#include "platform/sdl/presentation.h"
#include "platform/sdl/subsystems.h"

#include <algorithm>
#include <cmath>

namespace qm::present {
namespace {

// The frame being drawn; written only by prepare, on the main thread.
FrameLayout current;

bool anyFullFrame(const FullFrameScreens& screens)
{
    return screens.video || screens.keypad || screens.menu || screens.inventory || screens.picture;
}

// The view size from the rules, at least the frame's, with its lowest bit clear.
int32_t evenAtLeast(int32_t size, int32_t frame) { return (size > frame ? size : frame) & ~int32_t{1}; }

// A zero size counts as unknown, which also protects the divisions by the output's height.
bool known(std::optional<platform::Size> output)
{
    return output && output->width > 0 && output->height > 0;
}

void placeMargins(FrameLayout& layout, const PresentSettings& settings, std::optional<platform::Size> output)
{
    if (!settings.inPlay || anyFullFrame(settings.screens)) return;
    const int32_t width = evenAtLeast(settings.viewWidth, platform::kFrameWidth);
    // Even sizes make the halved margins whole numbers: a view 801 wide becomes 800 and gives a
    // margin of 80.
    const int32_t height = evenAtLeast(settings.viewHeight, platform::kFrameHeight);
    layout.marginX = static_cast<float>(width - platform::kFrameWidth) * 0.5f;
    // Only "adaptive" widens the view to the window's shape.
    if (settings.scaling == platform::ScalingMode::Adaptive && known(output)) {
        // The width that gives the view the window's shape at its own height. A 1920 × 1080 window
        // with height 480 gives 853.3, so the margin is floor(106.67) = 106. A narrower window
        // gives a smaller or negative value, and the rules' margin stays.
        const double wide = static_cast<double>(output->width) * height / output->height;
        const float widened = static_cast<float>(std::floor((wide - platform::kFrameWidth) * 0.5));
        layout.marginX = std::max(layout.marginX, widened);
    }
    layout.marginY = static_cast<float>(height - platform::kFrameHeight) * 0.5f;
}

void scaleBackground(FrameLayout& layout, const PresentSettings& settings)
{
    if ((layout.marginX <= 0.0f && layout.marginY <= 0.0f) || !settings.inPlay) return;
    const TextureSize frame = settings.background;
    // The larger ratio of the two axes wins, so the background covers the view both ways. Margins
    // of 106 and 0 over a 640 × 480 background give 852 / 640 = 1.33. A zero dimension is skipped
    // to avoid dividing by it.
    if (frame.width != 0)
        layout.backgroundScale =
            std::max((2.0f * layout.marginX + platform::kFrameWidth) / static_cast<float>(frame.width), 1.0f);
    if (frame.height != 0)
        layout.backgroundScale = std::max((2.0f * layout.marginY + platform::kFrameHeight) /
                                              static_cast<float>(frame.height),
                                          layout.backgroundScale);
}

// The render scale each scaling mode would pick for a window v views wide and
// c views high.
float automaticScale(platform::ScalingMode mode, float v, float c)
{
    // For v = 3 and c = 2.25, Integer gives 2, Stretch 3 and the others 3. The small offsets
    // absorb near misses: 1.9995 still counts as 2 for Integer, and 2.04 is not rounded up to 3 by
    // the others.
    switch (mode) {
    case platform::ScalingMode::Integer: return std::floor(std::min(v, c) + 0.001f);
    case platform::ScalingMode::Stretch: return std::ceil(std::max(v, c) - 0.05f);
    case platform::ScalingMode::Sharp:
    case platform::ScalingMode::Smooth:
    case platform::ScalingMode::Adaptive:
    case platform::ScalingMode::StretchBlur: break;
    }
    return std::ceil(std::min(v, c) - 0.05f);
}

uint32_t chooseRenderScale(const FrameLayout& layout, const PresentSettings& settings,
                           std::optional<platform::Size> output)
{
    // A fixed scale wins over the automatic and hires switches, but not over the maximum.
    if (settings.fixedScale != 0) return std::min(settings.fixedScale, kMaxRenderScale);
    if (!settings.autoScale || !settings.hires || !known(output)) return 1;
    const float v = static_cast<float>(output->width) / (2.0f * layout.marginX + platform::kFrameWidth);
    const float c = static_cast<float>(output->height) / (2.0f * layout.marginY + platform::kFrameHeight);
    const float cap = static_cast<float>(std::min(settings.scaleCap, kMaxRenderScale));
    // The lower bound is applied last, so even a cap of 0 gives scale 1.
    return static_cast<uint32_t>(std::max(std::min(automaticScale(settings.scaling, v, c), cap), 1.0f));
}

void dropTarget(PresentTarget& app)
{
    // The renderer must let go of the target before the texture is destroyed.
    if (app.target && app.renderer.target() == &*app.target) (void)app.renderer.setTarget(nullptr);
    app.target.reset();
    for (std::optional<platform::Texture>* follower : app.followers) follower->reset();
}

void makeTarget(const PresentSettings& settings, const FrameLayout& layout, PresentTarget& app)
{
    dropTarget(app);
    const float scale = static_cast<float>(layout.renderScale);
    const int width = static_cast<int>((2.0f * layout.marginX + platform::kFrameWidth) * scale);
    const int height = static_cast<int>((2.0f * layout.marginY + platform::kFrameHeight) * scale);
    Result<platform::Texture> made = platform::Texture::create(app.renderer, platform::TextureFormat::Rgba,
                                                               platform::TextureAccess::Target, width, height);
    if (made) {
        app.target.emplace(std::move(made).value());
        (void)app.target->setBlendMode(platform::BlendMode::None);
        app.renderScale = layout.renderScale;
    } else {
        log::sdlError(platform::lastError());
        // The App's scale must describe what is really drawn to; bindTarget and the upscale factor
        // read it, not the layout's.
        app.renderScale = 1;
    }
    app.presenter.applyScaling(settings.scaling, layout.marginX, layout.marginY,
                               app.target ? &*app.target : nullptr);
}

void bindTarget(const FrameLayout& layout, PresentTarget& app)
{
    // Without a target the renderer is left as it is, with no scale or viewport set here.
    if (!app.target) return;
    const float scale = static_cast<float>(app.renderScale);
    (void)app.renderer.setTarget(&*app.target);
    (void)app.renderer.setScale(scale, scale);
    if (const std::optional<platform::Rect> frame = frameViewport(layout.marginX, layout.marginY))
        (void)app.renderer.setViewport(&*frame);
}

} // namespace

std::optional<platform::Rect> frameViewport(float marginX, float marginY)
{
    if (marginX == 0.0f && marginY == 0.0f) return std::nullopt;
    // The doubled vertical margin puts the interface at the bottom of the view: margins 80 and 60
    // give (80, 120), and 120 + 480 is the full height of 600.
    return platform::Rect{static_cast<int>(marginX), static_cast<int>(2.0f * marginY), platform::kFrameWidth,
                          platform::kFrameHeight};
}

// Until the first prepare these return the defaults: no margins and a background scale of 1.
float marginX() { return current.marginX; }
float marginY() { return current.marginY; }
float backgroundScale() { return current.backgroundScale; }

FrameLayout layoutFor(const PresentSettings& settings, std::optional<platform::Size> output)
{
    FrameLayout layout;
    placeMargins(layout, settings, output);
    scaleBackground(layout, settings);
    layout.renderScale = chooseRenderScale(layout, settings, output);
    return layout;
}

void prepare(const PresentSettings& settings, PresentTarget app)
{
    // Copied before current is overwritten, because the margin comparison below needs the last
    // frame's values.
    const FrameLayout previous = current;
    const FrameLayout layout = layoutFor(settings, app.renderer.outputSize());
    current = layout;
    const bool sameMargins = layout.marginX == previous.marginX && layout.marginY == previous.marginY;
    if (!app.target || layout.renderScale != app.renderScale || !sameMargins) makeTarget(settings, layout, app);
    // Must follow makeTarget, which may have lowered the App's scale to 1.
    upscale::setFactor(settings.upscaleOff ? 1 : app.renderScale);
    bindTarget(layout, app);
}

} // namespace qm::present
