// A World's scripted scenes while they play: the running scriptlet with its
// wait, the scriptlet cache and what is queued to run next, and the screen,
// camera, dialog and sound state the scene commands set and the tick, the
// camera and the mixer consume.
#pragma once

#include "loaders/texts/dialog.h"
#include "loaders/texts/scriptlet.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory_resource>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm::tunables {
class Lookup;
}

namespace qm {

struct Object;
struct World;

// What the running scriptlet waits for before its next command.
enum class SceneWait : uint8_t {
    None = 0,
    Ticks = 1,       // a count of ticks
    Actor = 2,       // an actor's scripted animation, walk and queued actions
    DialogLine = 3,  // the dialog line on screen
    Animation = 4,   // an anim object's playback or scripted move
    Hold = 5,        // the level switch takes the scene along
    Panorama = 6,    // the bars slide out
    Height = 7,      // an object's height move
};

// The scene that runs. All zero (default) is no scene.
struct Scriptlet {
    std::string_view name;  // the cache's key, or "dialog"
    std::span<const ScriptletCommand> commands;
    std::span<const ScriptletPoint> points;
    uint64_t nextCommand = 0;
    // The wait's payload: the object for Actor, Animation and Height, the
    // ticks left for Ticks, the target height and speed for Height.
    Object* waitObject = nullptr;
    uint32_t waitTicks = 0;
    float waitHeight = 0.0f;
    float waitSpeed = 0.0f;
    uint8_t waitKind = 0;  // a SceneWait; other values count ticks
    std::span<const DialogLine> dialogLines;
    uint8_t dialogLoaded = 0;
    std::string_view dialogName;
    uint8_t skipRequested = 0;
    uint8_t noSkip = 0;
    uint8_t active = 0;

    void clearWait()
    {
        waitObject = nullptr;
        waitTicks = 0;
        waitHeight = waitSpeed = 0.0f;
        waitKind = 0;
    }
};

// A scriptlet as read for the level; `missing` when the level has none of
// that name (then it starts nothing and is not read again).
struct CachedScriptlet {
    ScriptletFile file;
    bool missing = false;
};

// Reads a scriptlet of the level by name; a scriptlet the level lacks (or
// has disabled) comes back marked missing, other failures as errors.
using ScriptletLoader = std::function<Result<CachedScriptlet>(std::string_view name)>;

// Reads a dialog of the level by id: its lines, or the reader's error.
using DialogLoader = std::function<Result<std::vector<DialogLine>>(std::string_view id)>;

// A dialog asked for while the battle may not show one; the battle hands
// it back later. Both names are copies in the World's string arena.
struct ParkedDialog {
    std::string_view name;
    std::string_view id;
    uint8_t present = 0;
};

struct ScreenState {
    float fadeLevel = 0.0f;   // 0 clear, 1 black
    float fadeTarget = 0.0f;
    uint8_t panorama = 0;
    float panoramaOffset = 0.0f;  // the height of the black bars
    uint8_t cutscene = 0;
    uint8_t signature = 0;
    uint32_t signatureId = 0;
    uint64_t signatureStartTick = 0;
    uint8_t gameOver = 0;
    uint32_t gameOverTicks = 0;
    uint8_t endOfGame = 0;      // the credits once no scene runs
    uint8_t returnRequest = 0;  // back to the remembered level
};

struct CameraRequests {
    uint8_t follow = 0;
    uint8_t centreOnHero = 0;
    uint8_t zoomReset = 0;
    struct Move {
        uint8_t pending = 0;
        float x = 0.0f, y = 0.0f;
        float duration = 0.0f;
        float zoom = 0.0f;
        uint8_t withZoom = 0;
    } move;
    struct Zoom {
        uint8_t pending = 0;
        float zoom = 0.0f;
        float duration = 0.0f;
        uint8_t timed = 0;
    } zoom;
    uint32_t shakeTicks = 0;
    // The battle's close-up of an attack: a move to the target, zoomed in,
    // until the hold set afterwards has counted down; then zoomed back out.
    struct CloseUp {
        uint8_t pending = 0;
        float x = 0.0f, y = 0.0f;  // level picture point
        uint32_t holdTicks = 0;    // camera steps
        uint8_t hold = 0;
    } closeUp;
    Object* focus = nullptr;  // the fighter just selected: the battle camera pans to it once
};

// The line in the dialog box.
struct ShownLine {
    std::string_view speaker;
    std::string_view text;
    uint8_t showing = 0;
};

struct DialogCameraPoint {
    int32_t x = 0, y = 0;
    uint32_t present = 0;
};

// The laid-out dialog text and how long it stays; the dialog subsystem owns
// its meaning, the executor only asks it to lay out and time a line.
inline constexpr uint32_t kDialogPages = 16;

// One page of the dialog box: up to two rows, as byte offsets into the text;
// the spaces skipped after a row's end belong to no row.
struct DialogPage {
    uint32_t row0Start = 0;
    uint32_t row0End = 0;
    uint32_t row1Start = 0;
    uint32_t row1End = 0;
    uint32_t end = 0;  // where the next page's text starts
    uint8_t rowCount = 0;
};

struct DialogText {
    std::string_view text;
    uint32_t length = 0;
    float seconds = 0.0f;  // the whole display time; 0: the line is not timed
    // The page timing the tick advances.
    double elapsed = 0.0;  // in the current page
    uint32_t pageCount = 0;
    uint32_t currentPage = 0;
    std::array<float, kDialogPages> pageSeconds{};
    std::array<DialogPage, kDialogPages> pages{};
};

struct DialogState {
    ShownLine line;
    DialogCameraPoint camera;
    DialogText text;
    uint8_t lineShowing = 0;  // cleared by the dialog timer
};

struct ScenePlay {
    explicit ScenePlay(std::pmr::memory_resource& allocator)
        : voices(&allocator), cache(&allocator), dialogCache(&allocator), dialogScenes(&allocator)
    {
    }

    Scriptlet scriptlet;
    Scriptlet pendingScriptlet;  // taken over from a level switch
    uint8_t pendingPresent = 0;
    std::string_view pendingName;  // in the World's string arena
    ScreenState screen;
    CameraRequests camera;
    DialogState dialog;
    std::pmr::vector<std::string_view> voices;  // voice names in the string arena
    uint8_t musicFade = 0;          // the music stops three seconds later
    uint8_t lineFade = 0;           // the spoken line fades out
    uint8_t sceneMusic = 0;         // a scene's music plays over the level's
    uint8_t levelMusicResume = 0;
    std::pmr::unordered_map<std::string_view, CachedScriptlet> cache;  // keys in the string arena
    ScriptletLoader loader;  // none: every uncached scriptlet is NotFound
    // Dialogs read so far by id (exact bytes; keys in the string arena).
    std::pmr::unordered_map<std::string_view, std::vector<DialogLine>> dialogCache;
    DialogLoader dialogLoader;  // none: every uncached dialog is NotFound
    ParkedDialog parkedDialog;
    // The commands of every dialog scene started; kept while the World
    // lives, since a scene may be handed on after the next one starts.
    std::pmr::deque<std::vector<ScriptletCommand>> dialogScenes;
};

namespace core {

// The panorama bars' height: the tunable "gui_panorama_height" (a float
// truncated toward zero), 42 for a colour or a missing name.
float panoramaHeight(tunables::Lookup& tunables);

} // namespace core
} // namespace qm
