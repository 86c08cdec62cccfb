/*
 * Opens one archive of a list at a time, picks out its picture entries and turns the current one
 * into textures. switchEntry fills the list of picture indexes that loadEntryImage and stepImage
 * work from. Reading, decoding and texture making follow one another, and the first to fail leaves
 * its error in place of frames. A picture put off for a level stays marked as waiting until
 * openEntryLevel ends without a level in play.
 */
#include "ui/viewer/entries.h"

#include "loaders/graphics/file_kind.h"
#include "loaders/graphics/rgba_image_decode.h"
#include "platform/log.h"

#include <limits>

namespace qm::viewer {
namespace {

// `count` must not be 0, which both callers check. Adding the count keeps the sum from going
// negative: index 0, step -1 of 5 gives (0 - 1 + 5) % 5 = 4.
size_t wrap(size_t index, int64_t step, size_t count)
{
    const auto signedCount = static_cast<int64_t>(count);
    const int64_t moved = (static_cast<int64_t>(index) + step % signedCount + signedCount) % signedCount;
    return static_cast<size_t>(moved);
}

// Decoded pictures become static textures that blend by alpha and sample
// nearest, as the viewer shows pixels unscaled.
constexpr uint32_t kMaxSide = std::numeric_limits<int>::max();

// All frames or none: the first failure returns its error and drops the textures made so far.
Result<std::vector<platform::Texture>> makeTextures(platform::Renderer& renderer, const std::vector<RgbaImage>& images)
{
    std::vector<platform::Texture> textures;
    textures.reserve(images.size());
    for (const RgbaImage& image : images) {
        // Checked first because the sides are cast to int below.
        if (image.width > kMaxSide || image.height > kMaxSide) return Error::Sdl;
        QM_TRY_ASSIGN(platform::Texture texture,
                      platform::Texture::fromRgba(renderer, static_cast<int>(image.width),
                                                  static_cast<int>(image.height),
                                                  std::span<const uint8_t>(image.pixels.data(), image.pixels.size())));
        QM_TRY(texture.setBlendMode(platform::BlendMode::Blend));
        QM_TRY(texture.setScaleMode(platform::ScaleMode::Nearest));
        textures.push_back(std::move(texture));
    }
    return textures;
}

} // namespace

// The result is a view into `path` and must not outlive it. Everything before the last slash is
// kept, so "a/b/c.dat" gives "a/b", while "L01/" loses its slash and gives none.
std::optional<std::string_view> levelOfEntry(std::string_view path)
{
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view parent = path.substr(0, slash);
    while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
    if (parent.empty() || parent == "common") return std::nullopt;
    return parent;
}

void logLevelOpenFailed(std::string_view level, Error error)
{
    std::string line = "level ";
    line.append(level).append(": ").append(errorName(error));
    log::error(line);
}

Entries::Entries(Io& io, DirHandle dat, platform::Renderer& renderer, std::vector<std::string> archives,
                 ui::ViewState& view, ui::ViewerFrames& frames)
    : io_(io), dat_(dat), renderer_(renderer), archives_(std::move(archives)), view_(view), shown_(frames)
{
    // Taken from the member, as the parameter has been moved from by now.
    shown_.entryNames = archives_;
    shown_.currentEntry = 0;
}

Entries::~Entries()
{
    shown_.entryNames = {};
    shown_.currentEntry = 0;
}

// The level, the archive and the picture list go before anything can fail, so an error leaves no
// archive open and no picture to step to.
Status Entries::switchEntry(size_t index, bool withPicture)
{
    if (levels_ != nullptr && levels_->inPlay()) levels_->closeLevel();
    archive_.reset();
    images_.clear();
    currentImage_ = 0;
    if (index >= archives_.size()) return Error::ArchiveNotFound;
    // Set before the archive is opened: one that does not open is still the current entry, and
    // stepEntry moves on from it.
    current_ = index;
    shown_.currentEntry = index;
    QM_TRY_ASSIGN(Archive archive, Archive::open(io_, dat_, std::string_view(archives_[index])));
    archive_.emplace(std::move(archive));
    const auto entries = archive_->entries();
    // Keeps positions in the archive, not names: a picture, another file and a picture give {0,
    // 2}.
    for (size_t i = 0; i < entries.size(); ++i)
        if (assets::fileKind(entries[i].name) != FileKind::Other) images_.push_back(i);
    pictureWaits_ = !withPicture;
    if (withPicture) {
        loadEntryImage();
    } else {
        // The last archive's frames and error must not show under the new entry's name while its
        // picture waits.
        frames_.clear();
        imageError_.reset();
        shown_.currentFrame = 0;
        shown_.frameCount = 0;
    }
    return success();
}

Result<std::vector<uint8_t>> Entries::readImageBytes(const ArchiveEntry& entry) const
{
    QM_TRY_ASSIGN(std::vector<uint8_t> bytes, allocateBytes(entry.size));
    QM_TRY(readFully(io_, archive_->file(), entry.offset, bytes, Error::Truncated));
    return bytes;
}

// Everything is reset up front, so each early return leaves no frames and a frame count of 0. An
// archive without pictures leaves no error either. The waiting mark goes even when loading fails,
// so a broken picture is not tried again by loadWaitingPicture.
void Entries::loadEntryImage()
{
    pictureWaits_ = false;
    frames_.clear();
    imageError_.reset();
    shown_.currentFrame = 0;
    shown_.frameCount = 0;
    view_.scroll = {0.0f, 0.0f};
    if (images_.empty() || !archive_) return;
    const ArchiveEntry& entry = archive_->entries()[images_[currentImage_]];
    const Result<std::vector<uint8_t>> bytes = readImageBytes(entry);
    if (!bytes) {
        imageError_ = bytes.error();
        return;
    }
    const Result<std::vector<RgbaImage>> images = picture::decodeFrames(entry.name, *bytes);
    if (!images) {
        imageError_ = images.error();
        return;
    }
    Result<std::vector<platform::Texture>> textures = makeTextures(renderer_, *images);
    if (!textures) {
        imageError_ = textures.error();
        return;
    }
    frames_ = std::move(*textures);
    // Set once the frames are in place, as stepping wraps by this count.
    shown_.frameCount = static_cast<uint32_t>(frames_.size());
}

// Each path that ends without a level in play loads the waiting picture, since the viewer is then
// what shows. When a level opens, the picture goes on waiting until the level is closed here.
Status Entries::openEntryLevel()
{
    if (levels_ != nullptr && levels_->inPlay()) {
        levels_->closeLevel();
        loadWaitingPicture();
        return success();
    }
    // The range check covers an empty list, where there is no name to look up.
    const std::optional<std::string_view> level =
        levels_ != nullptr && current_ < archives_.size() ? levelOfEntry(archives_[current_]) : std::nullopt;
    if (!level) {
        loadWaitingPicture();
        return success();
    }
    if (const Status opened = levels_->openLevel(*level); !opened) {
        logLevelOpenFailed(*level, opened.error());
        loadWaitingPicture();
        return opened;
    }
    // The view is shared, so the level would otherwise start at the picture's scroll.
    view_.scroll = {0.0f, 0.0f};
    return success();
}

void Entries::loadWaitingPicture()
{
    if (pictureWaits_) loadEntryImage();
}

void Entries::stepImage(int64_t step)
{
    if (images_.empty()) return;
    currentImage_ = wrap(currentImage_, step, images_.size());
    loadEntryImage();
}

Status Entries::stepEntry(int64_t step)
{
    if (archives_.empty()) return success();
    return switchEntry(wrap(current_, step, archives_.size()));
}

// The pointer holds until the frames are next replaced or cleared.
const platform::Texture* Entries::frame(uint32_t index) const
{
    return index < frames_.size() ? &frames_[index] : nullptr;
}

} // namespace qm::viewer
