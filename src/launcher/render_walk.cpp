/*
 * Walks the layout's render commands in order and turns each into canvas calls, so a later command
 * is drawn over an earlier one. Boxes, borders, text and images are drawn from the command alone,
 * while a background panel also needs the key art handed to the walk. Nested clips live on a small
 * fixed stack: a scissor start pushes its box cut to the clip above it, and a scissor end pops
 * that clip, then draws the ending container's scrollbars under the outer clip. The bars must
 * therefore come from the same finished layout as the commands.
 */
#include "launcher/render_walk.h"

#include "launcher/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::launcher {
namespace {

constexpr float kScrollbarRadius = 3.0f;

void drawRectangle(Canvas& canvas, const layout::RenderCommand& command)
{
    // A box without rounding goes out as a plain rectangle, passed as a span of one; one rounded
    // corner is enough to take the smoothed path.
    if (command.cornerRadius.any())
        fillRoundedRect(canvas, command.box, command.cornerRadius, command.colour);
    else
        canvas.fillRects({&command.box, 1}, command.colour);
}

void drawBorder(Canvas& canvas, const layout::RenderCommand& command)
{
    const layout::BorderWidth& w = command.borderWidth;
    const layout::Box& b = command.box;
    // A ring has a single width, so this path needs four equal sides above zero. Other borders
    // fall through to straight sides, which ignore the corner radius.
    if (command.cornerRadius.any() && w.left > 0.0f && w.left == w.right && w.left == w.top && w.left == w.bottom) {
        drawRing(canvas, b, command.cornerRadius, w.left, command.colour);
        return;
    }
    // Each side lies inside the box, so a border never enlarges its element. A side of width 0
    // becomes a rectangle with no area, which is how a single underline is drawn.
    const layout::Box sides[4] = {
        {b.x, b.y, w.left, b.height},
        {b.x, b.y + b.height - w.bottom, b.width, w.bottom},
        {b.x, b.y, b.width, w.top},
        {b.x + b.width - w.right, b.y, w.right, b.height},
    };
    canvas.fillRects(sides, command.colour);
}

void drawText(Canvas& canvas, const text::FontAtlas& fonts, const layout::RenderCommand& command)
{
    layout::TextConfig config;
    config.colour = command.colour;
    config.fontId = command.fontId;
    config.fontSize = command.fontSize;
    config.letterSpacing = command.letterSpacing;
    // The atlas places the glyphs from the box's top left corner; the callback only forwards each
    // quad, with the command's colour.
    fonts.forEachGlyph(command.text, config, {command.box.x, command.box.y}, [&](const text::GlyphQuad& quad) {
        canvas.glyph(quad.source, quad.destination, command.colour);
    });
}

void drawImage(Canvas& canvas, const layout::RenderCommand& command)
{
    const layout::Dimensions size = canvas.pictureSize(command.data);
    // Both sizes are divisors below, so a picture without a size draws nothing.
    if (size.width <= 0.0f || size.height <= 0.0f) return;
    // The smaller ratio fits the whole picture into the box and keeps its shape. A 64 × 32 picture
    // in a 32 × 32 box gets min(0.5, 1) = 0.5, becomes 32 × 16 and sits 8 down from the top.
    const float scale = std::min(command.box.width / size.width, command.box.height / size.height);
    const float w = size.width * scale, h = size.height * scale;
    const layout::Box destination{command.box.x + (command.box.width - w) / 2.0f,
                                  command.box.y + (command.box.height - h) / 2.0f, w, h};
    // The marker is recognised by its address, not its value 0. Being an inline constant it has
    // one address across the program, so the element must point at this very variable.
    const bool tinted = command.userData == &kTintMarker;
    canvas.picture(command.data, destination, tinted ? command.colour : layout::Colour{255, 255, 255, 255}, 1.0f);
}

platform::FColour panelColour(float alpha) { return floatColour(palette::kPanelBase, alpha); }

// A quad whose alpha runs from `left` to `right` across it.
void fadeAcross(Canvas& canvas, const layout::Box& box, layout::Colour colour, float left, float right)
{
    // The corners run clockwise from the top left, hence left, right, right, left.
    fillQuad(canvas, box, {floatColour(colour, left), floatColour(colour, right), floatColour(colour, right),
                           floatColour(colour, left)});
}

void drawPanel(Canvas& canvas, const layout::RenderCommand& command, const void* background)
{
    // The data of every Custom command is read as a Panel without a check, so an element's custom
    // pointer must point at one that still exists when the commands are drawn.
    const Panel kind = *static_cast<const Panel*>(command.data);
    const layout::Box& b = command.box;
    // The opaque base comes first because the picture may be absent, and on the settings panel it
    // is drawn at 0.23 opacity.
    fillQuad(canvas, b, {panelColour(1.0f), panelColour(1.0f), panelColour(1.0f), panelColour(1.0f)});
    const layout::Dimensions picture = canvas.pictureSize(background);
    if (picture.width > 0.0f && picture.height > 0.0f) {
        // Here the larger ratio is taken, so the picture covers the panel. It is aligned right and
        // the excess width runs off the left: 1600 × 900 art on a 1000 × 900 panel keeps scale 1
        // and starts 600 left of the panel.
        const float scale = std::max(b.width / picture.width, b.height / picture.height);
        const float w = picture.width * scale, h = picture.height * scale;
        const layout::Box destination{b.x + b.width - w, b.y + (b.height - h) / 2.0f, w, h};
        canvas.picture(background, destination, {255, 255, 255, 255}, kind == Panel::Home ? 1.0f : 0.23f);
    }
    if (kind == Panel::Settings) {
        // The same colour as {20, 22, 19} below, written as fractions (20 / 255 is about 0.078),
        // so the solid part meets the fade without a visible step.
        const platform::FColour left{0.078f, 0.086f, 0.075f, 1.0f};
        fillQuad(canvas, {b.x, b.y, b.width * 0.35f, b.height}, {left, left, left, left});
        fadeAcross(canvas, {b.x + b.width * 0.35f, b.y, b.width * 0.65f, b.height}, {20, 22, 19, 255}, 1.0f, 0.87f);
        return;
    }
    // The three strips cover 28, 29 and 43 percent of the width. Each begins with the alpha the
    // one before ended on; change a split or an alpha in one and its neighbour must follow, or a
    // seam shows.
    fadeAcross(canvas, {b.x, b.y, b.width * 0.28f, b.height}, palette::kPanelBase, 1.0f, 0.96f);
    fadeAcross(canvas, {b.x + b.width * 0.28f, b.y, b.width * 0.29f, b.height}, palette::kPanelBase, 0.96f, 0.6f);
    fadeAcross(canvas, {b.x + b.width * 0.57f, b.y, b.width * 0.43f, b.height}, palette::kPanelBase, 0.6f, 0.2f);
    // The top uses the bottom's colour at alpha 0, so only the opacity changes down the lowest 32
    // percent.
    const platform::FColour top = floatColour({14, 16, 13, 255}, 0.0f);
    const platform::FColour bottom = floatColour({14, 16, 13, 255}, 0.91f);
    fillQuad(canvas, {b.x, b.y + b.height * 0.68f, b.width, b.height * 0.32f}, {top, top, bottom, bottom});
}

void drawBars(Canvas& canvas, std::span<const ScrollBar> bars, uint32_t container)
{
    // The loop goes on after a match, since a container can have both a vertical and a horizontal
    // bar.
    for (const ScrollBar& bar : bars) {
        if (bar.container.id != container) continue;
        const layout::CornerRadius radius = layout::CornerRadius::all(kScrollbarRadius);
        fillRoundedRect(canvas, bar.bar.track, radius, palette::kScrollTrack);
        fillRoundedRect(canvas, bar.bar.thumb, radius,
                        bar.active ? palette::kScrollThumbDragged : palette::kScrollThumb);
    }
}

} // namespace

platform::Rect clipWithin(const layout::Box& box, const std::optional<platform::Rect>& outer)
{
    platform::Rect rect{static_cast<int>(std::floor(box.x)), static_cast<int>(std::floor(box.y)),
                        static_cast<int>(std::ceil(box.width)), static_cast<int>(std::ceil(box.height))};
    // For example, a box at x 10.5 with width 20.2 becomes x 10, width 21; an outer clip from 0 to
    // 25 then cuts its right edge from 31 to 25, leaving width 15.
    if (!outer) return rect;
    const int left = std::max(rect.x, outer->x), top = std::max(rect.y, outer->y);
    const int right = std::min(rect.x + rect.w, outer->x + outer->w);
    const int bottom = std::min(rect.y + rect.h, outer->y + outer->h);
    // Boxes that do not meet would otherwise give a negative width or height.
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

void drawCommands(Canvas& canvas, const text::FontAtlas& fonts, std::span<const layout::RenderCommand> commands,
                  std::span<const ScrollBar> bars, const void* background)
{
    canvas.clear(palette::kWindowClear);
    canvas.clip(std::nullopt);
    std::array<platform::Rect, kMaxClipDepth> clips{};
    // The number of clips in force, and so also the index of the next free slot.
    int depth = 0;
    int ignored = 0; // clips opened beyond the depth limit: not applied
    for (const layout::RenderCommand& command : commands) {
        switch (command.kind) {
        case layout::CommandKind::Rectangle: drawRectangle(canvas, command); break;
        case layout::CommandKind::Border: drawBorder(canvas, command); break;
        case layout::CommandKind::Text: drawText(canvas, fonts, command); break;
        case layout::CommandKind::Image: drawImage(canvas, command); break;
        case layout::CommandKind::Custom: drawPanel(canvas, command, background); break;
        case layout::CommandKind::ScissorStart: {
            // At the ninth nested clip the eighth stays in force. Counting the skipped start lets
            // its matching end be skipped too, instead of popping a clip that is still needed.
            if (depth == kMaxClipDepth) {
                ++ignored;
                break;
            }
            // The clip above is already cut to all those outside it, so cutting to that one is
            // enough.
            const std::optional<platform::Rect> outer =
                depth > 0 ? std::optional(clips[static_cast<size_t>(depth - 1)]) : std::nullopt;
            clips[static_cast<size_t>(depth)] = clipWithin(command.box, outer);
            canvas.clip(clips[static_cast<size_t>(depth)]);
            ++depth;
            break;
        }
        case layout::CommandKind::ScissorEnd:
            // Clips close innermost first, so while any are ignored, the next end belongs to one
            // of them; its container's bars are not drawn.
            if (ignored > 0) {
                --ignored;
                break;
            }
            // The pop comes before the bars, so they lie over the content and are cut by the outer
            // clip, not the container's own. The end command must carry the container's id for its
            // bars to be found.
            if (depth > 0) --depth;
            canvas.clip(depth > 0 ? std::optional(clips[static_cast<size_t>(depth - 1)]) : std::nullopt);
            drawBars(canvas, bars, command.id);
            break;
        }
    }
    canvas.clip(std::nullopt);
}

} // namespace qm::launcher
