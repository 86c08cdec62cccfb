// The run's cutscene backend: film names resolved under the game's
// "avi/video" folder and opened as FilmPlayers on the run's renderer.
#pragma once

#include "loaders/store/io.h"
#include "platform/sdl/renderer.h"
#include "video/video_player.h"

#include <optional>
#include <string>
#include <vector>

namespace qm::video {

class FilmBackend final : public VideoBackend {
public:
    // base: the folder that holds "avi" (filmBase), none when there is no
    // usable one; every name then resolves to none. All is borrowed but the
    // texts.
    FilmBackend(Io& io, platform::Renderer& renderer, std::optional<std::string> base)
        : io_(io), renderer_(renderer), base_(std::move(base))
    {
    }

    std::optional<std::string> resolvePath(std::string_view name) override;
    std::unique_ptr<VideoPlayer> open(std::string_view path, int32_t x, int32_t y, bool doubleHeight) override;

    // The table names marked for a caption (the rules in force).
    std::vector<std::string> captionNames;

private:
    Io& io_;
    platform::Renderer& renderer_;
    std::optional<std::string> base_;
};

} // namespace qm::video
