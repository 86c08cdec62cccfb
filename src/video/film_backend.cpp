/*
 * Passes film look-ups and openings on to the path resolver and the player, adding the stored base
 * folder, the renderer and the caption names.
 */
#include "video/film_backend.h"

#include "video/film_path.h"
#include "video/film_player.h"

namespace qm::video {

std::optional<std::string> FilmBackend::resolvePath(std::string_view name)
{
    if (!base_) return std::nullopt;
    return video::resolvePath(io_, *base_, name);
}

std::unique_ptr<VideoPlayer> FilmBackend::open(std::string_view path, int32_t x, int32_t y, bool doubleHeight)
{
    return FilmPlayer::open(&renderer_, path, {x, y, doubleHeight}, captionNames);
}

} // namespace qm::video
