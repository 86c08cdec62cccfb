// A small hidden window and its renderer for the tests that draw through the
// run's records, with the video subsystem they need.
#pragma once

#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/window.h"

#include <memory>

namespace qm::testing {

struct HiddenRenderer {
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Renderer> renderer;

    Status open(const char* title)
    {
        QM_TRY(platform::initVideo());
        QM_TRY_ASSIGN(platform::Window made, platform::Window::create({title, 320, 240, false, false, true}));
        window = std::make_unique<platform::Window>(std::move(made));
        QM_TRY_ASSIGN(platform::Renderer drawing, platform::Renderer::create(*window));
        renderer = std::make_unique<platform::Renderer>(std::move(drawing));
        return success();
    }

    // The renderer before its window, then the video subsystem.
    void close()
    {
        renderer.reset();
        window.reset();
        platform::quitVideo();
    }
};

} // namespace qm::testing
