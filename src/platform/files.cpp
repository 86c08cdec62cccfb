/*
 * Wraps Linux file calls so that failures come back as Error values, with fromErrno translating
 * the system's number. Opening for reading goes through openChecked, which yields a descriptor for
 * a folder or a regular file; Dir, File and Descriptor hold such descriptors. Relative paths start
 * at a base descriptor, or at the working directory when baseOf gets no open Dir. writeAtomic
 * chains the helpers near the top: follow links, create a temporary file beside the target, fill
 * it, sync it and rename it into place.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <sys/random.h>
#include <unistd.h>

namespace qm::files {
namespace {

constexpr size_t kTempPathCapacity = 600;

EntryKind kindOfMode(mode_t mode)
{
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISREG(mode)) return EntryKind::File;
    return EntryKind::Other;
}

// Paths are handed to the kernel NUL-terminated; they are copied into a buffer
// on the stack so that opens allocate nothing. An empty path names the base.
class CPath {
public:
    explicit CPath(std::string_view path)
    {
        if (path.empty()) path = ".";
        // A path needs room for its terminator, and one with a NUL inside would reach the kernel
        // cut short and name something else. The buffer is not filled in these cases, so ok() must
        // be checked before c_str().
        if (path.size() >= sizeof(bytes_) || path.find('\0') != std::string_view::npos) return;
        std::memcpy(bytes_, path.data(), path.size());
        bytes_[path.size()] = '\0';
        ok_ = true;
    }
    bool ok() const { return ok_; }
    const char* c_str() const { return bytes_; }

private:
    char bytes_[PATH_MAX];
    bool ok_ = false;
};

// A write to a symbolic link (a settings file kept in a dotfiles folder, say)
// goes to the file at the end of the link chain, so the link stays a link.
constexpr int kMaxLinkHops = 40;

Result<std::string> linkTarget(std::string path)
{
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            // A missing file is a valid end of the chain: the caller may be about to create it,
            // even through a link whose target does not exist yet.
            if (errno == ENOENT) return path;
            return fromErrno(errno);
        }
        if (!S_ISLNK(st.st_mode)) return path;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof(link));
        if (n < 0) return fromErrno(errno);
        // readlink cuts a long target without saying so, so a completely filled buffer counts as
        // too long.
        if (static_cast<size_t>(n) >= sizeof(link)) return Error::NameTooLong;
        const std::string_view to(link, static_cast<size_t>(n));
        const size_t slash = path.rfind('/');
        // A relative target is resolved from the link's own folder: /home/a/settings pointing to
        // dots/settings becomes /home/a/dots/settings.
        if (to.starts_with('/') || slash == std::string::npos)
            path = std::string(to);
        else
            path = path.substr(0, slash + 1) + std::string(to);
    }
    return fromErrno(ELOOP);
}

struct TempFile {
    int fd = -1;
    std::string name;
};

// A fresh name beside the target: "<name>.tmp-" and six random letters,
// created exclusively and never through a link, so nothing planted under a
// guessable name is written through.
Result<TempFile> createTemp(int folder, std::string_view name, mode_t mode)
{
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kAttempts = 64;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        uint8_t noise[6] = {};
        // The call does not wait when the system's random pool is not ready. The name then comes
        // from the process id, the clock and the attempt number.
        if (::getrandom(noise, sizeof(noise), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(noise))) {
            const uint64_t fallback = static_cast<uint64_t>(::getpid()) * 1000003u + static_cast<uint64_t>(attempt) +
                                      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
            for (size_t i = 0; i < sizeof(noise); ++i) noise[i] = static_cast<uint8_t>(fallback >> (i * 8));
        }
        TempFile temp;
        temp.name = std::string(name) + ".tmp-";
        // Each byte picks one of 36 characters by remainder: 200 % 36 is 20, the letter u.
        for (const uint8_t n : noise) temp.name += kLetters[n % kLetters.size()];
        temp.fd = ::openat(folder, temp.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (temp.fd >= 0) return temp;
        // Only a name already in use is worth another try; other errors, such as a missing
        // permission, end the loop at once.
        if (errno != EEXIST) return fromErrno(errno);
    }
    return fromErrno(EEXIST);
}

Status writeAllFd(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fromErrno(errno);
        }
        done += static_cast<size_t>(n);
    }
    return success();
}

} // namespace

// The caller owns the descriptor returned and must close it. The kind is checked on the open
// descriptor rather than on the path, so the thing checked is the thing later read.
Result<int> openChecked(int base, std::string_view path, OpenKind kind)
{
    const CPath p(path);
    if (!p.ok()) return Error::NameTooLong;
    if (kind == OpenKind::Folder) {
        // O_DIRECTORY refuses anything else before it could block.
        const int fd = ::openat(base, p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return fromErrno(errno);
        return fd;
    }
    // Non-blocking, so that a FIFO or a device under a file's name cannot stop
    // the program in open(); the flag is cleared once the kind is known.
    const int fd = ::openat(base, p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fromErrno(errno);
    struct stat st {};
    Error refused = Error::None;
    if (::fstat(fd, &st) != 0)
        refused = fromErrno(errno);
    else if (S_ISDIR(st.st_mode))
        refused = Error::NotDir;
    else if (!S_ISREG(st.st_mode))
        refused = Error::NotAFile;
    else if (::fcntl(fd, F_SETFL, 0) != 0) // O_NONBLOCK was the only status flag
        refused = fromErrno(errno);
    if (refused != Error::None) {
        ::close(fd);
        return refused;
    }
    return fd;
}

// Several numbers share one Error, and those without a case become InputOutput, among them the
// ELOOP that linkTarget gives after 40 hops.
Error fromErrno(int err)
{
    switch (err) {
    case ENOENT: return Error::FileNotFound;
    case ENOTDIR: return Error::NotDir;
    case ENAMETOOLONG: return Error::NameTooLong;
    case ENOMEM: return Error::OutOfMemory;
    case ENOSPC: return Error::NoSpaceLeft;
    case EFBIG: return Error::StreamTooLong;
    case EACCES:
    case EPERM:
    case EROFS: return Error::AccessDenied;
    default: return Error::InputOutput;
    }
}

// By default, writing past the file size limit kills the process with SIGXFSZ. When the signal is
// ignored, write fails with EFBIG instead, which fromErrno reports as StreamTooLong.
void ignoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    // Without this test, assigning a descriptor to itself would close it and then keep its stale
    // number.
    if (this != &other) {
        closeDescriptor(fd_);
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor() { closeDescriptor(fd_); }

int Descriptor::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int baseOf(const Dir* base) { return base != nullptr && base->isOpen() ? base->fd() : AT_FDCWD; }

void closeDescriptor(int fd)
{
    if (fd >= 0) ::close(fd);
}

Result<Dir> Dir::open(const Dir* base, std::string_view path)
{
    QM_TRY_ASSIGN(const int fd, openChecked(baseOf(base), path, OpenKind::Folder));
    return Dir(fd);
}

Result<std::vector<DirEntry>> Dir::list() const
{
    if (!isOpen()) return Error::NotDir;
    std::vector<DirEntry> entries;
    // The empty path names this folder itself and opens it afresh, so each listing starts at the
    // first entry. Names are copied because the visitor's view points into a reused buffer.
    QM_TRY(forEachEntry(fd(), "", [&](std::string_view name, EntryKind kind) {
        entries.push_back({std::string(name), kind});
        return true;
    }));
    return entries;
}

Result<File> File::open(const Dir* base, std::string_view path)
{
    QM_TRY_ASSIGN(const int fd, openChecked(baseOf(base), path, OpenKind::File));
    return File(fd);
}

Result<uint64_t> File::size() const { return sizeOf(fd()); }

Result<size_t> File::readAt(uint64_t offset, std::span<uint8_t> buffer) const
{
    return files::readAt(fd(), offset, buffer);
}

Result<uint64_t> sizeOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fromErrno(errno);
    return static_cast<uint64_t>(st.st_size);
}

Result<size_t> readAt(int fd, uint64_t offset, std::span<uint8_t> out)
{
    // Such an offset would turn negative as off_t. It is answered like any position past the end,
    // with 0 bytes.
    if (offset > static_cast<uint64_t>(INT64_MAX)) return size_t{0};
    for (;;) {
        const ssize_t n = ::pread(fd, out.data(), out.size(), static_cast<off_t>(offset));
        // The count may be smaller than the buffer, so callers that need it full must check.
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return fromErrno(errno);
    }
}

// Calls the visitor for each entry except the two dot names, until it returns false; stopping
// early still counts as success. The name passed is valid only during that call.
Status forEachEntry(int base, std::string_view path, EntryVisitor visit)
{
    QM_TRY_ASSIGN(const int opened, openChecked(base, path, OpenKind::Folder));
    const Descriptor folder(opened);
    // Entries come in batches of at most 2,048 bytes, read into the stack.
    alignas(8) char buffer[2048];
    for (;;) {
        const ssize_t got = ::getdents64(folder.fd(), buffer, sizeof(buffer));
        if (got < 0) {
            if (errno == EINTR) continue;
            return fromErrno(errno);
        }
        if (got == 0) return success();
        for (ssize_t at = 0; at < got;) {
            dirent64 entry;
            // Only the fixed head is copied, because a record with a short name takes less room
            // than a whole dirent64.
            std::memcpy(&entry, buffer + at, offsetof(dirent64, d_name));
            const char* rawName = buffer + at + offsetof(dirent64, d_name);
            // Moving on before the checks below matters: a skipped dot entry would otherwise be
            // read again forever.
            at += entry.d_reclen;
            const std::string_view name(rawName, ::strnlen(rawName, 256));
            if (name == "." || name == "..") continue;
            EntryKind kind = EntryKind::Other;
            if (entry.d_type == DT_DIR) {
                kind = EntryKind::Folder;
            } else if (entry.d_type == DT_REG) {
                // Some file systems leave the type unknown, and a link counts as what it points
                // to, so both need a stat. A broken link stays Other.
                kind = EntryKind::File;
            } else if (entry.d_type == DT_UNKNOWN || entry.d_type == DT_LNK) {
                struct stat st {};
                if (::fstatat(folder.fd(), rawName, &st, 0) == 0) kind = kindOfMode(st.st_mode);
            }
            if (!visit(name, kind)) return success();
        }
    }
}

Result<FileStat> statAt(int base, std::string_view path)
{
    const CPath p(path);
    if (!p.ok()) return Error::NameTooLong;
    struct stat st {};
    if (::fstatat(base, p.c_str(), &st, 0) != 0) return fromErrno(errno);
    FileStat out;
    out.size = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds join into one number: 2 s and 5 ns give 2000000005.
    out.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.kind = kindOfMode(st.st_mode);
    out.device = static_cast<uint64_t>(st.st_dev);
    out.inode = static_cast<uint64_t>(st.st_ino);
    return out;
}

Result<bool> isLinkAt(int base, std::string_view path)
{
    const CPath p(path);
    if (!p.ok()) return Error::NameTooLong;
    struct stat st {};
    // Unlike statAt, this looks at the link itself instead of following it.
    if (::fstatat(base, p.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fromErrno(errno);
    return S_ISLNK(st.st_mode);
}

Result<size_t> realPath(int base, std::string_view path, std::span<char> out)
{
    const CPath p(path);
    if (!p.ok()) return Error::NameTooLong;
    // O_PATH opens without reading; the kernel names what the descriptor
    // reached, with every link resolved.
    const int fd = ::openat(base, p.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return fromErrno(errno);
    const Descriptor reached(fd);
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, out.data(), out.size());
    if (n < 0) return fromErrno(errno);
    // A full buffer may hold a cut path, so it is refused. The result has no terminator; the
    // returned length marks its end.
    if (static_cast<size_t>(n) >= out.size()) return Error::NameTooLong;
    return static_cast<size_t>(n);
}

// Trailing slashes are dropped first: a/b// gives b, and a path of slashes alone gives an empty
// view.
std::string_view lastComponent(std::string_view path)
{
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool exists(const Dir* base, std::string_view path)
{
    const std::string p(path);
    // Links are followed, so a broken link does not exist here, and neither does a path whose
    // lookup fails for another reason.
    return ::faccessat(baseOf(base), p.c_str(), F_OK, 0) == 0;
}

Status makePath(std::string_view path)
{
    if (path.empty()) return success();
    std::string p(path);
    // Cuts the path at each slash in turn and creates that prefix: a/b makes a at i = 1, then a/b
    // at i = 3. Starting at 1 leaves the root slash alone.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/') continue;
        const char saved = i < p.size() ? p[i] : '\0';
        p[i] = '\0';
        if (::mkdir(p.c_str(), 0777) != 0 && errno != EEXIST) {
            const int err = errno;
            return fromErrno(err);
        }
        if (i < p.size()) p[i] = saved;
    }
    // EEXIST is also what mkdir says about a plain file, so the end of the path is checked to be a
    // folder.
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0) return fromErrno(errno);
    if (!S_ISDIR(st.st_mode)) return Error::NotDir;
    return success();
}

// Truncates the file in place, so a failed write can leave it partly written; writeAtomic avoids
// that by filling another file first.
Status writeWhole(std::string_view path, std::span<const uint8_t> bytes)
{
    const std::string p(path);
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fromErrno(errno);
    const Status written = writeAllFd(fd, bytes);
    if (::close(fd) != 0 && written.ok()) return fromErrno(errno);
    return written;
}

Status remove(std::string_view path)
{
    const std::string p(path);
    if (::unlink(p.c_str()) != 0) return fromErrno(errno);
    return success();
}

Status writeAtomic(std::string_view path, std::span<const uint8_t> bytes)
{
    if (path.size() + 4 > kTempPathCapacity) return Error::NoSpaceLeft;
    QM_TRY_ASSIGN(const std::string target, linkTarget(std::string(path)));
    const size_t slash = target.rfind('/');
    // The three cases: a.cfg lies in ., /a.cfg in / and /x/a.cfg in /x.
    const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return Error::NotAFile;

    QM_TRY_ASSIGN(const Dir folder, Dir::open(nullptr, folderPath));
    // A file that is replaced keeps its permissions.
    mode_t mode = 0666;
    struct stat old {};
    const bool replacing = ::fstatat(folder.fd(), name.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode);
    if (replacing) mode = old.st_mode & 07777;

    QM_TRY_ASSIGN(const TempFile temp, createTemp(folder.fd(), name, mode));
    Status status = writeAllFd(temp.fd, bytes);
    // The umask can remove bits at creation: 0666 under umask 022 gives 0644. The old file's mode
    // is therefore set again explicitly.
    if (status.ok() && replacing && ::fchmod(temp.fd, mode) != 0) status = fromErrno(errno);
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (status.ok() && ::fsync(temp.fd) != 0) status = fromErrno(errno);
    if (::close(temp.fd) != 0 && status.ok()) status = fromErrno(errno);
    // Both names are in one folder, so the rename replaces the target in one step and other
    // programs see either the old file or the new one.
    if (status.ok() && ::renameat(folder.fd(), temp.name.c_str(), folder.fd(), name.c_str()) != 0)
        status = fromErrno(errno);
    // After any failed step the temporary file is removed, and the first error is the one
    // returned.
    if (!status.ok()) {
        ::unlinkat(folder.fd(), temp.name.c_str(), 0);
        return status;
    }
    // The rename itself reaches the disk with the folder.
    if (::fsync(folder.fd()) != 0) return fromErrno(errno);
    return success();
}

} // namespace qm::files
