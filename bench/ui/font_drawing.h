// The hidden window, renderer and 640 × 480 target that the interface
// benchmarks draw into, with a small bitmap font of the digits and "A" to
// "C"; the text layer's frame they weigh texts against; and the
// per-iteration ratio counter they report.
#pragma once

#include "loaders/graphics/bitmap_font.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/text_layer.h"

#include "bench_window.h"
#include "fixtures/font_writer.h"
#include "platform/sdl/subsystems.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::bench {

struct FontDrawing {
    std::optional<platform::Window> window;
    std::optional<platform::Renderer> renderer;
    std::optional<platform::Texture> frame;
    std::vector<uint8_t> fontBytes = fixtures::czc1File(fixtures::sampleGlyphs(0, 7));
    BitmapFont font;
    std::string problem; // what is missing; empty when all was had

    explicit FontDrawing(std::string_view title)
    {
        Result<BitmapFont> parsed = BitmapFont::parse(fontBytes);
        if (!parsed) {
            problem = "no font";
            return;
        }
        font = *parsed;
        problem = openDrawing(title, window, renderer, frame);
    }

    ~FontDrawing()
    {
        frame.reset();
        renderer.reset();
        window.reset();
        platform::quitVideo();
    }

    FontDrawing(const FontDrawing&) = delete;
    FontDrawing& operator=(const FontDrawing&) = delete;

    // The queued drawing done: one pixel read back.
    bool finish()
    {
        const platform::Rect corner{0, 0, 1, 1};
        return renderer->readPixels(&corner).ok();
    }
};

// One frame of a text layer: cleared, 200 glyphs in 20 shadowed lines of
// the digits, uploaded and copied over the target, the drawing finished.
inline bool textLayerCycle(FontDrawing& drawing, ui::TextLayer& layer)
{
    const platform::FRect whole{0.0f, 0.0f, static_cast<float>(layer.width), static_cast<float>(layer.height)};
    layer.clear();
    for (int n = 0; n < 20; ++n)
        ui::drawShadowed(drawing.font, layer.view(), 10 + 30 * (n % 4), (n * 24) % static_cast<int>(layer.height - 12),
                         "0123456789", {210, 210, 192});
    Result<platform::Texture*> texture = ui::refreshTexture(*drawing.renderer, layer.slot, layer.view());
    return texture.ok() && drawing.renderer->copy(**texture, nullptr, &whole).ok() && drawing.finish();
}

// The time per iteration since `start` as a multiple of `reference` seconds,
// as the counter `name`.
inline void reportRatio(benchmark::State& state, std::chrono::steady_clock::time_point start, double reference,
                        const char* name)
{
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0 && reference > 0.0)
        state.counters[name] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

} // namespace qm::bench
