/*
 * Puts the process's file system behind the Io interface and builds bounded reads and containment
 * tests on top of that interface. SystemIo keeps no state and hands its calls to platform/files;
 * the helpers that touch files take an Io and reach them only through it. Handles that must not
 * leak are held in Owned objects, which close them on early error returns too.
 */
#include "loaders/store/io.h"

#include "platform/checked.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

class SystemIo final : public Io {
public:
    Result<FileHandle> openFile(DirHandle base, std::string_view path) override
    {
        QM_TRY_ASSIGN(const int fd, files::openChecked(base.value, path, files::OpenKind::File));
        return FileHandle{fd};
    }
    void closeFile(FileHandle file) override { files::closeDescriptor(file.value); }
    Result<uint64_t> fileSize(FileHandle file) override { return files::sizeOf(file.value); }
    Result<size_t> readAt(FileHandle file, uint64_t offset, std::span<uint8_t> out) override
    {
        return files::readAt(file.value, offset, out);
    }

    Result<DirHandle> openDir(DirHandle base, std::string_view path) override
    {
        QM_TRY_ASSIGN(const int fd, files::openChecked(base.value, path, files::OpenKind::Folder));
        return DirHandle{fd};
    }
    void closeDir(DirHandle dir) override { files::closeDescriptor(dir.value); }
    Status listFolder(DirHandle base, std::string_view path, EntryVisitor visit) override
    {
        return files::forEachEntry(base.value, path, visit);
    }

    Result<files::FileStat> statAt(DirHandle base, std::string_view path) override
    {
        return files::statAt(base.value, path);
    }
    // Asks only whether the look-up worked, not what it found, so plain files and dangling links
    // both count.
    bool existsAt(DirHandle base, std::string_view path) override { return files::isLinkAt(base.value, path).ok(); }
    bool isLinkAt(DirHandle base, std::string_view path) override
    {
        const Result<bool> link = files::isLinkAt(base.value, path);
        return link && *link;
    }
    Result<size_t> realPath(DirHandle base, std::string_view path, std::span<char> out) override
    {
        return files::realPath(base.value, path, out);
    }
};

} // namespace

Io& systemIo()
{
    static SystemIo io;
    return io;
}

DirHandle workingFolder() { return DirHandle{AT_FDCWD}; }

Result<OwnedDir> openOwnedDir(Io& io, DirHandle base, std::string_view path)
{
    QM_TRY_ASSIGN(const DirHandle dir, io.openDir(base, path));
    return OwnedDir(io, dir);
}

Status readFully(Io& io, FileHandle file, uint64_t offset, std::span<uint8_t> out, Error shortRead)
{
    size_t done = 0;
    while (done < out.size()) {
        const auto at = checked::add<uint64_t>(offset, done);
        // An offset past the 64-bit range cannot be read, so it counts as the end of the file.
        if (!at) return shortRead;
        QM_TRY_ASSIGN(const size_t n, io.readAt(file, *at, out.subspan(done)));
        if (n == 0) return shortRead;
        done += n;
    }
    return success();
}

Result<size_t> readUpTo(Io& io, FileHandle file, uint64_t offset, uint64_t size, std::span<uint8_t> out)
{
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(out.size(), size));
    size_t done = 0;
    while (done < wanted) {
        const auto at = checked::add<uint64_t>(offset, done);
        if (!at) break;
        QM_TRY_ASSIGN(const size_t n, io.readAt(file, *at, out.subspan(done, wanted - done)));
        if (n == 0) break;
        done += n;
    }
    return done;
}

Result<std::vector<uint8_t>> allocateBytes(uint64_t size)
{
    // Tested before the cast, which could shorten the size where size_t is narrower, and before
    // the vector's constructor, which throws std::length_error, not std::bad_alloc, past its
    // maximum size.
    if (size > SIZE_MAX / 2) return Error::OutOfMemory;
    return catchOutOfMemory(
        [&]() -> Result<std::vector<uint8_t>> { return std::vector<uint8_t>(static_cast<size_t>(size)); });
}

bool isBeneath(std::string_view root, std::string_view path)
{
    // With "/" kept as the root, "/data" would be tested at index 1, which holds 'd'; with an
    // empty root the test falls on the leading '/'.
    if (root == "/") root = "";
    // The separator test keeps sibling names apart: for root "/data", "/data2/x" has '2' at index
    // 5 and fails, while "/data/x" passes.
    return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

bool staysBeneath(Io& io, DirHandle root, std::string_view name)
{
    char rootPath[PATH_MAX];
    char filePath[PATH_MAX];
    const Result<size_t> rootLength = io.realPath(root, "", rootPath);
    const Result<size_t> fileLength = io.realPath(root, name, filePath);
    if (!rootLength || !fileLength) return false;
    return isBeneath({rootPath, *rootLength}, {filePath, *fileLength});
}

Result<std::vector<uint8_t>> readWholeFile(Io& io, DirHandle base, std::string_view path, uint64_t limit)
{
    constexpr uint64_t kGrowth = 4096;
    QM_TRY_ASSIGN(const FileHandle handle, io.openFile(base, path));
    const OwnedFile file(io, handle);
    QM_TRY_ASSIGN(const uint64_t size, io.fileSize(handle));
    if (size > limit) return Error::StreamTooLong;
    QM_TRY_ASSIGN(std::vector<uint8_t> bytes, allocateBytes(size));
    // A reported size above 0 fixes the buffer, and bytes added to the file later are left out; a
    // size of 0 makes the loop grow the buffer until a read returns 0.
    const bool toTheEnd = size == 0;
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (!toTheEnd) break;
            // One byte past the limit tells a file that is too long.
            const uint64_t room = std::min<uint64_t>(kGrowth, limit + 1 - done);
            try {
                bytes.resize(done + static_cast<size_t>(room));
            } catch (const std::bad_alloc&) {
                return Error::OutOfMemory;
            }
        }
        QM_TRY_ASSIGN(const size_t n, io.readAt(handle, done, std::span(bytes).subspan(done)));
        if (n == 0) break;
        done += n;
        // With a limit of 65536, sixteen full blocks of 4096 reach the limit and the next block is
        // one byte: reading it gives 65537 and the error, reading nothing means the file fits
        // exactly. Stopping here also keeps `done` from passing the limit before the next block is
        // sized.
        if (done > limit) return Error::StreamTooLong;
    }
    // Drops the unused tail left by a file that shrank or by a partly filled last block.
    bytes.resize(done);
    return bytes;
}

Result<std::string> readWholeText(Io& io, DirHandle base, std::string_view path, uint64_t limit)
{
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, readWholeFile(io, base, path, limit));
    try {
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

} // namespace qm
