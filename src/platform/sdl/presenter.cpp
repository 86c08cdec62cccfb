/*
 * Puts the finished picture on the window and maps pointer events back into it. A scaling mode and
 * margins become a logical presentation held by the renderer; drawing and event mapping both ask
 * geometry() for it at each call, so they agree on where the picture lands. Most scale modes draw
 * in one copy, while pixel art may pass through a stage texture kept between calls. The draws onto
 * the window run inside a PixelScope, because the destination is already in output pixels.
 */
#include "platform/sdl/presenter.h"

#include "platform/sdl/events.h"
#include "platform/sdl/native.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <algorithm>
#include <cmath>

namespace qm::platform {

Presenter::Presenter(Renderer& renderer) : renderer_(renderer) {}
Presenter::~Presenter() = default;

void Presenter::applyScaling(ScalingMode mode, float marginX, float marginY, Texture* picture)
{
    const ScalingRule rule = scalingRule(mode);
    const LogicalSize size = logicalSizeForMargins(marginX, marginY);
    (void)renderer_.setLogicalPresentation(size.width, size.height, rule.presentation);
    // Without a picture only the presentation changes; a texture's scale mode stays as it was.
    if (picture) (void)picture->setScaleMode(rule.pictureScaleMode);
}

Status Presenter::setLogicalPresentation(int width, int height, LogicalPresentation mode)
{
    return renderer_.setLogicalPresentation(width, height, mode);
}

LogicalPresentation Presenter::logicalPresentation() const { return renderer_.logicalPresentation(); }
LogicalSize Presenter::logicalSize() const { return renderer_.logicalSize(); }
PresentationGeometry Presenter::geometry() const { return renderer_.presentationGeometry(); }
FPoint Presenter::windowToRender(FPoint window) const { return geometry().windowToRender(window); }
FPoint Presenter::renderToWindow(FPoint render) const { return geometry().renderToWindow(render); }

// Rewrites the event in place, so it must run once per event: a second call would map the position
// again.
void Presenter::convertEvent(Event& event) const
{
    switch (event.type) {
    case EventType::MouseMotion:
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp:
    case EventType::MouseWheel: break;
    default: return;
    }
    const uint32_t windowId = SDL_GetWindowID(renderer_.state().window);
    // An event with window id 0 names no window and is converted too; one from another window is
    // left alone.
    if (event.windowId != 0 && event.windowId != windowId) return;
    const PresentationGeometry g = geometry();
    const FPoint position = g.windowToRender({event.x, event.y});
    event.x = position.x;
    event.y = position.y;
    if (event.type == EventType::MouseMotion) {
        const FPoint motion = g.windowDeltaToRender({event.xrel, event.yrel});
        event.xrel = motion.x;
        event.yrel = motion.y;
    }
}

Status Presenter::present(const Texture& picture)
{
    // The destination is measured in the window's pixels and means nothing on a texture target.
    if (renderer_.target()) return Error::BadArgs;
    const FRect destination = geometry().destination;
    if (picture.scaleMode() == ScaleMode::PixelArt) return presentPixelArt(picture, destination);
    PixelScope pixels(renderer_.state());
    return renderer_.copy(picture, nullptr, &destination);
}

Status Presenter::presentPixelArt(const Texture& picture, const FRect& destination)
{
    // Whole texels first (nearest, to the largest whole multiple that fits),
    // then one smooth step to the destination: sharp texels, soft seams.
    const float fitX = destination.w / static_cast<float>(picture.width());
    const float fitY = destination.h / static_cast<float>(picture.height());
    // A 640 × 480 picture going to 1440 × 1080 fits 2.25 times, so the stage is 1280 × 960 and the
    // smooth step enlarges by only 1.125. When the picture has to shrink, the factor stays 1.
    const int factor = std::max(1, static_cast<int>(std::floor(std::min(fitX, fitY))));
    const int stageWidth = picture.width() * factor;
    const int stageHeight = picture.height() * factor;
    Texture::State& source = picture.state();

    const auto copyNearest = [&](const FRect& onto) -> Status {
        // SDL queues draws, while a scale mode can act on the texture at once. This flush lets
        // earlier draws finish under the old mode; the one after the copy runs it before the mode
        // is put back.
        SDL_RenderFlush(renderer_.state().renderer);
        SDL_SetTextureScaleMode(source.texture, SDL_ScaleModeNearest);
        const Status drawn = renderer_.copy(picture, nullptr, &onto);
        SDL_RenderFlush(renderer_.state().renderer);
        SDL_SetTextureScaleMode(source.texture, toSdl(source.scaleMode));
        return drawn;
    };

    // At an exact whole multiple nearest sampling is enough, and the stage is skipped.
    if (static_cast<float>(stageWidth) == destination.w && static_cast<float>(stageHeight) == destination.h) {
        PixelScope pixels(renderer_.state());
        return copyNearest(destination);
    }
    if (!sharpStage_ || sharpStage_->width() != stageWidth || sharpStage_->height() != stageHeight) {
        // Frees the old stage before making the new one, so that the two never take up memory
        // together.
        sharpStage_.reset();
        QM_TRY_ASSIGN(Texture stage,
                      Texture::create(renderer_, TextureFormat::Rgba, TextureAccess::Target, stageWidth, stageHeight));
        QM_TRY(stage.setBlendMode(picture.blendMode()));
        QM_TRY(stage.setScaleMode(ScaleMode::Linear));
        // Stored only once fully set up; after a failure above there is no stage, and the next
        // call tries again.
        sharpStage_ = std::make_unique<Texture>(std::move(stage));
    }
    (void)sharpStage_->setBlendMode(picture.blendMode());
    QM_TRY(renderer_.setTarget(sharpStage_.get()));
    // The stage takes the picture's pixels as they are; blending happens once, onto the window.
    SDL_SetTextureBlendMode(source.texture, SDL_BLENDMODE_NONE);
    const FRect whole{0, 0, static_cast<float>(stageWidth), static_cast<float>(stageHeight)};
    const Status staged = copyNearest(whole);
    // Put back from the stored mode, which the direct SDL call above did not touch.
    SDL_SetTextureBlendMode(source.texture, toSdl(source.blend));
    // The target goes back to the window before the copy's result is looked at, so a failed copy
    // does not leave later draws on the stage.
    QM_TRY(renderer_.setTarget(nullptr));
    QM_TRY(staged);
    // Opened only now, because applyView works on the current target, which has to be the window
    // again.
    PixelScope pixels(renderer_.state());
    return renderer_.copy(*sharpStage_, nullptr, &destination);
}

// Remembers the size and mode and turns the presentation off for as long as the object lives.
// Nested ones work, as the inner one saves and restores Disabled.
Presenter::WindowPixels::WindowPixels(Presenter& presenter)
    : presenter_(presenter), logical_(presenter.logicalSize()), mode_(presenter.logicalPresentation())
{
    (void)presenter_.setLogicalPresentation(logical_.width, logical_.height, LogicalPresentation::Disabled);
}

// Puts back what the constructor saved, so a presentation set in between is lost.
Presenter::WindowPixels::~WindowPixels()
{
    (void)presenter_.setLogicalPresentation(logical_.width, logical_.height, mode_);
}

} // namespace qm::platform
