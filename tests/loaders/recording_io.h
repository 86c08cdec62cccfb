// An Io over the real file system that remembers every path it was asked to
// touch, so tests can show what a lookup opened (and what it did not).
#pragma once

#include "loaders/store/io.h"

#include <string>
#include <vector>

namespace qm::testing {

class RecordingIo final : public Io {
public:
    // Every path handed to an operation that names a file or folder, as given.
    std::vector<std::string> touched;
    // Paths of files opened for reading.
    std::vector<std::string> opened;
    // Paths of folders listed.
    std::vector<std::string> listed;
    // Positional reads: where and how many bytes were asked for.
    struct Read {
        uint64_t offset;
        size_t size;
        friend bool operator==(const Read&, const Read&) = default;
    };
    std::vector<Read> reads;
    // Folders and files opened through it that are not closed yet.
    int openFolders = 0;
    int openFiles = 0;

    void clear()
    {
        touched.clear();
        opened.clear();
        listed.clear();
        reads.clear();
    }

    Result<FileHandle> openFile(DirHandle base, std::string_view path) override
    {
        touched.emplace_back(path);
        opened.emplace_back(path);
        Result<FileHandle> file = systemIo().openFile(base, path);
        if (file) ++openFiles;
        return file;
    }
    void closeFile(FileHandle file) override
    {
        --openFiles;
        systemIo().closeFile(file);
    }
    Result<uint64_t> fileSize(FileHandle file) override { return systemIo().fileSize(file); }
    Result<size_t> readAt(FileHandle file, uint64_t offset, std::span<uint8_t> out) override
    {
        reads.push_back({offset, out.size()});
        return systemIo().readAt(file, offset, out);
    }
    Result<DirHandle> openDir(DirHandle base, std::string_view path) override
    {
        touched.emplace_back(path);
        Result<DirHandle> dir = systemIo().openDir(base, path);
        if (dir) ++openFolders;
        return dir;
    }
    void closeDir(DirHandle dir) override
    {
        --openFolders;
        systemIo().closeDir(dir);
    }
    Status listFolder(DirHandle base, std::string_view path, EntryVisitor visit) override
    {
        touched.emplace_back(path);
        listed.emplace_back(path);
        return systemIo().listFolder(base, path, visit);
    }
    Result<files::FileStat> statAt(DirHandle base, std::string_view path) override
    {
        touched.emplace_back(path);
        return systemIo().statAt(base, path);
    }
    bool existsAt(DirHandle base, std::string_view path) override
    {
        touched.emplace_back(path);
        return systemIo().existsAt(base, path);
    }
    bool isLinkAt(DirHandle base, std::string_view path) override
    {
        touched.emplace_back(path);
        return systemIo().isLinkAt(base, path);
    }
    Result<size_t> realPath(DirHandle base, std::string_view path, std::span<char> out) override
    {
        touched.emplace_back(path);
        return systemIo().realPath(base, path, out);
    }
};

} // namespace qm::testing
