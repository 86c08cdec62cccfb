/*
 * Ends a run by releasing things in dependency order: the App's own state, the start-up records,
 * audio, the worker pool, the video output, then the folders. Each record is a callable slot that
 * is emptied as it runs, and an empty slot is skipped.
 */
#include "app/output/shutdown.h"

#include "app/loop/game_unload.h"
#include "app/loop/video_queue.h"

namespace qm::app {
namespace {

void runOnce(std::function<void()>& step)
{
    if (!step) return;
    // The slot is emptied before the call, so a second pass over the same records runs nothing
    // twice.
    std::function<void()> taken = std::move(step);
    step = nullptr;
    taken();
}

} // namespace

void deinitApp(App& app)
{
    destroyVideo(app.video, app.sound);
    app.video.queue.clear();
    app.video.queue.shrink_to_fit();
    app.replay.pendingWindowShot.reset();
    app.replay.recordingFolder.reset();
    unloadGame(app);
}

void shutdown(App& app, StartupRecords& records, RunOutput& output)
{
    deinitApp(app);

    runOnce(records.gameAssets);
    runOnce(records.textureSetPair);
    runOnce(records.spriteStore);
    runOnce(records.uiTextures);
    runOnce(records.textureMaps);
    runOnce(records.textureSourceCache);
    runOnce(records.namedAssetCache);

    // The stream goes before the cached sounds and the voices that feed it.
    output.destroyAudioStream();
    runOnce(records.soundCache);
    runOnce(records.mixerVoices);

    // No raster worker may outlive the renderer whose pictures it fills.
    if (app.threadPool) {
        app.threadPool->join();
        app.threadPool.reset();
    }
    output.destroyRenderer();
    output.destroyWindow();
    output.quitSdl();

    runOnce(records.modsGameDir);
    runOnce(records.modsUserDir);
    runOnce(records.viewerArchiveList);
    runOnce(records.datFolder);
    runOnce(records.contentFolder);
}

} // namespace qm::app
