// The operating system's file calls, wrapped once: folders and files opened
// relative to folders, listing, stat, positional reads, folder creation and
// atomic writes. Readers of game and user files go through the I/O interface
// (loaders/store/io.h), which is built on these.
#pragma once

#include "platform/function_ref.h"
#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::files {

enum class EntryKind : uint8_t { Folder, File, Other };

struct DirEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
};

struct FileStat {
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    EntryKind kind = EntryKind::Other;
    // Together they name the file on this machine, whatever path reached it.
    uint64_t device = 0;
    uint64_t inode = 0;
};

// Receives one folder entry; answers false to stop the listing.
using EntryVisitor = FunctionRef<bool(std::string_view name, EntryKind kind)>;

// An owned descriptor, closed when it goes out of scope: what an open folder
// and an open file share.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Hands the descriptor to the caller, who then closes it.
    int release();

private:
    int fd_ = -1;
};

// An open folder. Paths given to the calls below that take a Dir are relative
// to it (an absolute path ignores it); a null Dir means the working folder.
class Dir : public Descriptor {
public:
    using Descriptor::Descriptor;

    static Result<Dir> open(const Dir* base, std::string_view path);

    // Every entry but "." and "..", in the order the file system gives.
    Result<std::vector<DirEntry>> list() const;
};

// An open file for positional reads.
class File : public Descriptor {
public:
    using Descriptor::Descriptor;

    // Only a regular file opens: a folder is NotDir, a FIFO, device or socket
    // NotAFile (the open never waits on one).
    static Result<File> open(const Dir* base, std::string_view path);

    Result<uint64_t> size() const;
    // Reads at most buffer.size() bytes at the offset; fewer near the end, 0 at the end.
    Result<size_t> readAt(uint64_t offset, std::span<uint8_t> buffer) const;
};

// The descriptor of a base folder: the Dir's, or the working folder's for none.
int baseOf(const Dir* base);

// The descriptor-level calls the classes above and the I/O interface build
// on. `base` is an open folder's descriptor or the working folder's (see
// baseOf); an empty path names the base itself.

enum class OpenKind : uint8_t { File, Folder };

// Opens for reading without waiting (a FIFO under a file's name would block
// for ever), refuses what is not of the kind asked for (a folder asked for as
// a file is NotDir, any other non-regular file NotAFile), then reads block
// again. The descriptor is the caller's to close.
Result<int> openChecked(int base, std::string_view path, OpenKind kind);
void closeDescriptor(int fd);

Result<uint64_t> sizeOf(int fd);
// At most out.size() bytes at the offset: fewer near the end, 0 at the end.
Result<size_t> readAt(int fd, uint64_t offset, std::span<uint8_t> out);

// Every entry of the folder but "." and "..", in the order the file system
// gives, until the visitor answers false. Links are followed for the kind.
Status forEachEntry(int base, std::string_view path, EntryVisitor visit);

// Follows symbolic links.
Result<FileStat> statAt(int base, std::string_view path);
// Whether the name itself is a symbolic link (not followed); a missing name
// gives its error.
Result<bool> isLinkAt(int base, std::string_view path);
// The absolute path with every link resolved, written into `out`.
Result<size_t> realPath(int base, std::string_view path, std::span<char> out);

// The path's last component, trailing slashes ignored ("a/b/" gives "b").
std::string_view lastComponent(std::string_view path);

// Whether the name can be reached at all (links followed).
bool exists(const Dir* base, std::string_view path);

// Creates the folder and every missing parent (mode 0777 before the umask).
Status makePath(std::string_view path);

Status writeWhole(std::string_view path, std::span<const uint8_t> bytes);
Status remove(std::string_view path);

// Writes the bytes to a fresh temporary file beside the path (created
// exclusively, never through a link; mode 0666, or the replaced file's mode),
// flushes it and its folder to disk and renames it over the path, so the old
// file stays whole until the new one is complete. A path that is a symbolic
// link is written at the link's target and stays a link. A path longer than
// 596 bytes is NoSpaceLeft (its ".tmp" name would not fit 600 bytes).
Status writeAtomic(std::string_view path, std::span<const uint8_t> bytes);
inline Status writeAtomic(std::string_view path, std::string_view text)
{
    return writeAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Makes a write past the process's file-size limit (ulimit -f) fail with
// EFBIG, which writeAtomic cleans up after, instead of the signal SIGXFSZ
// ending the process. Called once at start.
void ignoreFileSizeSignal();

// The error code for an errno value (EFBIG is StreamTooLong).
Error fromErrno(int err);

} // namespace qm::files
