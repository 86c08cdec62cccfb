// The launcher's text on arbitrary bytes, read as a path, a title and a
// detail (split at NUL bytes, the first byte choosing the room and font):
// measuring treats each broken UTF-8 piece as '?', a cut path is "…" and an
// end of the path that fits, and a laid-out status column wraps its detail
// into lines within the column (or its widest word) and draws only bytes of
// its own texts.
#include "launcher/layout/layout.h"
#include "launcher/layout/path_cut.h"
#include "launcher/text/faces.h"
#include "launcher/text/font_atlas.h"
#include "platform/log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace qm::launcher {
namespace {

std::unique_ptr<text::FontAtlas> gAtlas;

void check(bool condition)
{
    if (!condition) std::abort();
}

// The text with each piece spelt out: a broken piece as '?'.
std::string spelt(std::string_view bytes)
{
    std::string out;
    for (size_t at = 0; at < bytes.size();) {
        const layout::TextPiece piece = layout::pieceAt(bytes, at);
        out.append(piece.codePoint == layout::kBrokenPiece ? std::string_view("?") : bytes.substr(at, piece.length));
        at += piece.length;
    }
    return out;
}

bool within(std::string_view part, std::string_view whole)
{
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::log::setLevel(0);
    auto baked = text::FontAtlas::bake(text::embeddedFaces(), 1.0f, text::atlasSideFor(1.0f));
    check(baked.ok());
    gAtlas = std::move(baked).value();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t control = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::array<std::string_view, 3> texts; // path, title, detail
    for (std::string_view& text : texts) {
        const size_t end = rest.find('\0');
        text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const float room = static_cast<float>(control & 0x3F) * 8.0f;
    layout::TextConfig config;
    config.fontId = static_cast<uint16_t>(control >> 6);
    config.fontSize = 13;
    config.letterSpacing = static_cast<float>(control & 3);

    for (const std::string_view text : texts) {
        const layout::Dimensions measured = gAtlas->measure(text, config);
        check(std::isfinite(measured.width) && measured.width >= 0.0f);
        check(measured.width == gAtlas->measure(spelt(text), config).width);
        size_t quads = 0;
        gAtlas->forEachGlyph(text, config, {10, 10}, [&](const text::GlyphQuad&) { ++quads; });
        check(quads <= text.size());
    }

    std::array<char, 1100> scratch{};
    const std::string_view path = texts[0];
    const std::string_view shown = layout::cutPathStart(path, room, *gAtlas, config, scratch);
    if (shown.data() != path.data()) {
        check(shown.starts_with(layout::kEllipsis));
        check(path.ends_with(shown.substr(layout::kEllipsis.size())));
        check(gAtlas->measure(shown, config).width <= room);
    }

    layout::Layout screen(*gAtlas);
    screen.setDimensions({900, 620});
    for (int frame = 0; frame < 2; ++frame) {
        screen.setPointer({static_cast<float>(control), 40}, frame == 1);
        screen.begin();
        {
            layout::ElementDeclaration column;
            column.id = layout::makeId("status");
            column.layout.sizing.width = layout::grow(0, 430);
            column.layout.direction = layout::Direction::TopToBottom;
            column.layout.childGap = 4;
            layout::Element element(screen, column);
            layout::TextConfig title = config;
            title.wrap = layout::WrapMode::None;
            screen.text(texts[1], title);
            layout::TextConfig detail = config;
            detail.lineHeight = 15;
            screen.text(texts[2], detail);
            layout::ElementDeclaration box;
            box.id = layout::makeId("path_box");
            box.layout.sizing = {layout::grow(0, room), layout::fixed(37)};
            box.clip.horizontal = true;
            layout::Element boxElement(screen, box);
            screen.text(shown, title);
        }
        const auto commands = screen.end();
        const layout::Box column = screen.elementBox(layout::makeId("status")).value();
        check(column.width <= 430.0f);
        // A word wider than the column widens its text, and the lines with it.
        float widest = column.width;
        for (size_t start = 0; start <= texts[2].size();) {
            const size_t end = std::min(texts[2].find_first_of(" \n", start), texts[2].size());
            widest = std::max(widest, gAtlas->measure(texts[2].substr(start, end - start), config).width);
            start = end + 1;
        }
        for (const layout::RenderCommand& command : commands) {
            if (command.kind != layout::CommandKind::Text) continue;
            check(within(command.text, texts[1]) || within(command.text, texts[2]) || within(command.text, shown));
            if (within(command.text, texts[2]) && command.text.find(' ') != std::string_view::npos)
                check(command.box.width <= widest + 0.5f);
        }
    }
    return 0;
}

} // namespace qm::launcher
