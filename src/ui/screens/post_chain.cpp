/*
 * Picks the post-processing row for a level and runs its steps over the current render target. The
 * pixels are read back, changed in place by applyPostSteps and uploaded to a texture the caller
 * keeps between frames. Failures are not reported: the function returns early and the frame goes
 * on.
 */
#include "ui/screens/post_chain.h"

#include "platform/text.h"
#include "ui/screens/post_steps.h"

namespace qm::ui {
namespace {

const rows::PostChainRow* rowNamed(std::span<const rows::PostChainRow> rows, std::string_view name)
{
    for (const rows::PostChainRow& row : rows)
        if (text::equalsIgnoreCase(row.level, name)) return &row;
    return nullptr;
}

} // namespace

// The result points into `rows`, so it is valid only as long as they are.
const rows::PostChainRow* choosePostChain(std::span<const rows::PostChainRow> rows, std::string_view level,
                                          std::span<const core::BattleStart> starts)
{
    if (!level.empty()) {
        if (const rows::PostChainRow* own = rowNamed(rows, level)) return own;
        for (const core::BattleStart& start : starts) {
            // Entries without a location are passed over. The first match that has one settles the
            // search, and if no row bears its name the nameless row is taken.
            if (!text::equalsIgnoreCase(start.battle, level) || start.location.empty()) continue;
            if (const rows::PostChainRow* started = rowNamed(rows, start.location)) return started;
            break;
        }
    }
    for (const rows::PostChainRow& row : rows)
        if (row.level.empty()) return &row;
    return nullptr;
}

void applyPostChain(platform::Renderer& renderer, std::optional<platform::Texture>& slot,
                    std::span<const rows::PostStep> steps)
{
    Result<platform::PixelRead> read = renderer.readPixels();
    if (!read || read->width <= 0 || read->height <= 0) return;
    const auto width = static_cast<uint32_t>(read->width);
    const auto height = static_cast<uint32_t>(read->height);
    applyPostSteps({read->rgba, width, height}, steps);
    if (slot && (slot->width() != read->width || slot->height() != read->height)) slot.reset();
    if (!slot) {
        Result<platform::Texture> made = platform::Texture::create(renderer, platform::TextureFormat::Rgba,
                                                                   platform::TextureAccess::Streaming, read->width,
                                                                   read->height);
        if (!made) return;
        slot.emplace(std::move(made).value());
    }
    // The pitch is width × 4 bytes, as the rows have no gap.
    if (!slot->update(nullptr, read->rgba.data(), read->width * 4)) return;
    // Without blending the result replaces the picture instead of mixing with it by alpha.
    static_cast<void>(slot->setBlendMode(platform::BlendMode::None));
    static_cast<void>(renderer.copy(*slot, nullptr, nullptr));
}

} // namespace qm::ui
