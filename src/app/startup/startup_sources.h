// The start-up's asset sources and classic data, made after the tunables and
// before the interface assets: the model renderer's caches beside the App,
// then the entity source (a project's catalogue, or the classic texts and the
// classic entity scan). Nothing here is fatal.
#pragma once

#include "app/loop/app.h"
#include "app/startup/game.h"
#include "app/output/shutdown.h"
#include "level/textures/asset_caches.h"
#include "loaders/store/io.h"
#include "platform/sdl/renderer.h"

namespace qm::app {

// Opens the caches over the data folder, points the App's asset part at
// them and fills their teardown slots of the records. The caches must
// outlive the records' use of them.
void openAssetSources(App& app, StartupRecords& records, level::AssetCaches& caches, Io& io, DirHandle dataFolder,
                      platform::Renderer* renderer);

// A project's catalogue is built once here; the classic game gets its texts,
// the language index and the entity table of its archives instead.
void loadEntitySource(GameContent& content, Io& io);

} // namespace qm::app
