// Byte sinks for the text forms of values: a growable string, a fixed buffer
// and a counter (to size an arena allocation before writing into it).
#pragma once

#include "platform/result.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class TextWriter {
public:
    virtual ~TextWriter() = default;
    // Appends all of `bytes` or fails; after a failure the writer's content is unspecified.
    virtual Status write(std::string_view bytes) = 0;
};

// Appends to a std::string; running out of memory is OutOfMemory.
class StringWriter final : public TextWriter {
public:
    explicit StringWriter(std::string& out) : out_(out) {}
    Status write(std::string_view bytes) override;

private:
    std::string& out_;
};

// Writes into a caller's buffer; a write past its end is BufferTooSmall.
class BufferWriter final : public TextWriter {
public:
    explicit BufferWriter(std::span<char> buffer) : buffer_(buffer) {}
    Status write(std::string_view bytes) override;
    std::string_view text() const { return {buffer_.data(), used_}; }

private:
    std::span<char> buffer_;
    size_t used_ = 0;
};

// Counts the bytes and keeps none.
class CountingWriter final : public TextWriter {
public:
    Status write(std::string_view bytes) override
    {
        count_ += bytes.size();
        return success();
    }
    size_t count() const { return count_; }

private:
    size_t count_ = 0;
};

} // namespace qm
