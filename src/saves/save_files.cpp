#include "saves/save_files.h"

#include "platform/files.h"
#include "saves/slots.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qm::saves {
namespace {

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
    const int err = errno;
    ::close(fd);
    return rc == 0 ? success() : Status(files::fromErrno(err));
}

class SystemSaveFiles final : public SaveFiles {
public:
    Status makeFolder(const std::string& path) override
    {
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
    if (size > kSaveReadLimit) return Error::StreamTooLong;
    std::string text(static_cast<size_t>(size), '\0');
    size_t filled = 0;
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
    static SystemSaveFiles files;
    return files;
}

Status writeSave(SaveFiles& files, const std::optional<std::string>& folder, const std::string& slotPath,
                 std::string_view text, const std::optional<png::Image>& thumbnail)
{
    return catchOutOfMemory([&] { return writeSaveFiles(files, folder, slotPath, text, thumbnail); });
}

Result<std::string> readSaveFile(const std::string& slotPath)
{
    return catchOutOfMemory([&] { return readWholeSave(slotPath); });
}

} // namespace qm::saves
