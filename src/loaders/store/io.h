// The one interface for reading game and user files: files and folders opened
// relative to folder handles, listings, stat and positional reads. Readers
// take an Io so that tests can watch or fake what is opened; systemIo() is
// the process's own file system, built on platform/files.
#pragma once

#include "platform/files.h"
#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// An open folder (a descriptor on POSIX); the default value names no folder.
// Borrowed: whoever opened it closes it (OwnedDir does so on leaving scope).
struct DirHandle {
    int32_t value = -1;
    friend bool operator==(DirHandle, DirHandle) = default;
};

// An open file for positional reads.
struct FileHandle {
    int32_t value = -1;
    friend bool operator==(FileHandle, FileHandle) = default;
};

inline DirHandle dirHandleOf(const files::Dir& dir) { return {dir.fd()}; }

using files::EntryVisitor;

// Paths opened relative to it resolve against the process's working folder;
// absolute paths ignore it.
DirHandle workingFolder();

class Io {
public:
    virtual ~Io() = default;

    // Paths are relative to `base`; an empty path names `base` itself.
    virtual Result<FileHandle> openFile(DirHandle base, std::string_view path) = 0;
    virtual void closeFile(FileHandle file) = 0;
    virtual Result<uint64_t> fileSize(FileHandle file) = 0;
    // At most out.size() bytes at the offset: fewer near the end, 0 at the end.
    virtual Result<size_t> readAt(FileHandle file, uint64_t offset, std::span<uint8_t> out) = 0;

    virtual Result<DirHandle> openDir(DirHandle base, std::string_view path) = 0;
    virtual void closeDir(DirHandle dir) = 0;
    // Every entry of the folder but "." and "..", in the order the file system
    // gives, until the visitor answers false. A folder that cannot be opened
    // gives the open's error (FileNotFound when missing).
    virtual Status listFolder(DirHandle base, std::string_view path, EntryVisitor visit) = 0;

    // Follows symbolic links.
    virtual Result<files::FileStat> statAt(DirHandle base, std::string_view path) = 0;
    // Whether the name exists at all (a dangling link counts).
    virtual bool existsAt(DirHandle base, std::string_view path) = 0;
    // Whether the name itself is a symbolic link (listings follow links); a
    // missing name or a failed look-up is false.
    virtual bool isLinkAt(DirHandle base, std::string_view path) = 0;
    // The absolute path with every link resolved, written into `out`.
    virtual Result<size_t> realPath(DirHandle base, std::string_view path, std::span<char> out) = 0;
};

// The process's own file system.
Io& systemIo();

inline void closeHandle(Io& io, FileHandle file) { io.closeFile(file); }
inline void closeHandle(Io& io, DirHandle dir) { io.closeDir(dir); }

// An open file or folder of an Io, closed through it when it goes out of scope.
template <class Handle>
class Owned {
public:
    Owned() = default;
    Owned(Io& io, Handle handle) : io_(&io), handle_(handle) {}
    Owned(Owned&& other) noexcept : io_(other.io_), handle_(other.handle_) { other.io_ = nullptr; }
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other) {
            close();
            io_ = other.io_;
            handle_ = other.handle_;
            other.io_ = nullptr;
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { close(); }

    bool isOpen() const { return io_ != nullptr; }
    Io& io() const { return *io_; }
    Handle handle() const { return handle_; }
    void close()
    {
        if (io_ != nullptr) closeHandle(*io_, handle_);
        io_ = nullptr;
    }

private:
    Io* io_ = nullptr;
    Handle handle_;
};

using OwnedFile = Owned<FileHandle>;
using OwnedDir = Owned<DirHandle>;

// Opens the folder relative to `base` for as long as the result lives.
Result<OwnedDir> openOwnedDir(Io& io, DirHandle base, std::string_view path);

// Fills `out` with positional reads from the offset, advancing by what each
// read returns. A read that returns 0 before the buffer is full gives `shortRead`.
Status readFully(Io& io, FileHandle file, uint64_t offset, std::span<uint8_t> out, Error shortRead);

// Reads min(out.size(), size) bytes from the offset, stopping early when a
// read returns 0: the count read.
Result<size_t> readUpTo(Io& io, FileHandle file, uint64_t offset, uint64_t size, std::span<uint8_t> out);

// A zeroed buffer of `size` bytes, or OutOfMemory.
Result<std::vector<uint8_t>> allocateBytes(uint64_t size);

// Whether the real path `path` lies strictly beneath the real path `root`.
bool isBeneath(std::string_view root, std::string_view path);

// Whether the name, relative to `root`, reaches (with every link resolved) a
// place strictly beneath the root's own real path.
bool staysBeneath(Io& io, DirHandle root, std::string_view name);

// The whole file; one larger than `limit` bytes is StreamTooLong. A file that
// shrank since its size was taken gives what is there; one that reports a
// size of 0 (as files under /proc do) is read to its end, never past the limit.
Result<std::vector<uint8_t>> readWholeFile(Io& io, DirHandle base, std::string_view path, uint64_t limit);
Result<std::string> readWholeText(Io& io, DirHandle base, std::string_view path, uint64_t limit);

} // namespace qm
