/*
 * Prepares the off-screen target a frame is drawn into, reads or replaces its pixels, and brings
 * it to the window. A frame runs from prepare through the drawing to presentTarget, which composes
 * the window's picture, and then presentToScreen, which shows it. Two scaling modes fill the space
 * around the frame with a dimmed, blurred copy of it; the others go through the presenter. The
 * target, gamma texture and blur stages are kept between frames and belong to one renderer, so
 * they are released before it.
 */
#include "app/output/sdl_frame.h"

#include "app/output/present_settings.h"
#include "ui/screens/debug_text.h"

#include "platform/png.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::app {
namespace {

using platform::FRect;
using platform::Texture;
using platform::TextureAccess;
using platform::TextureFormat;

// To be called straight after the failing call, since a later SDL error would replace the message
// it logs.
Error sdlFailure()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

// The whole current target, named explicitly.
platform::Rect wholeTarget(const platform::Renderer& renderer)
{
    const platform::Size size = renderer.currentOutputSize();
    return {0, 0, size.width, size.height};
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(float value) { return static_cast<int>(std::lround(value)); }

} // namespace

SdlFrame::SdlFrame(App& app, platform::Renderer& renderer, platform::Presenter& presenter)
    : app_(app), presentation_(app.presentation), renderer_(renderer), presenter_(presenter)
{
}

SdlFrame::~SdlFrame() { releaseTextures(); }

void SdlFrame::releaseTextures()
{
    // The target is unbound before it is destroyed, so the renderer is not left pointing at a
    // texture that is gone.
    if (target_ && renderer_.target() == &*target_) (void)renderer_.setTarget(nullptr);
    sixteenth_.reset();
    quarter_.reset();
    gamma_.reset();
    target_.reset();
}

void SdlFrame::applyScaling()
{
    presenter_.applyScaling(static_cast<platform::ScalingMode>(presentation_.scaling),
                            presentation_.marginX, presentation_.marginY, target());
}

void SdlFrame::prepare()
{
    // The blurred stages and the gamma texture follow the target's size.
    const std::array<std::optional<Texture>*, 3> followers{&gamma_, &quarter_, &sixteenth_};
    present::prepare(presentSettings(app_),
                     present::PresentTarget{renderer_, presenter_, target_, followers, presentation_.detail.level});
    // Copied back because applyScaling and presentBlurred take their sizes from these fields.
    presentation_.marginX = present::marginX();
    presentation_.marginY = present::marginY();
    // The clear below is meant for the frame's own target only; when another one or the window is
    // bound, it is left alone.
    if (!target_ || renderer_.target() != &*target_) return;
    (void)renderer_.setDrawColour({0, 0, 0, 255});
    (void)renderer_.clear();
}

Status SdlFrame::drawFrame() { return success(); }

void SdlFrame::drawDebugText(std::string_view text, float x, float y)
{
    // The caller's draw colour is put back afterwards, so debug text does not tint what is drawn
    // next.
    const platform::Colour saved = renderer_.drawColour();
    ui::drawDebugText(renderer_, text, x, y);
    (void)renderer_.setDrawColour(saved);
}

Result<TargetPixels> SdlFrame::readTarget()
{
    const platform::Rect rect = wholeTarget(renderer_);
    Result<platform::PixelRead> read = renderer_.readPixels(&rect);
    if (!read) return read.error();
    return TargetPixels{read->width, read->height, std::move(read->rgba)};
}

Status SdlFrame::drawOverTarget(const TargetPixels& pixels)
{
    // The texture is reused from frame to frame and made anew only when the size differs.
    if (gamma_ && (gamma_->width() != pixels.width || gamma_->height() != pixels.height)) gamma_.reset();
    if (!gamma_) {
        QM_TRY_ASSIGN(Texture made, Texture::create(renderer_, TextureFormat::Rgba, TextureAccess::Streaming,
                                                    pixels.width, pixels.height));
        gamma_.emplace(std::move(made));
    }
    // Without blending the pixels replace what is in the target; with it, their alpha would mix
    // them with the old picture.
    QM_TRY(gamma_->setBlendMode(platform::BlendMode::None));
    // The pitch is four bytes a pixel: a row of 640 pixels takes 2560 bytes.
    QM_TRY(gamma_->update(nullptr, pixels.rgba.data(), pixels.width * 4));
    // The pixels were read from the whole target: they go back pixel for
    // pixel, whatever render scale and viewport the frame is bound with.
    const platform::FPoint scale = renderer_.scale();
    const platform::Rect viewport = renderer_.viewport();
    const bool whole = scale.x == 1.0f && scale.y == 1.0f && viewport == wholeTarget(renderer_);
    if (!whole && (!renderer_.setScale(1.0f, 1.0f) || !renderer_.setViewport(nullptr))) return sdlFailure();
    const FRect area{0.0f, 0.0f, static_cast<float>(pixels.width), static_cast<float>(pixels.height)};
    const Status drawn = renderer_.copy(*gamma_, nullptr, &area);
    // The scale and viewport are put back even when the copy failed, and only if they were
    // changed.
    if (!whole) {
        (void)renderer_.setScale(scale.x, scale.y);
        (void)renderer_.setViewport(&viewport);
    }
    return drawn;
}

Status SdlFrame::captureFrame(std::string_view path)
{
    // The whole target, margins included, whatever viewport the frame left.
    const platform::Rect viewport = renderer_.viewport();
    // A leftover viewport is lifted for the read and restored before the result is checked, so a
    // failed read leaves the caller's viewport in place.
    if (!renderer_.setViewport(nullptr)) return sdlFailure();
    const platform::Rect rect = wholeTarget(renderer_);
    Result<platform::PixelRead> read = renderer_.readPixels(&rect);
    (void)renderer_.setViewport(&viewport);
    if (!read) return sdlFailure();
    const platform::PixelRead& pixels = *read;
    const Status written = png::writeFile(path, png::Image{pixels.rgba, static_cast<uint32_t>(pixels.width),
                                                           static_cast<uint32_t>(pixels.height)});
    if (!written) log::error(text::cat(path, ": not saved: ", errorName(written.error())));
    return written;
}

Status SdlFrame::presentTarget()
{
    if (!target_) return success();
    // The window must be bound before the clear, or the finished frame would be wiped instead.
    if (!renderer_.setTarget(nullptr) || !renderer_.setViewport(nullptr) ||
        !renderer_.setDrawColour({0, 0, 0, 255}) || !renderer_.clear())
        return sdlFailure();
    const uint8_t scaling = presentation_.scaling;
    if (scaling == static_cast<uint8_t>(platform::ScalingMode::Adaptive) ||
        scaling == static_cast<uint8_t>(platform::ScalingMode::StretchBlur)) {
        const platform::Size output = renderer_.outputSize();
        // An output without area has nothing to show, and its zero height would be a divisor in
        // the aspect test of presentBlurred.
        if (output.width <= 0 || output.height <= 0) return success();
        return presentBlurred(output.width, output.height);
    }
    if (!presenter_.present(*target_)) return sdlFailure();
    return success();
}

// Shrinks the frame to a quarter and then a sixteenth, and stretches the small picture over the
// window, so linear filtering does the blurring. With no margins the stages are 160 by 120 and 40
// by 30.
Status SdlFrame::presentBlurred(int outputWidth, int outputHeight)
{
    const float w = 640.0f + 2.0f * presentation_.marginX;
    const float h = 480.0f + 2.0f * presentation_.marginY;
    const auto makeStage = [&](std::optional<Texture>& stage, float divisor) -> Status {
        // An existing stage is kept; prepare hands the stages to present::prepare, as their size
        // depends on the target's.
        if (stage) return success();
        QM_TRY_ASSIGN(Texture made,
                      Texture::create(renderer_, TextureFormat::Rgba, TextureAccess::Target,
                                      std::max(1, roundHalfAway(w / divisor)), std::max(1, roundHalfAway(h / divisor))));
        QM_TRY(made.setScaleMode(platform::ScaleMode::Linear));
        stage.emplace(std::move(made));
        return success();
    };
    if (!makeStage(quarter_, 4.0f) || !makeStage(sixteenth_, 16.0f)) return sdlFailure();
    if (!renderer_.setTarget(&*quarter_) || !renderer_.copy(*target_, nullptr, nullptr) ||
        !renderer_.setTarget(&*sixteenth_) || !renderer_.copy(*quarter_, nullptr, nullptr) ||
        !renderer_.setTarget(nullptr))
        return sdlFailure();

    Status drawn;
    {
        // Output pixels from here on; the presentation comes back at the end of the scope.
        platform::Presenter::WindowPixels pixels(presenter_);
        const float ow = static_cast<float>(outputWidth), oh = static_cast<float>(outputHeight);
        const float sw = static_cast<float>(sixteenth_->width()), sh = static_cast<float>(sixteenth_->height());
        FRect source{0.0f, 0.0f, sw, sh};
        // Crops the stage to the window's shape so that it fills the window undistorted. A 40 by
        // 30 stage on a 1920 by 1080 output keeps the full width and takes a height of 22.5,
        // starting at 3.75.
        if (ow / oh > sw / sh) {
            source.h = sw * oh / ow;
            source.y = (sh - source.h) / 2.0f;
        } else {
            source.w = sh * ow / oh;
            source.x = (sw - source.w) / 2.0f;
        }
        (void)sixteenth_->setColourMod(0.7f, 0.7f, 0.7f);
        // Drawn at 0.7 brightness. The tint is undone at once, even after a failed copy, because
        // the stage is used again.
        drawn = renderer_.copy(*sixteenth_, &source, nullptr);
        (void)sixteenth_->setColourMod(1.0f, 1.0f, 1.0f);
        if (drawn) {
            // The largest scale at which the whole frame fits: 640 by 480 on 1920 by 1080 gives
            // the smaller of 3 and 2.25, so 1440 by 1080 at x 240.
            const float s = std::min(ow / w, oh / h);
            const FRect destination{std::floor((ow - w * s) / 2.0f), std::floor((oh - h * s) / 2.0f), w * s, h * s};
            drawn = renderer_.copy(*target_, nullptr, &destination);
        }
    }
    // Follows the end of the window-pixel scope and comes before the failure check, so the scaling
    // is set again either way.
    applyScaling();
    if (!drawn) return sdlFailure();
    return success();
}

Status SdlFrame::captureWindow(std::string_view path)
{
    Status captured;
    {
        // The scope makes the read cover real window pixels; it has to close before the scaling is
        // applied again.
        platform::Presenter::WindowPixels pixels(presenter_);
        captured = captureFrame(path);
    }
    applyScaling();
    return captured;
}

Status SdlFrame::presentToScreen()
{
    // SDL does not keep the drawn picture after this call, so captureWindow belongs before it.
    if (!renderer_.present()) return sdlFailure();
    return success();
}

} // namespace qm::app
