/*
 * Implements the Io interface with Linux system calls and adds read, allocation and path helpers
 * on top of it. Paths are resolved against a folder descriptor, and failed calls come back as
 * error values made from errno. Handles are bare descriptors that the caller must close, for which
 * OwnedFile ties one to a scope. A single readAt may deliver less than was asked, so the helpers
 * loop and take a count of zero as the end of the data.
 */
#include "loaders/io.h"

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

// Paths are handed to the kernel NUL-terminated; they are copied into a buffer
// on the stack so that lookups allocate nothing.
class CPath {
public:
    explicit CPath(std::string_view path)
    {
        // The system calls used here reject an empty path, so it stands for the base folder
        // itself.
        if (path.empty()) path = ".";
        // One byte is reserved for the terminator. A NUL inside the path would make the kernel see
        // a shorter path than the caller gave.
        if (path.size() >= sizeof(bytes_) || path.find('\0') != std::string_view::npos) return;
        std::memcpy(bytes_, path.data(), path.size());
        bytes_[path.size()] = '\0';
        ok_ = true;
    }
    bool ok() const { return ok_; }
    const char* c_str() const { return bytes_; }

private:
    // Left unset when the path is refused, so ok() must be checked before c_str() is used.
    char bytes_[PATH_MAX];
    bool ok_ = false;
};


files::EntryKind kindOfMode(mode_t mode)
{
    if (S_ISDIR(mode)) return files::EntryKind::Folder;
    if (S_ISREG(mode)) return files::EntryKind::File;
    return files::EntryKind::Other;
}

class SystemIo final : public Io {
public:
    Result<FileHandle> openFile(DirHandle base, std::string_view path) override
    {
        QM_TRY_ASSIGN(const int fd, files::openChecked(base.value, path, files::OpenKind::File));
        return FileHandle{fd};
    }

    void closeFile(FileHandle file) override
    {
        if (file.value >= 0) ::close(file.value);
    }

    Result<uint64_t> fileSize(FileHandle file) override
    {
        struct stat st {};
        if (::fstat(file.value, &st) != 0) return files::fromErrno(errno);
        return static_cast<uint64_t>(st.st_size);
    }

    Result<size_t> readAt(FileHandle file, uint64_t offset, std::span<uint8_t> out) override
    {
        // Such an offset would turn negative as off_t. It lies past any possible file end, so it
        // reads as end of data.
        if (offset > static_cast<uint64_t>(INT64_MAX)) return size_t{0};
        for (;;) {
            // pread leaves the descriptor's own position alone, so a call interrupted by a signal
            // can be repeated with the same arguments.
            const ssize_t n = ::pread(file.value, out.data(), out.size(), static_cast<off_t>(offset));
            if (n >= 0) return static_cast<size_t>(n);
            if (errno != EINTR) return files::fromErrno(errno);
        }
    }

    Result<DirHandle> openDir(DirHandle base, std::string_view path) override
    {
        const CPath p(path);
        if (!p.ok()) return Error::NameTooLong;
        // O_DIRECTORY makes the open fail on anything but a folder, and O_CLOEXEC keeps the
        // descriptor out of programs started later.
        const int fd = ::openat(base.value, p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return files::fromErrno(errno);
        return DirHandle{fd};
    }

    void closeDir(DirHandle dir) override
    {
        if (dir.value >= 0) ::close(dir.value);
    }

    // Visits entries in the order the kernel returns them, without "." and "..". The name points
    // into a reused buffer, so a visitor must copy it to keep it. Returning false from the visitor
    // ends the listing with success; a read error can still arrive after some entries were
    // visited.
    Status listFolder(DirHandle base, std::string_view path, EntryVisitor visit) override
    {
        const CPath p(path);
        if (!p.ok()) return Error::NameTooLong;
        const int fd = ::openat(base.value, p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return files::fromErrno(errno);
        // Entries come in batches of at most 2,048 bytes, read into the stack.
        alignas(8) char buffer[2048];
        for (;;) {
            const ssize_t got = ::getdents64(fd, buffer, sizeof(buffer));
            if (got < 0) {
                if (errno == EINTR) continue;
                // Saved first because close may overwrite errno.
                const int err = errno;
                ::close(fd);
                return files::fromErrno(err);
            }
            if (got == 0) break;
            for (ssize_t at = 0; at < got;) {
                dirent64 entry;
                // Records vary in length and can be shorter than the struct, so only the fixed
                // part is copied; copying it whole could run past the batch.
                std::memcpy(&entry, buffer + at, offsetof(dirent64, d_name));
                const char* rawName = buffer + at + offsetof(dirent64, d_name);
                // Advanced before the skip below, which would otherwise loop on the same entry.
                at += entry.d_reclen;
                const std::string_view name(rawName, ::strnlen(rawName, 256));
                if (name == "." || name == "..") continue;
                files::EntryKind kind = files::EntryKind::Other;
                if (entry.d_type == DT_DIR) {
                    kind = files::EntryKind::Folder;
                } else if (entry.d_type == DT_REG) {
                    kind = files::EntryKind::File;
                } else if (entry.d_type == DT_UNKNOWN || entry.d_type == DT_LNK) {
                    // Some file systems report no type, and a link counts as what it leads to. A
                    // link whose target is missing fails here and stays Other.
                    struct stat st {};
                    if (::fstatat(fd, rawName, &st, 0) == 0) kind = kindOfMode(st.st_mode);
                }
                if (!visit(name, kind)) {
                    ::close(fd);
                    return success();
                }
            }
        }
        ::close(fd);
        return success();
    }

    Result<files::FileStat> statAt(DirHandle base, std::string_view path) override
    {
        const CPath p(path);
        if (!p.ok()) return Error::NameTooLong;
        struct stat st {};
        // Flags of 0 follow links, so this describes the target. existsAt does not follow them: a
        // dangling link exists there but gives an error here.
        if (::fstatat(base.value, p.c_str(), &st, 0) != 0) return files::fromErrno(errno);
        files::FileStat out;
        out.size = static_cast<uint64_t>(st.st_size);
        // Widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
        out.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        out.kind = kindOfMode(st.st_mode);
        out.device = static_cast<uint64_t>(st.st_dev);
        out.inode = static_cast<uint64_t>(st.st_ino);
        return out;
    }

    bool existsAt(DirHandle base, std::string_view path) override
    {
        const CPath p(path);
        if (!p.ok()) return false;
        struct stat st {};
        return ::fstatat(base.value, p.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }

    // Returns the length of the resolved path in out, which gets no terminating NUL. The path must
    // exist, since it is opened first.
    Result<size_t> realPath(DirHandle base, std::string_view path, std::span<char> out) override
    {
        const CPath p(path);
        if (!p.ok()) return Error::NameTooLong;
        // O_PATH opens without reading; the kernel names what the descriptor
        // reached, with every link resolved.
        const int fd = ::openat(base.value, p.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0) return files::fromErrno(errno);
        char link[64];
        std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, out.data(), out.size());
        const int err = errno;
        ::close(fd);
        if (n < 0) return files::fromErrno(err);
        // readlink cuts a long path without an error, so a full buffer counts as too small. A path
        // of 10 characters needs room for 11.
        if (static_cast<size_t>(n) >= out.size()) return Error::NameTooLong;
        return static_cast<size_t>(n);
    }
};

} // namespace

Io& systemIo()
{
    static SystemIo io;
    return io;
}

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept
{
    // Without this test, assigning an object to itself would close its own file.
    if (this != &other) {
        close();
        io_ = other.io_;
        file_ = other.file_;
        // A null io_ alone marks an empty object, so the old handle value may stay behind and is
        // not closed twice.
        other.io_ = nullptr;
    }
    return *this;
}

void OwnedFile::close()
{
    if (io_ != nullptr) io_->closeFile(file_);
    io_ = nullptr;
}

// Fills the whole of out or fails. End of data, or an offset that overflows, gives the caller's
// shortRead error; out may be partly written by then.
Status readFully(Io& io, FileHandle file, uint64_t offset, std::span<uint8_t> out, Error shortRead)
{
    size_t done = 0;
    while (done < out.size()) {
        const auto at = checked::add<uint64_t>(offset, done);
        if (!at) return shortRead;
        QM_TRY_ASSIGN(const size_t n, io.readAt(file, *at, out.subspan(done)));
        if (n == 0) return shortRead;
        done += n;
    }
    return success();
}

Result<size_t> readUpTo(Io& io, FileHandle file, uint64_t offset, uint64_t size, std::span<uint8_t> out)
{
    // The minimum is taken in 64 bits, so a huge size is not cut down before the comparison. With
    // room for 100, size 40 and 30 bytes left in the file, the result is 30.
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
    // Keeps the cast to size_t lossless where size_t is narrower than 64 bits.
    if (size > SIZE_MAX / 2) return Error::OutOfMemory;
    try {
        return std::vector<uint8_t>(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    } catch (const std::length_error&) {
        return Error::OutOfMemory;
    }
}

// Compares text only, so both paths must already be resolved. The slash test keeps whole names
// apart: under "/data", "/data/a" passes while "/database" and "/data" do not.
bool isBeneath(std::string_view root, std::string_view path)
{
    // This root already ends in the slash tested below, so it is dropped to let "/a" match at
    // position 0.
    if (root == "/") root = "";
    return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

// Resolving both paths first means links and ".." are judged by where they lead. A name that
// cannot be resolved, such as a missing file, gives false.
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
    QM_TRY_ASSIGN(const FileHandle handle, io.openFile(base, path));
    // Closes the handle on each return below, including those inside the macros.
    const OwnedFile file(io, handle);
    QM_TRY_ASSIGN(const uint64_t size, io.fileSize(handle));
    // Checked before allocating, so an oversized file costs no memory.
    if (size > limit) return Error::StreamTooLong;
    QM_TRY_ASSIGN(std::vector<uint8_t> bytes, allocateBytes(size));
    // The file may have shrunk since the stat: keep what is there.
    size_t done = 0;
    while (done < bytes.size()) {
        QM_TRY_ASSIGN(const size_t n, io.readAt(handle, done, std::span(bytes).subspan(done)));
        if (n == 0) break;
        done += n;
    }
    // Drops the unread zero bytes: if 100 were expected and 60 arrived, 60 remain. Bytes appended
    // after the size was taken are not read.
    bytes.resize(done);
    return bytes;
}

} // namespace qm
