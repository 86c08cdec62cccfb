/*
 * Writes a save's files through the SaveFiles seam and reads a slot's text straight from the
 * platform's files. Writing and reading share one size limit, so a text too long to load is
 * refused before a file is touched. Both run inside catchOutOfMemory, which turns a failed
 * allocation into an error. shrinkToThumbnail uses no files and works on raw pixels alone.
 */
#include "saves/save_files.h"

#include "platform/files.h"
#include "saves/slots.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace qm::saves {
namespace {

// Trailing slashes are dropped first, so "/a/b/" gives "/a". "saves" gives ".", and both "/saves"
// and "/" give "/".
std::string parentOf(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

Status syncFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return files::fromErrno(errno);
    const int rc = ::fsync(fd);
    // Kept before the close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    return rc == 0 ? success() : Status(files::fromErrno(err));
}

class SystemSaveFiles final : public SaveFiles {
public:
    Status makeFolder(const std::string& path) override
    {
        // Asked before makePath, since afterwards the folder exists either way and the need for a
        // sync could not be told.
        const bool existed = files::exists(nullptr, path);
        QM_TRY(files::makePath(path));
        return existed ? success() : syncFolder(parentOf(path));
    }
    Status writeAtomic(const std::string& path, std::span<const uint8_t> bytes) override
    {
        return files::writeAtomic(path, bytes);
    }
    Status remove(const std::string& path) override { return files::remove(path); }
};

Status writeSaveFiles(SaveFiles& files, const std::optional<std::string>& folder, const std::string& slotPath,
                      std::string_view text, const std::optional<png::Image>& thumbnail)
{
    if (text.size() > kSaveReadLimit) return Error::StreamTooLong;
    if (folder) QM_TRY(files.makeFolder(*folder));
    QM_TRY(files.writeAtomic(slotPath, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
    QM_TRY_ASSIGN(const std::string thumbnailPath, fmtThumbnailPath(slotPath));
    // Left in place, the old picture would show the save that was just replaced.
    if (!thumbnail) {
        (void)files.remove(thumbnailPath);
        return success();
    }
    QM_TRY_ASSIGN(const std::vector<uint8_t> encoded, png::encode(*thumbnail));
    return files.writeAtomic(thumbnailPath, encoded);
}

Result<std::string> readWholeSave(const std::string& slotPath)
{
    QM_TRY_ASSIGN(const files::File file, files::File::open(nullptr, slotPath));
    QM_TRY_ASSIGN(const uint64_t size, file.size());
    // Checked before the buffer is allocated, so a huge file costs no memory.
    if (size > kSaveReadLimit) return Error::StreamTooLong;
    std::string text(static_cast<size_t>(size), '\0');
    size_t filled = 0;
    // One read may give fewer bytes than asked for, so each goes on from `filled`. A read of 0
    // means the file ended before the size it reported; the resize then cuts the unused zeros.
    while (filled < text.size()) {
        QM_TRY_ASSIGN(const size_t got,
                      file.readAt(filled, std::span(reinterpret_cast<uint8_t*>(text.data()) + filled, text.size() - filled)));
        if (got == 0) break;
        filled += got;
    }
    text.resize(filled);
    return text;
}

} // namespace

SaveFiles& systemSaveFiles()
{
    // Built at the first call and kept until the program ends, so the reference may be held.
    static SystemSaveFiles files;
    return files;
}

Status writeSave(SaveFiles& files, const std::optional<std::string>& folder, const std::string& slotPath,
                 std::string_view text, const std::optional<png::Image>& thumbnail)
{
    return catchOutOfMemory([&] { return writeSaveFiles(files, folder, slotPath, text, thumbnail); });
}

std::vector<uint8_t> shrinkToThumbnail(std::span<const uint8_t> rgba, uint32_t width, uint32_t height)
{
    constexpr uint32_t kWidth = 213;
    constexpr uint32_t kHeight = 160;
    // Dividing avoids a product of the sides that could overflow, and the zero tests must come
    // first. A 4 × 2 picture needs 32 bytes: 32 / 4 / 4 gives 2 rows, while 31 bytes give 1 and
    // are refused.
    if (width == 0 || height == 0 || rgba.size() / 4 / width < height) return {};
    std::vector<uint8_t> out(size_t{kWidth} * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y) {
        const uint64_t top = uint64_t{y} * height / kHeight;
        // Row y takes the source rows from `top` up to, not including, `bottom`: at height 480,
        // row 1 takes rows 3 to 5. The maximum keeps one row in the box when the picture is lower
        // than the thumbnail: at height 80, rows 0 and 1 both take source row 0.
        const uint64_t bottom = std::max(top + 1, uint64_t{y + 1} * height / kHeight);
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint64_t left = uint64_t{x} * width / kWidth;
            const uint64_t right = std::max(left + 1, uint64_t{x + 1} * width / kWidth);
            std::array<uint64_t, 4> sum{};
            for (uint64_t sy = top; sy < bottom; ++sy)
                for (uint64_t sx = left; sx < right; ++sx)
                    for (size_t c = 0; c < 4; ++c) sum[c] += rgba[(sy * width + sx) * 4 + c];
            // At least 1, since each side of the box is. Adding half of it below rounds to the
            // nearest: a sum of 7 over 4 pixels gives 2, not 1.
            const uint64_t count = (bottom - top) * (right - left);
            for (size_t c = 0; c < 4; ++c)
                out[(size_t{y} * kWidth + x) * 4 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return out;
}

Result<std::string> readSaveFile(const std::string& slotPath)
{
    return catchOutOfMemory([&] { return readWholeSave(slotPath); });
}

} // namespace qm::saves
