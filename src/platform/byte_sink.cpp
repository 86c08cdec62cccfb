/*
 * Implements the memory sink and the buffered file sink. Small writes to a file gather in a buffer
 * that flush hands to the descriptor. A closed or moved-from file sink holds -1 and answers
 * InputOutput.
 */
#include "platform/byte_sink.h"

#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>

namespace qm {
namespace {

constexpr size_t kFileBufferSize = 65536;

Status writeAllFd(int fd, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return files::fromErrno(errno);
        }
        // A write that makes no progress ends the loop as an error; retrying it could spin
        // forever.
        if (n == 0) return Error::InputOutput;
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return success();
}

} // namespace

Status VectorSink::write(std::span<const uint8_t> bytes)
{
    try {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    } catch (const std::length_error&) {
        return Error::OutOfMemory;
    }
    return success();
}

FileSink::FileSink(int fd) : fd_(fd) {}

Result<FileSink> FileSink::create(std::string_view path)
{
    const std::string p(path);
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return files::fromErrno(errno);
    FileSink sink(fd);
    try {
        // Reserving everything here means later inserts never reallocate, since write keeps the
        // buffer within this size. If it throws, the sink's destructor closes the descriptor.
        sink.buffer_.reserve(kFileBufferSize);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return sink;
}

FileSink::FileSink(FileSink&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_))
{
}

FileSink& FileSink::operator=(FileSink&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

FileSink::~FileSink()
{
    if (fd_ >= 0) ::close(fd_);
}

Status FileSink::write(std::span<const uint8_t> bytes)
{
    if (fd_ < 0) return Error::InputOutput;
    // With 60,000 bytes held, a piece of 10,000 would make 70,000, over 65,536, so the held bytes
    // go out first and keep their order.
    if (buffer_.size() + bytes.size() > kFileBufferSize) {
        QM_TRY(flush());
        // A piece larger than the buffer goes straight through.
        if (bytes.size() >= kFileBufferSize) return writeAllFd(fd_, bytes);
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return success();
}

Status FileSink::flush()
{
    if (fd_ < 0) return Error::InputOutput;
    const Status status = writeAllFd(fd_, buffer_);
    // Clearing keeps the capacity. It happens after a failure too, so a later flush does not send
    // the same bytes twice.
    buffer_.clear();
    return status;
}

Status FileSink::close()
{
    if (fd_ < 0) return Error::InputOutput;
    Status status = flush();
    // The descriptor becomes -1 before the result is known, so the destructor cannot close it
    // again. An earlier flush error wins over one from closing.
    if (::close(std::exchange(fd_, -1)) != 0 && status.ok()) status = files::fromErrno(errno);
    return status;
}

} // namespace qm
