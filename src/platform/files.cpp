#include "platform/files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::files {
namespace {

constexpr size_t kTempPathCapacity = 600;

int baseFd(const Dir* base) { return base != nullptr && base->isOpen() ? base->fd() : AT_FDCWD; }

EntryKind kindOfMode(mode_t mode)
{
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISREG(mode)) return EntryKind::File;
    return EntryKind::Other;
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

Error fromErrno(int err)
{
    switch (err) {
    case ENOENT: return Error::FileNotFound;
    case ENOTDIR: return Error::NotDir;
    case ENAMETOOLONG: return Error::NameTooLong;
    case ENOMEM: return Error::OutOfMemory;
    case ENOSPC: return Error::NoSpaceLeft;
    case EACCES:
    case EPERM:
    case EROFS: return Error::AccessDenied;
    default: return Error::InputOutput;
    }
}

Dir& Dir::operator=(Dir&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Dir::~Dir()
{
    if (fd_ >= 0) ::close(fd_);
}

Result<Dir> Dir::open(const Dir* base, std::string_view path)
{
    const std::string p(path.empty() ? "." : path);
    const int fd = ::openat(baseFd(base), p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fromErrno(errno);
    return Dir(fd);
}

Result<std::vector<DirEntry>> Dir::list() const
{
    if (fd_ < 0) return Error::NotDir;
    const int copy = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return fromErrno(errno);
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        const int err = errno;
        ::close(copy);
        return fromErrno(err);
    }
    std::vector<DirEntry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        EntryKind kind = EntryKind::Other;
        if (entry->d_type == DT_DIR) {
            kind = EntryKind::Folder;
        } else if (entry->d_type == DT_REG) {
            kind = EntryKind::File;
        } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            if (::fstatat(fd_, entry->d_name, &st, 0) == 0) kind = kindOfMode(st.st_mode);
        }
        entries.push_back({std::string(name), kind});
    }
    ::closedir(dir);
    return entries;
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

File::~File()
{
    if (fd_ >= 0) ::close(fd_);
}

Result<File> File::open(const Dir* base, std::string_view path)
{
    const std::string p(path);
    const int fd = ::openat(baseFd(base), p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fromErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Error::NotDir;
    }
    File file;
    file.fd_ = fd;
    return file;
}

Result<uint64_t> File::size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return fromErrno(errno);
    return static_cast<uint64_t>(st.st_size);
}

Result<size_t> File::readAt(uint64_t offset, std::span<uint8_t> buffer) const
{
    if (offset > static_cast<uint64_t>(INT64_MAX)) return size_t{0};
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return fromErrno(errno);
    }
}

Status File::readExactAt(uint64_t offset, std::span<uint8_t> buffer) const
{
    size_t done = 0;
    while (done < buffer.size()) {
        QM_TRY_ASSIGN(const size_t n, readAt(offset + done, buffer.subspan(done)));
        if (n == 0) return Error::Truncated;
        done += n;
    }
    return success();
}

Result<FileStat> stat(const Dir* base, std::string_view path)
{
    const std::string p(path);
    struct stat st {};
    if (::fstatat(baseFd(base), p.c_str(), &st, 0) != 0) return fromErrno(errno);
    FileStat out;
    out.size = static_cast<uint64_t>(st.st_size);
    out.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.kind = kindOfMode(st.st_mode);
    return out;
}

bool exists(const Dir* base, std::string_view path)
{
    const std::string p(path);
    return ::faccessat(baseFd(base), p.c_str(), F_OK, 0) == 0;
}

Result<std::vector<uint8_t>> readWhole(const Dir* base, std::string_view path, size_t limit)
{
    QM_TRY_ASSIGN(File file, File::open(base, path));
    QM_TRY_ASSIGN(const uint64_t size, file.size());
    if (size > limit) return Error::StreamTooLong;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t done = 0;
    // Some files report a size of 0 yet have content: read until the end,
    // never beyond the limit.
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() > limit) return Error::StreamTooLong;
            bytes.resize(bytes.size() + 4096 < limit + 1 ? bytes.size() + 4096 : limit + 1);
            if (done == bytes.size()) return Error::StreamTooLong;
        }
        QM_TRY_ASSIGN(const size_t n, file.readAt(done, std::span(bytes).subspan(done)));
        if (n == 0) break;
        done += n;
    }
    if (done > limit) return Error::StreamTooLong;
    bytes.resize(done);
    return bytes;
}

Result<std::string> readWholeText(const Dir* base, std::string_view path, size_t limit)
{
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, readWhole(base, path, limit));
    return std::string(bytes.begin(), bytes.end());
}

Status makePath(std::string_view path)
{
    if (path.empty()) return success();
    std::string p(path);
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
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0) return fromErrno(errno);
    if (!S_ISDIR(st.st_mode)) return Error::NotDir;
    return success();
}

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
    const std::string target(path);
    const std::string temp = target + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fromErrno(errno);
    Status status = writeAllFd(fd, bytes);
    if (status.ok() && ::fsync(fd) != 0) status = fromErrno(errno);
    if (::close(fd) != 0 && status.ok()) status = fromErrno(errno);
    if (status.ok() && ::rename(temp.c_str(), target.c_str()) != 0) status = fromErrno(errno);
    if (!status.ok()) ::unlink(temp.c_str());
    return status;
}

} // namespace qm::files
