// The cutscene player on arbitrary bytes as a film under a temporary
// avi/video folder: resolved, opened, advanced to 10 s and torn down, without
// a crash, a leak or a frame count that runs past what was decoded.
#include "video/film_path.h"
#include "video/film_player.h"

#include "platform/files.h"

#include <cstdlib>
#include <string>

namespace {

const std::string& filmFolder()
{
    static const std::string base = [] {
        char pattern[] = "/tmp/qm-fuzz-video-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) std::abort();
        const std::string folder(made);
        if (!qm::files::makePath(folder + "/avi/video")) std::abort();
        return folder;
    }();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& base = filmFolder();
    if (!qm::files::writeWhole(base + "/avi/video/film.avi", std::span<const uint8_t>(data, size))) std::abort();
    const std::optional<std::string> path = qm::video::resolvePath(qm::systemIo(), base, "film.avi");
    if (!path) std::abort();
    std::unique_ptr<qm::video::FilmPlayer> player = qm::video::FilmPlayer::open(nullptr, *path, {}, {});
    if (player == nullptr) return 0;
    if (player->track().samples.size() % 2 != 0) std::abort();
    if (player->pixels().size() != size_t{player->width()} * player->height() * 4) std::abort();
    player->advance(10.0);
    player.reset();
    return 0;
}
