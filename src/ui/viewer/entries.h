// The viewer's browsing state: the archive list with the open archive, its
// picture entries with the current one, and the decoded picture as textures
// (one per frame). The frame index and count live in the shared viewer
// frames, where the frame loop plays them.
#pragma once

#include "ui/state/view_state.h"
#include "level/play/level_session.h"
#include "loaders/store/archive.h"
#include "loaders/store/io.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::viewer {

// The level an archive belongs to: its parent folder ("L01" of
// "L01/sprite.dat"); none for an empty path, a path without a parent folder
// and the common archives.
std::optional<std::string_view> levelOfEntry(std::string_view path);

// "level " + name + ": " + the error's name, as an error line.
void logLevelOpenFailed(std::string_view level, Error error);

class Entries {
public:
    // Loading a picture resets the frames and the view's scroll.
    Entries(Io& io, DirHandle dat, platform::Renderer& renderer, std::vector<std::string> archives,
            ui::ViewState& view, ui::ViewerFrames& frames);
    ~Entries();
    Entries(const Entries&) = delete;
    Entries& operator=(const Entries&) = delete;

    // Closes an open level and the archive, opens entry `index` and loads its
    // first picture (unless `withPicture` is false: a level is to be opened
    // over it, and the picture waits until the viewer is shown). An archive
    // that does not open is the error.
    Status switchEntry(size_t index, bool withPicture = true);
    // Replaces the picture by the current picture entry's. Never fails: a
    // picture that cannot be read or decoded leaves its error for the screen.
    void loadEntryImage();
    // Closes the level in play (loading the current picture when none was
    // loaded), or else opens the current archive's level (a toggle). A level that cannot be opened writes its error line, leaves
    // no level and is the error; without a level session nothing happens.
    Status openEntryLevel();
    // The session the level key opens levels in; borrowed.
    void setLevels(level::LevelSession* levels) { levels_ = levels; }

    // Moves by `step` pictures, wrapping, and loads the new one.
    void stepImage(int64_t step);
    Status stepEntry(int64_t step);

    size_t entryCount() const { return archives_.size(); }
    size_t currentEntry() const { return current_; }
    const std::string& entryName() const { return archives_[current_]; }
    size_t imageCount() const { return images_.size(); }
    size_t currentImage() const { return currentImage_; }
    std::optional<Error> imageError() const { return imageError_; }
    // The texture of the frame, or none when there is no picture.
    const platform::Texture* frame(uint32_t index) const;

    // Every texture goes before the renderer does.
    void releaseTextures() { frames_.clear(); }

private:
    Result<std::vector<uint8_t>> readImageBytes(const ArchiveEntry& entry) const;
    // The picture switchEntry left unloaded, once the viewer is to show it.
    void loadWaitingPicture();

    Io& io_;
    DirHandle dat_;
    platform::Renderer& renderer_;
    std::vector<std::string> archives_;
    ui::ViewState& view_;
    ui::ViewerFrames& shown_;
    size_t current_ = 0;
    std::optional<Archive> archive_;
    std::vector<size_t> images_; // indexes into the archive's entries
    size_t currentImage_ = 0;
    std::vector<platform::Texture> frames_;
    std::optional<Error> imageError_;
    // The archive's picture is not loaded yet (see switchEntry).
    bool pictureWaits_ = false;
    level::LevelSession* levels_ = nullptr;
};

} // namespace qm::viewer
