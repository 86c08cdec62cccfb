/*
 * Reads the running scene out of the World into a SceneView and paints it over the play view. The
 * bars and the fade go over the whole target first; then the frame viewport is set and the dialog
 * box, or its debug form, is drawn in 640 × 480 coordinates. The text picture lives in the
 * caller's DialogPicture and is rasterised, cropped and uploaded again only when its key no longer
 * matches. A SceneView borrows its texts, so it must not outlive the World's dialog or the text
 * map it was made from.
 */
#include "ui/dialogs/dialog_box.h"

#include "core/objects/host.h"
#include "core/world/world.h"
#include "level/view/presentation.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "script/runtime/hook_families.h"
#include "ui/text/picture_drawing.h"

#include <algorithm>
#include <new>
#include <vector>

namespace qm::ui {

namespace {

constexpr platform::Colour kBoxColour{0, 0, 0, 180};
constexpr platform::Colour kDebugBoxColour{0, 0, 0, 170};
constexpr platform::Colour kDebugSpeakerColour{255, 210, 120, 255};
constexpr platform::Colour kDebugRowColour{235, 235, 235, 255};

Status sceneSdlFailed()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

// Blending is set on each call because the colours here carry an alpha that would otherwise be
// written as an opaque box. The renderer keeps this mode and colour afterwards, so later drawing
// has to set its own.
Status fill(platform::Renderer& renderer, platform::Colour colour, platform::FRect rect)
{
    if (!renderer.setDrawBlendMode(platform::BlendMode::Blend).ok() || !renderer.setDrawColour(colour).ok() ||
        !renderer.fillRect(rect).ok())
        return sceneSdlFailed();
    return success();
}

// The margins lie on both sides of the 640 × 480 frame: margins of (80, 0) make the painted area
// 800 × 480.
Status drawBarsAndFade(platform::Renderer& renderer, const SceneView& scene, platform::FPoint margins)
{
    const float width = 640.0f + 2.0f * margins.x;
    const float height = 480.0f + 2.0f * margins.y;
    if (scene.cinematic) {
        // A negative height counts as 0, which keeps the rectangles from turning inside out.
        const float bar = std::max(scene.barHeight, 0.0f);
        QM_TRY(fill(renderer, {0, 0, 0, 255}, {0.0f, 0.0f, width, bar}));
        // The lower bar is one unit taller than the upper one. At height 480 and bar 40 it covers
        // 439 to 480.
        QM_TRY(fill(renderer, {0, 0, 0, 255}, {0.0f, height - 1.0f - bar, width, bar + 1.0f}));
    }
    if (scene.fade > 0.0f) {
        // The fade is capped at 1 before the cast, as a float above 255 does not fit the byte. A
        // fade of 0.5 gives 127.
        const auto alpha = static_cast<uint8_t>(std::min(scene.fade, 1.0f) * 255.0f);
        QM_TRY(fill(renderer, {0, 0, 0, alpha}, {0.0f, 0.0f, width, height}));
    }
    return success();
}

// Grows upwards from the frame's bottom, one 10 unit line for the speaker and one per row. Three
// rows give top 430, a box from 426 to 480 and rows at 440, 450 and 460.
Status drawDebugDialog(platform::Renderer& renderer, const SceneView& scene)
{
    const std::vector<std::string_view> rows = debugDialogRows(scene.text);
    const float top = 470.0f - 10.0f * static_cast<float>(rows.size() + 1);
    QM_TRY(fill(renderer, kDebugBoxColour, {0.0f, top - 4.0f, 640.0f, 484.0f - top}));
    const std::string label = std::string(scene.speaker) + ":";
    if (!renderer.setDrawColour(kDebugSpeakerColour).ok() || !renderer.debugText(8.0f, top, label).ok())
        return sceneSdlFailed();
    if (!renderer.setDrawColour(kDebugRowColour).ok()) return sceneSdlFailed();
    for (size_t row = 0; row < rows.size(); ++row)
        if (!renderer.debugText(8.0f, top + 10.0f * static_cast<float>(row + 1), rows[row]).ok())
            return sceneSdlFailed();
    return success();
}

// Builds the picture for the line when the stored key is another one.
Status refreshPicture(platform::Renderer& renderer, const SceneView& scene, const BitmapFont& font, uint32_t line,
                      DialogPicture& picture, const DialogTextureMaker& makeTexture)
{
    // The speaker is part of the key too: the same words from another
    // speaker need another label.
    const std::string_view speaker = scene.speaker;
    // A picture of another World is not kept, whatever its line: a level's
    // entry drops it.
    if (picture.keyStored && picture.keyIndex == line && picture.keyText == scene.text &&
        picture.keySpeaker == speaker && picture.keyGeneration == scene.worldGeneration)
        return success();
    // The old picture goes before anything can fail, so an early return below leaves no earlier
    // line behind that could pass for this one.
    picture.keyStored = false;
    picture.texture.reset();
    std::vector<uint8_t> pixels;
    std::string key;
    std::string keySpeaker;
    // The key's strings are copied here, beside the pixels, so running out of memory is reported
    // before the upload; after it they are only moved into place.
    try {
        pixels.assign(size_t{kDialogPictureWidth} * kDialogPictureHeight * 4, 0);
        key.assign(scene.text);
        keySpeaker.assign(speaker);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    const PixelView view{pixels, kDialogPictureWidth, kDialogPictureHeight};
    rasteriseDialogText(font, view, speakerLabel(scene.speaker), scene.text,
                        std::span(scene.rows).first(std::min<size_t>(scene.rowCount, scene.rows.size())));
    // The area must be found before the crop, which moves the pixels within the same buffer. The
    // offset is kept because the smaller texture no longer tells where in the box it belongs.
    const InkedArea area = inkedArea(view);
    Result<platform::Texture> made = makeTexture(renderer, cropToArea(view, area));
    if (!made.ok()) return made.error();
    picture.texture.emplace(std::move(*made));
    picture.area = area;
    picture.keyText = std::move(key);
    picture.keySpeaker = std::move(keySpeaker);
    picture.keyIndex = line;
    picture.keyGeneration = scene.worldGeneration;
    picture.keyStored = true;
    return success();
}

// Later parts lie over earlier ones: the box, the portrait, the text, then the marker.
Status drawDialogBox(platform::Renderer& renderer, const SceneView& scene, const SceneLook& look,
                     DialogPicture& picture, const DialogTextureMaker& makeTexture)
{
    // Chosen before the check for an empty line, so without a font the debug box appears even when
    // there is only a speaker to show.
    if (look.font == nullptr) return drawDebugDialog(renderer, scene);
    if (scene.lineCount == 0 || scene.text.empty()) return success();
    // The count is not 0 here, so the subtraction cannot wrap. An index past the end shows the
    // last line: 5 of 3 lines gives 2.
    const uint32_t line = std::min(scene.lineIndex, scene.lineCount - 1);
    const float top = dialogBoxTop(scene.cinematic, scene.dialogScene);
    QM_TRY(fill(renderer, kBoxColour, {kDialogBoxX, top, static_cast<float>(kDialogPictureWidth),
                                       static_cast<float>(kDialogPictureHeight)}));
    if (look.portrait != nullptr && look.portrait->frameCount() > 0) {
        const float height = static_cast<float>(look.portrait->sizes[0].height);
        // Stands the portrait on the box's lower edge, 63 below its top. With top 348 a portrait
        // 100 high starts at 311 and rises above the box.
        QM_TRY(drawFrame(*look.portrait, renderer, 0, kDialogBoxX, top + 63.0f - height));
    }
    QM_TRY(refreshPicture(renderer, scene, *look.font, line, picture, makeTexture));
    // Puts the cropped texture back where its ink was: an area at (70, 6) with top 348 is drawn at
    // (125, 354), at its own size.
    const platform::FRect place{kDialogBoxX + static_cast<float>(picture.area.x),
                                top + static_cast<float>(picture.area.y), static_cast<float>(picture.area.width),
                                static_cast<float>(picture.area.height)};
    if (!renderer.copy(*picture.texture, nullptr, &place).ok()) return sceneSdlFailed();
    // Shown only while another line follows; the marker's picture is frame 1, so the set needs two
    // frames.
    if (line + 1 < scene.lineCount && look.marker != nullptr && look.marker->frameCount() >= 2)
        QM_TRY(drawFrame(*look.marker, renderer, 1, 564.0f, top + 41.0f));
    return success();
}

} // namespace

// Clearing keyStored is what forces a new build on the next draw; the rest frees the texture and
// returns the fields to their starting values.
void DialogPicture::release()
{
    texture.reset();
    area = InkedArea{};
    keyText.clear();
    keySpeaker.clear();
    keyIndex = 0;
    keyGeneration = 0;
    keyStored = false;
}

// Failures are logged here, so refreshPicture just passes the error on. Without blending, the
// transparent pixels around the letters would cover the box behind them.
Result<platform::Texture> makeDialogTexture(platform::Renderer& renderer, PixelView pixels)
{
    Result<platform::Texture> made = platform::Texture::fromRgba(renderer, static_cast<int>(pixels.width),
                                                                 static_cast<int>(pixels.height), pixels.pixels);
    if (!made.ok()) {
        log::sdlError(platform::lastError());
        return made.error();
    }
    if (!made->setBlendMode(platform::BlendMode::Blend).ok() ||
        !made->setScaleMode(platform::ScaleMode::Nearest).ok()) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    return made;
}

// The result is a view of the given name, of the map's text or of a literal, so it lasts only as
// long as its source. An unknown name, an object without a host and a host of another kind all
// give the name back.
std::string_view heroDisplayName(World& world, std::string_view name, const core::TextMap* texts)
{
    const Object* object = world.runtime.findObject(name);
    if (object == nullptr || object->host == nullptr || object->host->kind != HostKind::Actor) return name;
    const int32_t id = varInt<"classic_id">(*object);
    const core::TextSlice* found = texts != nullptr ? texts->find(static_cast<uint32_t>(id)) : nullptr;
    // A missing map, an id it does not hold and an entry without data all end here.
    if (found == nullptr || found->data == nullptr) return "Not Defined";
    return found->view();
}

SceneView sceneViewOf(World& world, const core::TextMap* texts)
{
    const ScreenState& screen = world.play.screen;
    const DialogState& dialog = world.play.dialog;
    SceneView view;
    view.cinematic = screen.panorama != 0;
    view.barHeight = screen.panoramaOffset;
    view.fade = screen.fadeLevel;
    view.worldGeneration = world.generation;
    view.dialogShown = dialog.line.showing != 0;
    // Without a dialog the remaining fields keep their defaults; the bars and the fade are already
    // filled in, as they can show without one.
    if (!view.dialogShown) return view;
    view.speaker = heroDisplayName(world, dialog.line.speaker, texts);
    view.text = dialog.text.text;
    // Capped at the number of pages stored, which keeps the page index below within the array.
    view.lineCount = std::min(dialog.text.pageCount, kDialogPages);
    view.lineIndex = dialog.text.currentPage;
    // The same clamp as in drawDialogBox, so the rows taken here belong to the line drawn there.
    // With no lines, page 0 is read but drawDialogBox shows no text from it.
    const uint32_t page = view.lineCount == 0 ? 0 : std::min(view.lineIndex, view.lineCount - 1);
    const DialogPage& rows = dialog.text.pages[page];
    view.rows = {LineRow{rows.row0Start, rows.row0End}, LineRow{rows.row1Start, rows.row1End}};
    view.rowCount = std::min<uint8_t>(rows.rowCount, 2);
    view.dialogScene = world.play.scriptlet.active != 0 && world.play.scriptlet.name == "dialog";
    return view;
}

Status drawSceneOverlay(platform::Renderer& renderer, const SceneView& scene, const SceneLook& look,
                        DialogPicture& picture, const DialogTextureMaker& makeTexture)
{
    // Drops whatever viewport was set before, so the bars and the fade reach into the margins. The
    // frame viewport set further down stays in place on return.
    if (!renderer.setViewport(nullptr).ok()) return sceneSdlFailed();
    QM_TRY(drawBarsAndFade(renderer, scene, look.margins));
    const std::optional<platform::Rect> viewport = present::frameViewport(look.margins.x, look.margins.y);
    if (!renderer.setViewport(viewport ? &*viewport : nullptr).ok()) return sceneSdlFailed();
    if (!scene.dialogShown) return success();
    return drawDialogBox(renderer, scene, look, picture, makeTexture);
}

// The view is built again on each call and ends with it, so its borrowed texts are not carried
// into the next frame.
Status drawWorldScene(platform::Renderer& renderer, World* world, const core::TextMap* texts, const SceneLook& look,
                      DialogPicture& picture)
{
    if (world == nullptr) return success();
    return drawSceneOverlay(renderer, sceneViewOf(*world, texts), look, picture);
}

} // namespace qm::ui
