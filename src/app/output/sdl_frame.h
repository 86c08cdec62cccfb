// The frame's drawing and presenting on the game renderer: the level
// presentation's step (the target at the view's size and render scale,
// cleared and bound; drawn blank until the frame drawer exists), the gamma
// texture, the blurred backdrop of the adaptive and stretch-blur scalings,
// captures, and the present itself.
#pragma once

#include "app/loop/app.h"
#include "app/loop/loop_platform.h"
#include "ui/screens/frame_drawing.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <memory>
#include <optional>

namespace qm::app {

class SdlFrame final : public ui::FrameDrawing, public FramePresenter {
public:
    SdlFrame(App& app, platform::Renderer& renderer, platform::Presenter& presenter);
    ~SdlFrame() override;

    // FrameDrawing
    void prepare() override;
    Status drawFrame() override;
    void drawDebugText(std::string_view text, float x, float y) override;

    // FramePresenter
    Result<TargetPixels> readTarget() override;
    Status drawOverTarget(const TargetPixels& pixels) override;
    Status captureFrame(std::string_view path) override;
    Status presentTarget() override;
    Status captureWindow(std::string_view path) override;
    Status presentToScreen() override;

    // Puts the presentation's scaling back on the renderer after a pass that changed it.
    void applyScaling();
    platform::Texture* target() { return target_ ? &*target_ : nullptr; }

    // Every texture made here; the renderer goes right after.
    void releaseTextures();

private:
    Status presentBlurred(int outputWidth, int outputHeight);

    App& app_;
    PresentationPart& presentation_;
    platform::Renderer& renderer_;
    platform::Presenter& presenter_;
    std::optional<platform::Texture> target_;
    std::optional<platform::Texture> gamma_;
    std::optional<platform::Texture> quarter_;
    std::optional<platform::Texture> sixteenth_;
};

} // namespace qm::app
