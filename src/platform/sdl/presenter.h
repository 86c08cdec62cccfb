// Shows the logical picture in the window: applies a scaling setting, draws
// the picture texture into the window by the presentation mode and the
// texture's scale mode, and maps points and pointer events between the
// window and the picture. Every subsystem goes through this one.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/presentation.h"

#include <memory>

namespace qm::platform {

class Renderer;
class Texture;
struct Event;

class Presenter {
public:
    explicit Presenter(Renderer& renderer);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // The logical picture of the margins, the setting's presentation, and
    // the setting's scale mode on the picture texture when there is one.
    void applyScaling(ScalingMode mode, float marginX, float marginY, Texture* picture);
    Status setLogicalPresentation(int width, int height, LogicalPresentation mode);
    LogicalPresentation logicalPresentation() const;
    LogicalSize logicalSize() const;

    // Window points ↔ render coordinates (logical picture coordinates, or
    // output pixels with the presentation off), for the window's size now.
    PresentationGeometry geometry() const;
    FPoint windowToRender(FPoint window) const;
    FPoint renderToWindow(FPoint render) const;
    // Pointer positions (and relative motion) of an event of this window
    // become render coordinates; other events stay as they are.
    void convertEvent(Event& event) const;

    // Draws the picture over the logical area of the window (the whole window
    // with the presentation off), sampled by the picture's scale mode. The
    // window must be the render target; the picture may have any size (a
    // multiple of the logical size when drawn at a render scale).
    Status present(const Texture& picture);

    // Draws on the window in output pixels while it lives (a backdrop under
    // the picture or an overlay over it). The presentation in force when it
    // was made comes back when it ends, so apply a new one after it, not in it.
    class WindowPixels {
    public:
        explicit WindowPixels(Presenter& presenter);
        ~WindowPixels();
        WindowPixels(const WindowPixels&) = delete;
        WindowPixels& operator=(const WindowPixels&) = delete;

    private:
        Presenter& presenter_;
        LogicalSize logical_;
        LogicalPresentation mode_;
    };

private:
    Status presentPixelArt(const Texture& picture, const FRect& destination);

    Renderer& renderer_;
    std::unique_ptr<Texture> sharpStage_; // the whole-multiple enlargement of "sharp"
};

} // namespace qm::platform
