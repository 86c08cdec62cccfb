// Loading a project folder or a package up to the game-environment loader:
// the manifest, the sources and the folders it hands over, and what the run
// keeps of them.
#pragma once

#include "core/catalogue/game_env.h"
#include "app/content/game_folder.h"
#include "loaders/store/io.h"
#include "platform/result.h"

namespace qm::app {

// A project folder whose manifest (its whole text given) names the format
// "qms"; the content folder is open. Leaves the "dat" folder and the
// project content.
Status loadProjectFolder(Io& io, core::GameEnvLoader& loader, ContentFolders& folders, std::string manifestText);

// The package at the content path. The content folder is the parent of the
// package's folder, so that a package in a game's "mods" folder plays over
// that game. A package for a newer engine is refused (EngineTooNew) only
// after its sources and game environment have loaded, so that the loader's
// warnings about them come first; the folders opened are closed again.
Status loadProjectPackage(Io& io, core::GameEnvLoader& loader, ContentFolders& folders);

} // namespace qm::app
