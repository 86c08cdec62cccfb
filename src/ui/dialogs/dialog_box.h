// What scripted scenes put over the play view: the cinematic bars and the
// fade over the whole target, then the dialog box of a running dialog with
// the speaker's portrait, its text picture (kept across frames and built
// again only for a new line) and the marker of more lines to come. Without
// the dialog font the line is shown in debug text.
#pragma once

#include "core/catalogue/text_map.h"
#include "loaders/graphics/bitmap_font.h"
#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "ui/dialogs/dialog_picture.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace qm {
struct World;
}

namespace qm::ui {

// The dialog box's text picture and the line it shows. The key is stored
// only once the picture is made, so a failed build is tried again next frame.
// The texture holds only the part of the box's picture with ink in it, drawn
// where that part lies; the rest is transparent and would change nothing.
struct DialogPicture {
    std::optional<platform::Texture> texture;
    InkedArea area;
    std::string keyText;
    std::string keySpeaker;
    uint32_t keyIndex = 0;
    uint64_t keyGeneration = 0;  // the World's it was made in
    bool keyStored = false;

    // A level's entry and the game's unload drop it.
    void release();
};

// The picture's texture step: the pixels made into a blended texture that
// samples nearest, as every picture drawn at its own size. The tests hand in
// one that fails.
using DialogTextureMaker = std::function<Result<platform::Texture>(platform::Renderer&, PixelView)>;
Result<platform::Texture> makeDialogTexture(platform::Renderer& renderer, PixelView pixels);

// What the scene overlay reads of the World.
struct SceneView {
    bool cinematic = false;
    float barHeight = 0.0f;
    float fade = 0.0f;
    bool dialogShown = false;
    std::string_view speaker;  // the display name
    std::string_view text;     // the current line
    std::array<LineRow, 2> rows{};
    uint8_t rowCount = 0;
    uint32_t lineCount = 0;
    uint32_t lineIndex = 0;
    bool dialogScene = false;  // the scene named "dialog" runs
    uint64_t worldGeneration = 0;  // a picture made in another World is made again
};

// A speaker who is an actor is named by the text of its "classic_id"
// ("Not Defined" when the map has none); any other keeps its name.
std::string_view heroDisplayName(World& world, std::string_view name, const core::TextMap* texts);

SceneView sceneViewOf(World& world, const core::TextMap* texts);

// What the overlay draws with besides the World: any may be missing.
struct SceneLook {
    const BitmapFont* font = nullptr;  // the dialog font; none: debug text
    TextureSet* portrait = nullptr;    // frame 0
    TextureSet* marker = nullptr;      // frame 1
    platform::FPoint margins;
};

// The bars and fade over the whole target, then, in the frame viewport, the
// dialog box. Errors: Sdl (logged), OutOfMemory for the picture's pixels.
Status drawSceneOverlay(platform::Renderer& renderer, const SceneView& scene, const SceneLook& look,
                        DialogPicture& picture, const DialogTextureMaker& makeTexture = makeDialogTexture);

// The overlay of the World in play (nothing without one).
Status drawWorldScene(platform::Renderer& renderer, World* world, const core::TextMap* texts, const SceneLook& look,
                      DialogPicture& picture);

} // namespace qm::ui
