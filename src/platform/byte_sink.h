// Where encoded bytes go: a small write-all interface that may fail, with a
// growable in-memory sink and a buffered file sink.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes all the bytes or fails; after a failure the sink may hold a partial stream.
    [[nodiscard]] virtual Status write(std::span<const uint8_t> bytes) = 0;
};

// Collects the bytes in memory; a failed growth is OutOfMemory.
class VectorSink final : public ByteSink {
public:
    [[nodiscard]] Status write(std::span<const uint8_t> bytes) override;

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }
    void clear() { bytes_.clear(); }

private:
    std::vector<uint8_t> bytes_;
};

// Writes to a file created (or truncated) at the path, through a 64 KiB
// buffer. The owner calls close() to learn whether the last bytes reached the
// file; the destructor closes silently.
class FileSink final : public ByteSink {
public:
    static Result<FileSink> create(std::string_view path);

    FileSink(FileSink&& other) noexcept;
    FileSink& operator=(FileSink&& other) noexcept;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    ~FileSink() override;

    [[nodiscard]] Status write(std::span<const uint8_t> bytes) override;
    [[nodiscard]] Status flush();
    [[nodiscard]] Status close();

private:
    explicit FileSink(int fd);

    int fd_ = -1;
    std::vector<uint8_t> buffer_;
};

} // namespace qm
