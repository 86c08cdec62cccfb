// An Io over one in-memory file, so that a fuzz input is read as a file
// without touching the disk. Every other file and folder is missing.
#pragma once

#include "loaders/store/io.h"

#include <algorithm>
#include <cstring>

namespace qm::fuzzing {

// Serves a caller's buffer as the one file that opens, under exactly the name given to the
// constructor. Name and bytes are pointed at, not copied, so both must outlive this object. The
// handle carries no state: each successful open gives the same one, and size and reads ignore it.
class MemoryIo final : public Io {
public:
    MemoryIo(std::string_view name, const uint8_t* data, size_t size) : name_(name), data_(data), size_(size) {}

    Result<FileHandle> openFile(DirHandle, std::string_view path) override
    {
        if (path != name_) return Error::FileNotFound;
        return FileHandle{3};
    }
    void closeFile(FileHandle) override {}
    Result<uint64_t> fileSize(FileHandle) override { return uint64_t{size_}; }
    Result<size_t> readAt(FileHandle, uint64_t offset, std::span<uint8_t> out) override
    {
        // A read at or past the end gives 0 bytes, not an error, and this test keeps size_ -
        // offset from wrapping. With 10 bytes, offset 8 and room for 4, 2 are copied.
        if (offset >= size_) return size_t{0};
        const size_t n = std::min<uint64_t>(out.size(), size_ - offset);
        if (n > 0) std::memcpy(out.data(), data_ + offset, n);
        return n;
    }
    Result<DirHandle> openDir(DirHandle, std::string_view) override { return Error::FileNotFound; }
    void closeDir(DirHandle) override {}
    Status listFolder(DirHandle, std::string_view, EntryVisitor) override { return Error::FileNotFound; }
    Result<files::FileStat> statAt(DirHandle, std::string_view) override { return Error::FileNotFound; }
    bool existsAt(DirHandle, std::string_view) override { return false; }
    bool isLinkAt(DirHandle, std::string_view) override { return false; }
    Result<size_t> realPath(DirHandle, std::string_view, std::span<char>) override { return Error::FileNotFound; }

private:
    std::string_view name_;
    const uint8_t* data_;
    size_t size_;
};

} // namespace qm::fuzzing
