// The file I/O layer every reader and writer goes through: folders opened
// relative to folders, folder listing, stat, whole-file reads with a limit,
// positional reads, folder creation and atomic writes.
#pragma once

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

// An open folder. Paths given to the calls below that take a Dir are relative
// to it (an absolute path ignores it); a null Dir means the working folder.
class Dir {
public:
    Dir() = default;
    explicit Dir(int fd) : fd_(fd) {}
    Dir(Dir&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Dir& operator=(Dir&& other) noexcept;
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    ~Dir();

    static Result<Dir> open(const Dir* base, std::string_view path);

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Every entry but "." and "..", in the order the file system gives.
    Result<std::vector<DirEntry>> list() const;

private:
    int fd_ = -1;
};

// An open file for positional reads.
class File {
public:
    File() = default;
    File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Only a regular file opens: a folder is NotDir, a FIFO, device or socket
    // NotAFile (the open never waits on one).
    static Result<File> open(const Dir* base, std::string_view path);

    // Hands the descriptor to the caller, who then closes it.
    int release();

    Result<uint64_t> size() const;
    // Reads at most buffer.size() bytes at the offset; fewer near the end, 0 at the end.
    Result<size_t> readAt(uint64_t offset, std::span<uint8_t> buffer) const;
    // Reads exactly buffer.size() bytes or fails with Truncated.
    Status readExactAt(uint64_t offset, std::span<uint8_t> buffer) const;

private:
    int fd_ = -1;
};

enum class OpenKind : uint8_t { File, Folder };

// Opens for reading without waiting (a FIFO under a file's name would block
// for ever), refuses what is not of the kind asked for (a folder asked for as
// a file is NotDir, any other non-regular file NotAFile), then reads block
// again. The descriptor is the caller's to close.
Result<int> openChecked(int base, std::string_view path, OpenKind kind);

Result<FileStat> stat(const Dir* base, std::string_view path);
bool exists(const Dir* base, std::string_view path);

// The whole file; a file larger than `limit` bytes is StreamTooLong.
Result<std::vector<uint8_t>> readWhole(const Dir* base, std::string_view path, size_t limit);
Result<std::string> readWholeText(const Dir* base, std::string_view path, size_t limit);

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

// The error code for an errno value.
Error fromErrno(int err);

} // namespace qm::files
