// The end of every run once the App exists: the App's own release, then the
// start-up records, the audio stream, the sound cache and the mixer's voices,
// the raster pool, the renderer, the window and SDL, then the folders, in
// one explicit order.
#pragma once

#include "app/loop/app.h"

#include <functional>

namespace qm::app {

// The window, renderer, audio stream and SDL as the run holds them.
class RunOutput {
public:
    virtual ~RunOutput() = default;
    virtual void destroyAudioStream() = 0; // only when it is open
    // Textures made by the shell's drawing steps go first.
    virtual void destroyRenderer() = 0;
    virtual void destroyWindow() = 0;
    virtual void quitSdl() = 0;
};

// Deinit operations of the records the start-up made beside the App, each
// empty while its record does not exist.
struct StartupRecords {
    std::function<void()> gameAssets;
    std::function<void()> textureSetPair;
    std::function<void()> spriteStore;
    std::function<void()> uiTextures;
    std::function<void()> textureMaps;
    std::function<void()> textureSourceCache;
    std::function<void()> namedAssetCache;
    std::function<void()> soundCache;
    std::function<void()> mixerVoices;
    std::function<void()> modsGameDir;
    std::function<void()> modsUserDir;
    std::function<void()> viewerArchiveList;
    std::function<void()> datFolder;
    std::function<void()> contentFolder;
};

// Frees what the App owns: the playing video and its voice, the queue, then
// the running game. Safe to call on an App that holds nothing.
void deinitApp(App& app);

void shutdown(App& app, StartupRecords& records, RunOutput& output);

} // namespace qm::app
